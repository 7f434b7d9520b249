/*
 * Carries one job through its height stage and writes a numbered census of the height unknowns to
 * a text file. The preparation comes first because it fills the shared work area, whose dimension
 * u then sizes both the census test line and the matrix. The adjustment runs only if the
 * preparation left the skip flag at zero, while the census and the listing step do not depend on
 * that flag.
 */
#include "adjust/height_part.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "adjust/height_adjustment.h"
#include "adjust/normal_matrix.h"
#include "adjust/unknown_counts.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

void writeList(int unit, int count) {
    const std::array<fmt::Value, 1> values{count};
    units::writeRecord(unit, fmt::writeList(values));
}

}  // namespace

bool WRUNBH(const PointTable& points, const PointLists& lists, int testDimension) {
    if (units::open(kHeightCensusUnit, {"UNBH.txt", units::OpenStatus::Unknown, units::Action::Write}) != 0)
        return false;
    const int unit = kHeightCensusUnit;
    const ControlParameters& cp = controlParameters();
    const int nB = lists.listBLength;
    const int nH = cp.HeightUnknownCount;
    const fmt::Format& pointForm = fmt::formatCache("(I6,1X,A14)");
    const fmt::Format& numberForm = fmt::formatCache("(I6,1X,I4)");
    auto record = [unit](const fmt::Format& f, std::initializer_list<fmt::Value> values) {
        units::writeRecord(unit, fmt::writeRecord(f, std::span<const fmt::Value>(values.begin(), values.size())));
    };
    units::writeRecord(unit, "A) Neupunkte (H)");
    writeList(unit, nB);
    for (int k = 1; k <= nB; ++k) record(pointForm, {k, points.key(lists.listB[static_cast<std::size_t>(k)]).view()});
    units::writeRecord(unit, "B) Ansch.P. als Beobachtungen");
    writeList(unit, nH - nB);
    // List B holds the new points at 1 to nB and the connection points after them up to nH, so
    // numbering simply continues.
    for (int k = nB + 1; k <= nH; ++k)
        record(pointForm, {k, points.key(lists.listB[static_cast<std::size_t>(k)]).view()});
    struct Section {
        const char* heading;
        int count;
    };
    const Section sections[] = {{"C) GPS DeltaH", cp.HeightShiftCount},
                                {"D) GPS RotXH", cp.HeightRotXCount},
                                {"E) GPS RotYH", cp.HeightRotYCount},
                                {"F) GPS EchH", cp.HeightScaleCount}};
    // Each section starts where the last one ended: with nH = 10, two shifts and one RotX, the
    // shifts are 11 and 12, RotX is 13, and the total printed below is 13.
    int base = nH;
    for (const Section& s : sections) {
        units::writeRecord(unit, s.heading);
        writeList(unit, s.count);
        for (int k = 1; k <= s.count; ++k) record(numberForm, {base + k, k});
        base += s.count;
    }
    units::writeRecord(unit, "");
    const fmt::Format& totalForm = fmt::formatCache("(A,I4)");
    record(totalForm, {"Total Unbekannte:", base});
    record(totalForm, {"Dimension NormGl:", CNTUNKALTI()});
    record(totalForm, {"Test:", testDimension});
    units::close(unit, units::CloseStatus::Keep);
    return true;
}

void RUNALTI(const ReaderTables& job, const AdjustmentTables& adjustment, NormalMatrixStore& matrix,
             int startIndex, const AltimetricListingStep& listingStep) {
    AltimetricColumns& cols = adjustment.altimetric.columns;
    // The preparation sets misclosures only for reciprocal pairs, so other rows would keep old
    // values.
    std::fill(cols.misclosure.begin(), cols.misclosure.end(), 0.0f);
    int skipFlag = 0;
    PREPALTI(job, adjustment, skipFlag);
    const AltimetricWorkArea& work = adjustment.altimetric.work;
    WRUNBH(job.points, job.lists, work.u);
    // A skip flag of -1 has its lowest bit set.
    if ((skipFlag & 1) == 0) {
        const std::size_t size = static_cast<std::size_t>(normalMatrixLength(work.u));
        const std::size_t start = static_cast<std::size_t>(startIndex < 1 ? 1 : startIndex);
        // Positions start at 1, so start 1 with size 6 needs 7 elements. Resizing may move the
        // storage, hence the span is taken afterwards.
        if (matrix.elements.size() < start + size) matrix.elements.resize(start + size, 0.0f);
        ADJALTI(job, adjustment, std::span<float>(matrix.elements.data() + start, size));
    }
    if (listingStep) listingStep(AltimetricListingInputs{matrix, startIndex, job, adjustment, skipFlag});
}

}  // namespace zelo
