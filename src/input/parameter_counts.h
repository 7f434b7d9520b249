// Counts of the unknowns of each kind and of the planimetric observation
// kinds of the current job. The point-card reader and the measurement-file
// reader fill them; the adjustments, the unknowns census and the main
// routine read them.
#pragma once

#include <array>

namespace zelo {

// Kinds of systematic parameter of a GPS session set, in kind order.
enum GpsParameterKind : int {
    GpsShiftY = 1,
    GpsShiftX = 2,
    GpsRotation = 3,
    GpsScale = 4,
    GpsHeightShift = 5,      // DeltaH
    GpsHeightRotationX = 6,  // RotXH
    GpsHeightRotationY = 7,  // RotYH
    GpsHeightScale = 8,      // EchH
};
inline constexpr int GpsParameterKinds = 8;

// Kinds of affine parameter of an "AFFIN" set.
enum AffineParameterKind : int {
    AffineShiftY = 1,     // DY
    AffineShiftX = 2,     // DX
    AffineRotationX = 3,  // RotX
    AffineScaleX = 4,     // EchX
    AffineRotationY = 5,  // RotY
    AffineScaleY = 6,     // EchY
};
inline constexpr int AffineParameterKinds = 6;

struct ParameterCounts {
    // n_pts: points with coordinate unknowns, the list-A points followed by
    // the connection points whose coordinates enter as observations.
    int pointCount = 0;
    int scaleCount = 0;           // n_sc: distance-scale unknowns
    int addConstCount = 0;        // n_ac: addition-constant unknowns
    int orientationCount = 0;     // n_ro: direction-set orientations
    int azOrientCount = 0;        // n_ao: azimuth orientations
    // Unknowns of each GPS kind, 1-based by GpsParameterKind (entry 0 unused);
    // kinds 1 to 4 are planimetric, 5 to 8 altimetric.
    std::array<int, GpsParameterKinds + 1> gpsCount{};
    // Unknowns of each affine kind, 1-based by AffineParameterKind.
    std::array<int, AffineParameterKinds + 1> affineCount{};
    // Local-coordinate groups: the GPS sessions with "LY"/"LX" rows (the
    // sessions with "LH" rows are ControlParameters::HeightSessionCount).
    int localGroupCount = 0;

    // The six counters of planimetric observation kinds; their sum is the
    // number of planimetric observations of the job. Each counts the
    // observations of its kind stored with a valid accuracy of their own
    // (the readers' accuracy counts):
    // - distances: the distance total, the sum of the per-group distance
    //   counts, counted after the measurement file;
    // - directions ("RI", "RA") and azimuths ("AZ", "AP"): point cards and
    //   measurement file;
    // - coordinates ("YY", "XX", "EE", "NN", and the given coordinates taken
    //   as observations), coordinate differences ("DY", "DX", "DE", "DN"),
    //   GPS-session components ("LY", "LX"): measurement file.
    int distanceObsCount = 0;
    int directionObsCount = 0;
    int coordinateObsCount = 0;
    int coordDiffObsCount = 0;
    int gpsCoordObsCount = 0;
    int azimuthObsCount = 0;

    // DS and DB distances of the point cards and the measurement file,
    // whatever their accuracy; the main routine reduces the distances only
    // when it is above 0.
    int dsDbDistanceCount = 0;

    void reset() { *this = ParameterCounts{}; }
};
ParameterCounts& parameterCounts();

}  // namespace zelo
