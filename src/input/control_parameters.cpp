/*
 * Keeps the parameters of one job and its two group tables, from defaults to completed values.
 * Setting defaults marks accuracies as not given, either with a large negative number or with
 * zero. Card values can then overwrite those marks, and complete() fills whatever is still marked
 * from the control parameters, so it has to run after the cards are stored. Table rows count from
 * 1, leaving 0 free to mean "no row".
 */
#include "input/control_parameters.h"

#include <algorithm>

namespace zelo {

void ControlParameters::setJobDefaults() {
    // A fresh object resets every member, including later additions; a value kept between jobs
    // must be copied into it before the assignment below.
    ControlParameters fresh;
    fresh.KooListText = KooListText;
    fresh.ListingLanguage = ListingLanguage;
    fresh.PlotSizeFactor = PlotSizeFactor;
    *this = fresh;
}

ControlParameters& controlParameters() {
    static ControlParameters block;
    return block;
}

void ParameterGroupTable::clear(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    // One extra element lets row numbers index the vectors directly; element 0 is never handed
    // out.
    const auto rows = static_cast<std::size_t>(capacity_) + 1;
    groupCode.assign(rows, Text<8>());
    specifications.assign(rows, std::array<Text<4>, 7>{});
    specification8.assign(rows, Text<1>());
    GpsGroupCount = 0;
    firstRow_.clear();
}

int ParameterGroupTable::appendRow(const Text<8>& code) {
    if (GpsGroupCount >= capacity_) return 0;
    const int row = ++GpsGroupCount;
    const auto r = static_cast<std::size_t>(row);
    groupCode[r] = code;
    specifications[r] = std::array<Text<4>, 7>{};
    specification8[r].clear();
    // try_emplace leaves an existing entry alone, so a repeated code gets its own row but
    // findGroup still returns the first: codes A, B, A give 1 for A.
    firstRow_.try_emplace(code, row);
    return row;
}

int ParameterGroupTable::findGroup(const Text<8>& code) const {
    const auto it = firstRow_.find(code);
    return it == firstRow_.end() ? 0 : it->second;
}

void AccuracyGroupTable::setJobDefaults(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    const auto rows = static_cast<std::size_t>(capacity_) + 1;
    DistGroupNo.assign(rows, 0);
    DirGroupNo.assign(rows, 0);
    AziGroupNo.assign(rows, 0);
    for (int g = 1; g <= capacity_; ++g) {
        const auto r = static_cast<std::size_t>(g);
        DistGroupNo[r] = DirGroupNo[r] = AziGroupNo[r] = g;
    }
    DistName.assign(rows, Text<8>());
    DistA.assign(rows, kNotGiven);
    DistB.assign(rows, kNotGiven);
    DistC.assign(rows, kNotGiven);
    DistAddId.assign(rows, 0);
    DistScaleId.assign(rows, 0);
    SigmaDirection.assign(rows, 0.0f);
    SigmaAzimuth.assign(rows, 0.0f);
    AziLink.assign(rows, 0);
    ScaleValue.assign(rows, kScaleNotGiven);
    AdditionValue.assign(rows, 0.0f);
    DirectionCount.assign(rows, 0);
    AzimuthCount.assign(rows, 0);
    DistanceCount.assign(rows, 0);

    // The built-in distance groups: tape, 2 m base bar, EDM.
    struct BuiltIn {
        const char* name;
        float a, b, c;
    };
    static constexpr BuiltIn kBuiltIn[] = {
        {"MESSBAND", 2.0f, 300.0f, 0.0f},
        {"2M-BASIS", 1.0f, 10.0f, 2500.0f},
        {"EDM", 5.0f, 5.0f, 0.0f},
    };
    // A capacity below 3 takes only the built-in groups that fit.
    for (int g = 1; g <= 3 && g <= capacity_; ++g) {
        const auto r = static_cast<std::size_t>(g);
        const BuiltIn& b = kBuiltIn[g - 1];
        DistName[r] = b.name;
        DistA[r] = b.a;
        DistB[r] = b.b;
        DistC[r] = b.c;
    }
}

void AccuracyGroupTable::complete(const ControlParameters& cp) {
    for (int g = 1; g <= capacity_; ++g) {
        const auto r = static_cast<std::size_t>(g);
        // A given 0 is kept here: EDM's DistC of 0 is not replaced by DistCDefault.
        if (isNotGiven(DistA[r])) DistA[r] = cp.DistADefault;
        if (isNotGiven(DistB[r])) DistB[r] = cp.DistBDefault;
        if (isNotGiven(DistC[r])) DistC[r] = cp.DistCDefault;
        if (DistName[r].blank()) DistName[r] = cp.DistNameDefault;
        // Here 0 does mean not given, so a group left at 0 gets 7 cc unless card 07 changed the
        // default.
        if (SigmaDirection[r] < 1.0e-5f) SigmaDirection[r] = cp.SigmaDirectionDefault;
        if (SigmaAzimuth[r] < 1.0e-5f) SigmaAzimuth[r] = cp.SigmaAzimuthDefault;
    }
}

void AccuracyGroupTable::clearCounts() {
    std::fill(DirectionCount.begin(), DirectionCount.end(), 0);
    std::fill(AzimuthCount.begin(), AzimuthCount.end(), 0);
    std::fill(DistanceCount.begin(), DistanceCount.end(), 0);
}

}  // namespace zelo
