/*
 * Writes the census of planimetric unknowns as a sequence of headed sections, one per group of
 * unknowns. A running base holds the number of unknowns already listed, and each section adds its
 * own count after its lines are written. The sections must therefore follow the order of the
 * planimetric numbering, or the printed numbers would no longer match the normal equations. The
 * closing lines give the running sum beside the separately computed dimension.
 */
#include "adjust/unknowns_census.h"

#include <array>
#include <string>
#include <vector>

#include "adjust/unknown_counts.h"
#include "common/file_guard.h"
#include "input/parameter_counts.h"
#include "input/point_lists.h"
#include "input/point_table.h"
#include "input/systematic_parameters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

// Formats the lines of the census for one unit. It neither opens nor closes that unit, so the
// caller must have it open before the first heading and close it after the last record.
class CensusWriter {
public:
    explicit CensusWriter(int unit) : unit_(unit) {}

    // The count goes on a line of its own below the text and is written even when it is 0, so an
    // empty section still appears.
    void heading(std::string_view text, int count) {
        units::writeRecord(unit_, text);
        const std::array<fmt::Value, 1> values{count};
        units::writeRecord(unit_, fmt::writeList(values));
    }
    void record(const fmt::Format& format, std::initializer_list<fmt::Value> values) {
        units::writeRecord(unit_, fmt::writeRecord(format, std::span<const fmt::Value>(values.begin(), values.size())));
    }
    // The unknowns of a designated kind: for each unknown number 1..count the
    // designator that has it, with the designator shown as its digit or as
    // the character that stands for it on control card 06.
    void designated(int base, int count, const std::vector<int>& position) {
        // The designators of each number, found in one pass.
        std::vector<std::vector<int>> byNumber(static_cast<std::size_t>(count) + 1);
        // Element 0 is skipped because designators start at 1, and the limit of 999 keeps each
        // number within the three digits of the widest form.
        for (std::size_t d = 1; d < position.size() && d <= 999; ++d) {
            const int p = position[d];
            // Positions outside 1..count belong to no unknown here, and the test also guards the
            // index. Designators that share a position are all kept, in ascending order.
            if (p >= 1 && p <= count) byNumber[static_cast<std::size_t>(p)].push_back(static_cast<int>(d));
        }
        // An unknown with several designators gets one line for each, all with the same number;
        // one without a designator gets no line, but its number stays reserved.
        for (int s = 1; s <= count; ++s) {
            for (int d : byNumber[static_cast<std::size_t>(s)]) {
                if (d < 10) {
                    // With base 20, designator 3 at position 1 is written as unknown 21 with the
                    // digit 3.
                    record(digitForm_, {base + s, d});
                } else if (d > 32 && d < 127) {
                    // The view passed on refers to this local character, so the record has to be
                    // written before the block ends. Code 65 is shown as A; a blank, code 32,
                    // takes the number form instead.
                    const char c = static_cast<char>(d);
                    record(charForm_, {base + s, std::string_view(&c, 1)});
                } else {
                    // A designator given as a number that is no printable
                    // character (an azimuth link of 10 to 999) is shown as
                    // its number: its code would break the line.
                    record(numberForm_, {base + s, d});
                }
            }
        }
    }

private:
    int unit_;
    const fmt::Format& digitForm_ = fmt::formatCache("(I6,1X,I2)");
    const fmt::Format& charForm_ = fmt::formatCache("(I6,1X,A2)");
    const fmt::Format& numberForm_ = fmt::formatCache("(I6,1X,I3)");
};

}  // namespace

