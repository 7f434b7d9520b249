// Per-number tables of the systematic parameters: for each distance-scale,
// addition-constant and azimuth designator and for each GPS and affine
// parameter number, its position among the unknowns of its kind (filled by
// the measurement-file reader after the file; 0 = no unknown), the given
// values, and the current values and mean errors that the adjustments keep.
// Numbers run from 1 to MaxParamNumber; row 0 is unused. Columns "by
// position" are indexed by the position among the unknowns of the kind.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "common/run_state.h"
#include "input/parameter_counts.h"

namespace zelo {

// Given values that stand for "to be estimated".
inline constexpr float ScaleToEstimate = 1e38f;     // scaleGiven at or above
inline constexpr float AddConstToEstimate = 1e-5f;  // |addConstGiven| at or below

struct SystematicParameters {
    // Distance scales (ppm) per designator.
    std::vector<float> scaleGiven;     // 1e38 or more: to be estimated
    std::vector<float> scaleValue;     // given or 0 at the start; the estimate at the end
    std::vector<int> scalePosition;
    std::vector<float> scaleMeanError;

    // Addition constants (mm) per designator.
    std::vector<float> addConstGiven;  // magnitude 1e-5 or less: to be estimated
    std::vector<float> addConstValue;
    std::vector<int> addConstPosition;
    std::vector<float> addConstMeanError;

    // Azimuth orientations per designator.
    std::vector<double> azOrientValue;  // 1e-5 gon
    std::vector<int> azOrientPosition;
    std::vector<float> azOrientMeanError;

    // GPS position sessions, by kind 1..4 (GpsShiftY .. GpsScale).
    std::array<std::vector<int>, 5> gpsPosition;  // per number
    // Current shift y, shift x (0.1 mm), rotation (1e-5 gon), scale (ppm),
    // by position.
    std::array<std::vector<double>, 5> gpsValue;
    // Sessions averaged into the approximate rotation (1) and scale (2).
    std::array<std::vector<int>, 3> gpsAverageCount;

    // GPS height sessions, by kind 1..4: DeltaH, RotXH, RotYH, EchH.
    std::array<std::vector<int>, 5> gpsHeightPosition;  // per number
    // 0.1 mm, 1e-5 gon, 1e-5 gon, factor; by position.
    std::array<std::vector<double>, 5> gpsHeightValue;
    // mm, cc, cc, factor; by position.
    std::array<std::vector<float>, 5> gpsHeightMeanError;

    // Affine parameters, by AffineParameterKind 1..6.
    std::array<std::vector<int>, AffineParameterKinds + 1> affinePosition;  // per number
    // DY, DX (0.1 mm), RotX (1e-5 gon), EchX (ratio), RotY (1e-5 gon),
    // EchY (ratio); by position.
    std::array<std::vector<double>, AffineParameterKinds + 1> affineValue;

    // Per group g (1 to MaxGroups): the scale designator the group's
    // distances use, its DistScaleId, or 0 when the group has no distances
    // or no unknown was left for its scale (set after the measurement file).
    std::vector<int> scaleDesignatorInUse;

    // The per-number unknown positions of GPS kind 1..8 (GpsParameterKind):
    // kinds 1-4 are gpsPosition, kinds 5-8 gpsHeightPosition.
    std::vector<int>& positionOfKind(int kind) {
        const auto k = static_cast<std::size_t>(kind);
        return kind <= 4 ? gpsPosition[k] : gpsHeightPosition[k - 4];
    }
    const std::vector<int>& positionOfKind(int kind) const {
        const auto k = static_cast<std::size_t>(kind);
        return kind <= 4 ? gpsPosition[k] : gpsHeightPosition[k - 4];
    }

    SystematicParameters() = default;
    explicit SystematicParameters(const CapacityLimits& limits) { allocate(limits); }

    int capacity() const { return scaleGiven.empty() ? 0 : static_cast<int>(scaleGiven.size()) - 1; }

    void allocate(const CapacityLimits& limits) {
        const std::size_t rows = static_cast<std::size_t>(limits.MaxParamNumber) + 1;
        auto fit = [rows](auto& column) { column.assign(rows, {}); };
        fit(scaleGiven); fit(scaleValue); fit(scalePosition); fit(scaleMeanError);
        fit(addConstGiven); fit(addConstValue); fit(addConstPosition); fit(addConstMeanError);
        fit(azOrientValue); fit(azOrientPosition); fit(azOrientMeanError);
        for (int k = 1; k <= 4; ++k) {
            fit(gpsPosition[k]); fit(gpsValue[k]);
            fit(gpsHeightPosition[k]); fit(gpsHeightValue[k]); fit(gpsHeightMeanError[k]);
        }
        fit(gpsAverageCount[1]); fit(gpsAverageCount[2]);
        for (int k = 1; k <= AffineParameterKinds; ++k) {
            fit(affinePosition[k]); fit(affineValue[k]);
        }
        std::fill(scaleGiven.begin(), scaleGiven.end(), ScaleToEstimate);
        scaleDesignatorInUse.assign(static_cast<std::size_t>(limits.MaxGroups) + 1, 0);
    }
};

}  // namespace zelo
