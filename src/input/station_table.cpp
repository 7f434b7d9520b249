#include "input/station_table.h"

namespace zelo {

void StationTable::allocate(int capacity) {
    capacity_ = capacity < 0 ? 0 : capacity;
    parameterRowsUsed = capacity_;
    const auto rows = static_cast<std::size_t>(capacity_) + 1;
    typeCode.assign(rows, Text<2>());
    stationPoint.assign(rows, 0);
    rangeEnd.assign(rows, 0);
    weather.assign(rows, Text<12>());
    stationAccuracy.assign(rows, 0.0f);
    stationGroup.assign(rows, 0);
    instrumentHeight.assign(rows, 0.0f);
    fbuch.assign(rows, Text<8>());
    verdat.assign(rows, Text<18>());
    stationCentring.assign(rows, 0.0f);
    sessionFlag.assign(rows, 0);
    sessionText.assign(rows, Text<22>());
    for (int k = 1; k <= kSetParameterKinds; ++k) parameterNumber[static_cast<std::size_t>(k)].assign(rows, 0);
    affineFlag.assign(rows, 0);
    for (int k = 1; k <= kSetAffineKinds; ++k) affineNumber[static_cast<std::size_t>(k)].assign(rows, 0);
}

void StationTable::clearRow(int k) {
    const std::size_t r = idx(k);
    typeCode.at(r).clear();
    stationPoint[r] = 0;
    weather[r].clear();
    stationAccuracy[r] = 0.0f;
    stationGroup[r] = 0;
    instrumentHeight[r] = 0.0f;
    fbuch[r].clear();
    verdat[r].clear();
    stationCentring[r] = 0.0f;
    sessionFlag[r] = 0;
    sessionText[r].clear();
    for (int n = 1; n <= kSetParameterKinds; ++n) parameterNumber[static_cast<std::size_t>(n)][r] = 0;
    affineFlag[r] = 0;
    for (int n = 1; n <= kSetAffineKinds; ++n) affineNumber[static_cast<std::size_t>(n)][r] = 0;
}

void StationTable::copyRow(int from, int to) {
    const std::size_t f = idx(from);
    const std::size_t t = idx(to);
    typeCode.at(t) = typeCode.at(f);
    stationPoint[t] = stationPoint[f];
    rangeEnd[t] = rangeEnd[f];
    weather[t] = weather[f];
    stationAccuracy[t] = stationAccuracy[f];
    stationGroup[t] = stationGroup[f];
    instrumentHeight[t] = instrumentHeight[f];
    fbuch[t] = fbuch[f];
    verdat[t] = verdat[f];
    stationCentring[t] = stationCentring[f];
    sessionFlag[t] = sessionFlag[f];
    sessionText[t] = sessionText[f];
    for (int n = 1; n <= kSetParameterKinds; ++n) {
        auto& c = parameterNumber[static_cast<std::size_t>(n)];
        c[t] = c[f];
    }
    affineFlag[t] = affineFlag[f];
    for (int n = 1; n <= kSetAffineKinds; ++n) {
        auto& c = affineNumber[static_cast<std::size_t>(n)];
        c[t] = c[f];
    }
}

}  // namespace zelo