bool WRUNBL(const PointTable& points, const PointLists& lists, const SystematicParameters& parameters,
            const ParameterCounts& counts) {
    // The census is a by-product: a census file that is an input of the run,
    // or that cannot be created, is message 1051 and the job goes on.
    const std::string name(kCensusFileName);
    // This check has to come before the opening, which could otherwise overwrite a file that the
    // run reads.
    if (refuseWorkFile(name)) return false;
    const int status = units::open(kCensusUnit, {name, units::OpenStatus::Unknown, units::Action::Write});
    if (status != 0) {
        reportWorkFileNotWritten(name, status);
        return false;
    }
    CensusWriter w(kCensusUnit);
    const fmt::Format& pointForm = fmt::formatCache("(2I6,1X,A14)");
    const fmt::Format& numberForm = fmt::formatCache("(I6,1X,I4)");

    // List A holds the new points at positions 1..nn and the connection points treated as
    // observations at nn+1..np; both groups have coordinate unknowns.
    const int np = counts.pointCount;
    const int nn = lists.listALength;
    w.heading("A) Neupunkte (y,x)", nn);
    for (int i = 1; i <= nn; ++i)
        w.record(pointForm, {2 * i - 1, 2 * i, points.key(lists.listA[static_cast<std::size_t>(i)])});
    // The numbering runs on from the new points: with nn = 3, the first point here has unknowns 7
    // and 8. The heading counts points, not unknowns.
    w.heading("B) Ansch.P. als Beobachtungen", np - nn);
    for (int i = nn + 1; i <= np; ++i)
        w.record(pointForm, {2 * i - 1, 2 * i, points.key(lists.listA[static_cast<std::size_t>(i)])});

    // Both point sections are covered at once, two unknowns for each point, so with np = 5 the
    // first scale is number 11.
    int base = 2 * np;
    w.heading("C) Massstaebe Distanzmessungen", counts.scaleCount);
    w.designated(base, counts.scaleCount, parameters.scalePosition);
    base += counts.scaleCount;
    w.heading("D) Additionskonstanten", counts.addConstCount);
    w.designated(base, counts.addConstCount, parameters.addConstPosition);
    base += counts.addConstCount;
    w.heading("E) Orientierungen Richtungen", counts.orientationCount);
    const fmt::Format& stationForm = fmt::formatCache("(I6,1X,I4,A)");
    // Orientations have no designator; the line gives the running number of the direction station
    // in the measurement file.
    for (int i = 1; i <= counts.orientationCount; ++i)
        w.record(stationForm, {base + i, i, ". Station im Messfile mit Richtungsmessungen"});
    base += counts.orientationCount;
    w.heading("F) Orientierungen Azimute", counts.azOrientCount);
    w.designated(base, counts.azOrientCount, parameters.azOrientPosition);
    base += counts.azOrientCount;

    struct Section {
        const char* heading;
        int count;
    };
    // The rows follow the kinds from GPS shifts y to affine scales y in numbering order; swapping
    // two would give their unknowns wrong numbers.
    const Section sections[] = {
        {"G) GPS DeltaY", counts.gpsCount[GpsShiftY]},   {"H) GPS DeltaX", counts.gpsCount[GpsShiftX]},
        {"I) GPS Rotationen", counts.gpsCount[GpsRotation]}, {"J) GPS Massstaebe", counts.gpsCount[GpsScale]},
        {"K) Affin DY", counts.affineCount[AffineShiftY]},  {"L) Affin DX", counts.affineCount[AffineShiftX]},
        {"M) Affin RotX", counts.affineCount[AffineRotationX]}, {"N) Affin EchX", counts.affineCount[AffineScaleX]},
        {"O) Affin RotY", counts.affineCount[AffineRotationY]}, {"P) Affin EchY", counts.affineCount[AffineScaleY]},
    };
    for (const Section& s : sections) {
        w.heading(s.heading, s.count);
        for (int i = 1; i <= s.count; ++i) w.record(numberForm, {base + i, i});
        base += s.count;
    }

    units::writeRecord(kCensusUnit, "");
    const fmt::Format& totalForm = fmt::formatCache("(A,I4)");
    // The sum comes from the counts passed in, the dimension from the global parameter counts.
    // They agree when both hold the same values and the sections cover every kind, so a difference
    // points to a kind missing here.
    w.record(totalForm, {"Total Unbekannte:", base});
    w.record(totalForm, {"Dimension NormGl:", CNTUNKPLAN()});
    units::close(kCensusUnit, units::CloseStatus::Keep);
    return true;
}

}  // namespace zelo
