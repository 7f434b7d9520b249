/*
 * Writes the altimetric listing and, in step with it, the XML elements that repeat its figures.
 * One object does one run: root cofactors, rounded heights and the a-priori page come first,
 * unless the skip flag is set, then one pass over the processing list, then the sums and the
 * statistics summary. A row goes by its type to the difference or the height branch, which writes
 * any heading it needs, forms the residual, has the statistics fields filled and prints the line;
 * much of the row's XML is cut back out of that printed line by column. The branches share the
 * line counter of the work area, which decides page breaks, and the marks of the last station and
 * session, which decide headings. Results stay behind in the adjustment tables and the work area.
 */
#include "listing/height_listing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "adjust/height_adjustment.h"
#include "adjust/normal_matrix.h"
#include "adjust/rounding.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "geodesy/distributions.h"
#include "input/control_parameters.h"
#include "listing/wi_statistics.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_observations.h"

namespace zelo {

namespace {

// The tables here are addressed from 1 with int row numbers. The conversion does not test the
// sign: a negative number would turn into a huge index, so range tests have to come before it.
constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A row without a standardised residual of its own counts as this value.
constexpr float kUncontrolledWi = 1e32f;
// The smallest redundancy number of a controlled row.
constexpr float kControlledRedundancy = 5e-5f;

// Zenith-angle rows count as Difference as well, because rows() sends every type other than "HH"
// and "LH" to differenceRow().
enum class RowKind { Difference, Height, GpsHeight };

// Kind of a row for the per-kind sums: 1 height differences, 2 observed
// heights, 3 GPS heights.
int sumKind(RowKind kind) { return kind == RowKind::Difference ? 1 : kind == RowKind::Height ? 2 : 3; }

// Edits a single value and returns the record as text, which callers place at a column of a
// prepared line. The width in the form therefore decides how many columns of that line are
// replaced.
std::string formatted(std::string_view form, fmt::Value value) {
    const fmt::Value values[] = {value};
    return fmt::writeRecord(fmt::formatCache(form), values);
}

// An integer in the field of the form after a range test: a value beyond
// what the field can show fills it with asterisks, never a cast that
// overflows.
std::string rangedInteger(std::string_view form, double value, int width) {
    // The bound is 10 to the power of the width: for width 6, a value of 1000000 or more in size
    // gives "******". Infinity and NaN take the same way, so the cast below sees finite values
    // within the bound.
    double bound = 1.0;
    for (int k = 0; k < width; ++k) bound *= 10.0;
    if (!std::isfinite(value) || std::fabs(value) >= bound) return std::string(static_cast<std::size_t>(width), '*');
    // Truncation goes towards zero, so 16.9 shows as 16 and -12.7 as -12. A caller that wants a
    // rounded positive figure adds 0.5 first, as countedRow() does.
    return formatted(form, static_cast<long long>(std::trunc(value)));
}

// The fields of one row: number field, residual and sigma (columns 41 to
// 52 of the row line) and the statistics area (columns 53 to 74).
struct RowFields {
    // Stays blank for a row that is not counted in the adjustment.
    Text<6> number;
    // Positions 1 to 6 hold the residual and 7 to 12 the sigma, which become columns 41 to 46 and
    // 47 to 52 of the printed line.
    Text<12> residualSigma;
    // By line column: 53 to 57 the redundancy in percent, from 59 the detectable error or the
    // robust redundancy, 63 the tag "R", 64 to 68 the standardised residual, 69 to 74 the error
    // estimate. The text for an undefined value runs over 66 to 74.
    Text<22> stats;
    // True for a row with sigma >= 0 and an equation row of its own, in a job with new points.
    // Such rows get a number and enter the redundancy sums.
    bool counted = false;
    // Set when the redundancy number is under kControlledRedundancy; the row then has no
    // standardised residual to print.
    bool uncontrolled = false;
    // Set for a row in the candidate list of the robust adjustment.
    bool clipped = false;
    // Columns c..d of the row line within the statistics area.
    std::string_view statCols(int c, int d) const { return stats.sub(at(c - 52), at(d - 52)); }
    // Takes the column of the whole row line: column 53 is position 1 of the area, so column 59
    // becomes position 7.
    void putStats(int c, std::string_view s) { stats.put(at(c - 52), s); }
};

// One run of the listing. Most members are references into the caller's tables, so the object must
// not outlive the inputs, and several of those tables are changed on the way: heights, mean
// errors, session angles and the group sums.
class HeightListing {
public:
    // The switches are read once here and hold for the whole run. Robust mode hangs on the lowest
    // bit of its switch, so 1 and 3 turn it on and 2 does not; pre-analysis means switch value 2
    // or 3.
    explicit HeightListing(const AltimetricListingInputs& in)
        : in_(in),
          cp_(controlParameters()),
          texts_(listingTexts()),
          pts_(in.job.points),
          st_(in.job.stations),
          obs_(in.job.observations),
          cols_(in.adjustment.altimetric.columns),
          work_(in.adjustment.altimetric.work),
          oc_(in.adjustment.observationColumns),
          L_(runState().linesPerPage),
          robust_((cp_.RobustHeightOn & 1) != 0),
          preAnalysis_(cp_.PreAnalysisSwitch == 2 || cp_.PreAnalysisSwitch == 3),
          skip_(in.skipFlag != 0) {}

    // The order matters: rows() forms residuals from the heights as roundHeights() leaves them,
    // and afterRows() needs the group sums and largest residuals that rows() collects. With the
    // skip flag set, mean errors and heights stay as they came and no a-priori page is written.
    void run() {
        XMLAABRO();
        if (!skip_) {
            rootCofactors();
            roundHeights();
            aprioriBlock();
        }
        oneKmFigure();
        rows();
        afterRows();
        XMLAABRC();
    }

private:
    // ------------------------------------------------------------ helpers

    void write(std::string_view record) { units::writeRecord(unitNumbers().listing, record); }
    const Text<133>& text(int line) const { return texts_.line(line); }
    std::string_view textCols(int line, int c, int d) const { return texts_.line(line).sub(at(c), at(d)); }
    double H(int row) const { return pts_.H[at(row)]; }
    float sigma(int i) const { return obs_.accuracy[at(i)]; }
    const Text<2>& typeOf(int set) const { return st_.typeCode[at(set)]; }
    // Depends on positions_, which prepareRows() builds, so neither this nor markOf() gives a
    // useful answer before the row pass begins.
    bool newPoint(int row) const { return row >= 1 && positions_(row) > 0; }
    std::string_view markOf(int row) const { return newPoint(row) ? textCols(45, 80, 80) : std::string_view(" "); }

    // Starts a page with the two heading lines of the rows and sets the counter to 5. Clearing the
    // last station makes the next difference row repeat its station heading on the new page.
    void pageBreak() {
        NEWPAGE();
        write(work_.headingLines[3].view());
        write(text(robust_ ? 161 : 71).view());
        work_.lineCounter = 5;
        lastStation_ = 0;
    }

    // ---------------------------------------------------- the frame

    void rootCofactors() {
        // Takes the root of each height unknown's diagonal element. The result is a root cofactor,
        // not yet multiplied by m0; the height graphics records multiply it by m0Alti themselves.
        const int nH = cp_.HeightUnknownCount;
        std::vector<float>& meanError = in_.adjustment.unknowns.heightMeanError;
        const std::vector<float>& m = in_.matrix.elements;
        const std::size_t start = at(in_.startIndex < 1 ? 1 : in_.startIndex);
        float largest = 0.0f;
        for (int k = 1; k <= nH && at(k) < meanError.size(); ++k) {
            // The start index is 1-based: with a start of 1 the element is diagonalPosition(k)
            // itself, with a start of 11 it lies 10 places further on.
            const std::size_t p = start + static_cast<std::size_t>(diagonalPosition(k)) - 1;
            // An element beyond the end of the matrix counts as 0, and a negative one is raised to
            // 0 before the root, so no NaN arises from a negative cofactor.
            const float q = p < m.size() ? m[p] : 0.0f;
            const float root = std::sqrt(std::max(q, 0.0f));
            meanError[at(k)] = root;
            largest = std::max(largest, root);
        }
        work_.maxHeightPrecision = largest;
    }

    // Heights are held in units of 0.1 mm, and a step up to 1.1 leaves them alone. The test is
    // written as a negation so that a NaN step returns as well. Pre-analysis keeps the heights as
    // they are.
    void roundHeights() {
        const double step = runState().roundingStep;
        if (!(step > 1.1) || preAnalysis_) return;
        RNDPTVAL(pts_.H, pts_.x, 0, in_.job.lists.listB, in_.job.lists.listBLength, step, pts_.keys(),
                 in_.classPosition);
    }

    // One a-priori line of the height observations: base line, four mean
    // errors in their columns.
    Text<133> meanErrorLine(int line, float dist, float zenith, float ihsh, float refraction) {
        // Works on a copy of the text line, so the shared table stays unchanged. The fields end up
        // in columns 46 to 54, 58 to 64, 68 to 75 and 79 to 87, and aprioriBlock() reads just
        // these columns back for the XML: a change of column or width has to be made in both
        // places.
        Text<133> w = text(line);
        w.put(46, formatted("(F9.1)", dist));
        w.put(58, formatted("(F7.1)", zenith));
        w.put(68, formatted("(F8.1)", ihsh));
        w.put(79, formatted("(F9.3)", refraction));
        return w;
    }

    void heightAprioriLine(int captionFirst, float meanError, const char* element) {
        Text<133> w(std::string(21, ' ') + std::string(textCols(139, 1, 112)));
        w.put(35, textCols(132, captionFirst, captionFirst + 8));
        w.put(48, formatted("(F7.1)", meanError));
        w.put(56, "MM  (A PRIORI)");
        write(w.view());
        ++work_.lineCounter;
        XMLTXT(element, w.sub(48, 54));
    }

    // Prints the a-priori mean errors on a page of their own and ends with the same two heading
    // lines that pageBreak() writes, so the first rows can follow directly below. The XML block is
    // opened before the first figure and closed after the last.
    void aprioriBlock() {
        XMLMERAO();
        NEWPAGE();
        // The page of the a-priori block counts its own ten lines, also when
        // tables of the height adjustment have moved the counter.
        work_.lineCounter = 10;
        write(work_.headingLines[1].view());
        write(work_.headingLines[2].view());
        if (robust_ || cp_.DeflectionMode == 2 || cp_.DeflectionMode == 3) {
            write(text(64).view());
            write(text(65).view());
        }
        Text<133> w = meanErrorLine(66, cp_.SigmaHeightDist1, cp_.SigmaHeightAngle, cp_.SigmaInstrHeight,
                                    cp_.SigmaRefraction);
        write(w.view());
        XMLMEALT("signalizedPoints", w.sub(46, 54), w.sub(58, 64), w.sub(68, 75), w.sub(79, 87));
        // Compared with the first line, the second takes the other distance figure and shows the
        // signal-height sigma where the first shows the instrument-height sigma. It also carries
        // the refraction coefficient in columns 11 to 16.
        w = meanErrorLine(67, cp_.SigmaHeightDist2, cp_.SigmaHeightAngle, cp_.SigmaSignalHeight, cp_.SigmaRefraction);
        w.put(11, formatted("(F6.3)", cp_.RefractionCoeff));
        write(w.view());
        XMLMEALT("inaccessPoints", w.sub(46, 54), w.sub(58, 64), w.sub(68, 75), w.sub(79, 87));
        XMLTXT("refractionCoeff", w.sub(11, 16));
        w = text(68);
        w.put(82, formatted("(F6.2,10X)", cp_.ReciprocalFactor));
        write(w.view());
        XMLTXT("factorOneSidedSightings", w.sub(82, 97));
        // The lines for observed heights and GPS heights appear only when the job has such rows;
        // each adds one to the counter set above.
        if (work_.heightObsCount > 0) heightAprioriLine(100, cp_.KoordSigmaHeight, "heightObs");
        if (work_.heightGpsCount > 0) heightAprioriLine(118, cp_.GpsSigmaHeight, "heightGPS");
        write(work_.headingLines[3].view());
        write(text(robust_ ? 161 : 71).view());
        XMLMERAC();
    }

    // Keeps a figure that is already set and otherwise derives one from the a-priori sigmas as the
    // root of a sum of squares. With an angle sigma of 10 and the other two at 0 the result is
    // 15.698587.
    void oneKmFigure() {
        if (work_.oneKmFigure >= 1e-16f) return;
        const float z = 1.5698587f * cp_.SigmaHeightAngle;
        const float r = 78.369904f * cp_.SigmaRefraction;
        work_.oneKmFigure = std::sqrt(cp_.SigmaInstrHeight * cp_.SigmaInstrHeight + z * z + r * r);
    }

    void afterRows() {
        if (preAnalysis_) work_.groupS = work_.groupR;
        work_.sumSquares = static_cast<double>(static_cast<float>(work_.groupS[1]) + static_cast<float>(work_.groupS[2]) +
                                               static_cast<float>(work_.groupS[3]));
        XMLSTATC();
        if (in_.job.lists.listBLength > 0) statisticsSummary();
    }

    // ------------------------------------------- the statistics summary

    // Lines of the listing-text table.
    static constexpr int kSummaryTitle = 72;
    static constexpr int kSummaryRule = 73;
    static constexpr int kLargestControlledLine = 76;
    static constexpr int kCountLine = 77;
    static constexpr int kCharacteristicsLine = 78;

    // Also handed to the shared statistics writers as their output function, so the lines they
    // produce move the counter too.
    void summaryLine(std::string_view line) {
        write(line);
        ++work_.lineCounter;
    }

    // The count of standardised residuals above the threshold with the
    // largest of them, the five largest, and the characteristics; in a
    // pre-analysis the characteristics alone.
    void statisticsSummary() {
        // The largest controlled value rises above 0 only when a controlled row exceeds the limit.
        // Without such a row the list of five is left out, and in a pre-analysis it stays 0
        // throughout.
        const bool controlled = largestControlledWi_ > 0.0f;
        if (wiStatisticsStartPage(work_.lineCounter, L_, controlled, preAnalysis_)) {
            NEWPAGE();
            work_.lineCounter = 3;
        } else {
            summaryLine(" ");
        }
        XMLSTTAO();
        summaryLine(text(kSummaryTitle).view());
        summaryLine(text(kSummaryRule).view());
        const ListingLineWriter writeLine = [this](std::string_view line) { summaryLine(line); };
        // The list title is written whole; the factor uncertainty stands
        // right-aligned in columns 57 to 63.
        const WiStatisticsTexts texts{kCountLine, kLargestControlledLine, kCharacteristicsLine, 133, 58};
        if (!preAnalysis_) {
            // The count and the largest value include uncontrolled rows, which stand in with 1e32.
            // The last two figures leave them out, so a real largest residual can still be shown
            // beside them.
            const WiFigures figures{aboveThreshold_,  cp_.WLimitHeight,     largestWi_,
                                    largestWiNumber_, largestControlledWi_, largestControlledNumber_};
            writeLargestWi(figures, texts, writeLine);
            if (controlled) {
                std::array<WiListEntry, 5> top{};
                for (std::size_t p = 0; p < top.size(); ++p) {
                    // The table of five is filled from slot 1, hence the shift by one. The
                    // reference matters: the type is passed on as a view into this entry, which
                    // would dangle if the entry were a local copy.
                    const HeightTopEntry& e = work_.topFive[p + 1];
                    top[p] = WiListEntry{e.absWi, e.number, e.type.view()};
                }
                writeListOfFive(top, texts, writeLine);
            }
            summaryLine(" ");
        }
        writeWiCharacteristics(
            WiCharacteristics{robust_, cp_.Delta0Height, cp_.RobustConstHeight, cp_.SignificanceHeight}, texts,
            writeLine);
        XMLSTTC();
    }

    // ------------------------------------------------------------ the rows

    void prepareRows() {
        // Position map from point row to list B, limited to the height unknowns. It has to exist
        // before any heading or row asks for the new-point mark.
        positions_.build(in_.job.lists.listB, cp_.HeightUnknownCount, pts_.count());
        const int rows = obs_.count();
        clippedFlag_.assign(at(rows + 1), 0);
        // Candidates count as clipped only with a positive robust constant. Their row numbers are
        // tested against the table before they are used as an index.
        if (oc_.candCount > 0 && cp_.RobustConstHeight > 0.0f)
            for (int c = 1; c <= oc_.candCount; ++c) {
                const int i = oc_.candObsRow[at(c)];
                if (i >= 1 && i <= rows) clippedFlag_[at(i)] = 1;
            }
        pairs_.clear();
        // Collects the sightings as directed pairs, so that differenceRow() can look for the
        // opposite direction by swapping the two points. Rows whose pair is 0, 0 are left out. In
        // other modes the set stays empty.
        if (cp_.ReciprocalMode == 1) {
            pairs_.reserve(at(rows));
            for (int i = 1; i <= rows; ++i) {
                const PointPair& p = cols_.pair[i];
                if (p.first != 0 || p.second != 0) pairs_.insert(pointPairKey(p));
            }
        }
        lastStation_ = 0;
        lastSession_ = 0;
        xmlSession_ = 0;
        previousListedSet_ = 0;
        counted_ = 0;
        aboveThreshold_ = 0;
        largestWi_ = 0.0f;
        largestWiNumber_ = 0;
        largestControlledWi_ = 0.0f;
        largestControlledNumber_ = 0;
    }

    // Follows the processing list, not the row numbers, so neighbouring lines may come from
    // distant rows. An entry without a station set is passed over and leaves the previous set as
    // it was.
    void rows() {
        prepareRows();
        for (int e = 1; e <= cols_.processingLength; ++e) {
            const int i = cols_.processingList[e];
            const int s = cols_.stationSet[i];
            if (s < 1) continue;
            const Text<2>& type = typeOf(s);
            if (type == "HH") heightRow(i, s, RowKind::Height);
            else if (type == "LH") heightRow(i, s, RowKind::GpsHeight);
            else differenceRow(i, s);
            // Stored after the row is written, so that sessionHeading() still sees the set of the
            // row before.
            previousListedSet_ = s;
        }
    }

    // The residual of a GPS height of point P in its session (mm): the
    // height less the scaled observed height, shift and tilts. A tilt about
    // an axis turns the session in the plane of (d, dz) about its reference
    // point; the angle and radius stay for the session.
    float gpsResidual(int i, int s, int P) {
        // Lengths are stored in 0.1 mm and the factor 0.1 brings them to mm. A scale that is not
        // estimated must count as 1, not as the 0 that an unestimated parameter carries. The
        // result is kept in single precision after every step, so the order of the corrections
        // affects the last digits.
        const double h = obs_.value[at(i)];
        const SessionParameter scale = sessionParameter(s, 4);
        const double m = scale.estimated ? scale.value : 1.0;
        float v = static_cast<float>(0.1 * (H(P) + pts_.OriginHeight - m * h));
        const SessionParameter shift = sessionParameter(s, 1);
        if (shift.estimated) v = static_cast<float>(v - 0.1 * m * shift.value);
        const double dy = 0.1 * (pts_.y[at(P)] - cols_.y0[s]);
        const double dx = 0.1 * (pts_.x[at(P)] - cols_.x0[s]);
        const double dz = 0.1 * (h - cols_.h0[s]);
        auto tilt = [&](int kind, double d, double& angle, double& radius) {
            const SessionParameter p = sessionParameter(s, kind);
            if (!p.estimated) return;
            angle = sessionPolarAngle(d, dz);
            radius = std::sqrt(d * d + dz * dz);
            // The tilt is held in 1e-5 gon, and the factor is half of that unit in radians. A tilt
            // of 1000 gives a half angle of 7.854e-5; at a radius of 100000 mm the chord, 2 x
            // radius x sin(half), is 15.7 mm, and the cosine takes the part of it along the
            // height.
            const double half = p.value * 7.8539816e-8;
            v = static_cast<float>(v - 2.0 * radius * m * std::sin(half) * std::cos(angle - half));
        };
        // The tilt about x works over the distance in y, and the tilt about y over the distance in
        // x. For a tilt that is not estimated, the stored angle and radius are left untouched.
        tilt(2, dy, cols_.phiX[s], cols_.rhoX[s]);
        tilt(3, dx, cols_.phiY[s], cols_.rhoY[s]);
        return v;
    }

    // ------------------------------------------------------ GPS sessions

    // A session parameter of kind 1..4 (shift, tilt about x, tilt about y,
    // scale) of station set s: its number, and whether it is estimated (a
    // number with an unknown slot).
    struct SessionParameter {
        int number = 0;
        bool estimated = false;
        double value = 0.0;
        float meanError = 0.0f;
    };
    // Kinds 1 to 4 stand in rows 5 to 8 of the station table's parameter numbers. The number leads
    // to a position, and the position to value and mean error. A missing number, one beyond the
    // table or one without a position returns with estimated false and value 0.
    SessionParameter sessionParameter(int s, int kind) const {
        const SystematicParameters& sp = in_.job.parameters;
        SessionParameter p;
        p.number = st_.parameterNumber[at(4 + kind)][at(s)];
        if (p.number <= 0 || at(p.number) >= sp.gpsHeightPosition[at(kind)].size()) return p;
        const int position = sp.gpsHeightPosition[at(kind)][at(p.number)];
        if (position <= 0) return p;
        p.estimated = true;
        p.value = sp.gpsHeightValue[at(kind)][at(position)];
        p.meanError = sp.gpsHeightMeanError[at(kind)][at(position)];
        return p;
    }

    // The heading of a GPS height session before row i of set s.
    void sessionHeading(int i, int s) {
        // Looks at the row before by number, while previousListedSet_ holds the set printed last;
        // both have to agree with s for the run to continue.
        const int previousSet = i > 1 ? cols_.stationSet[i - 1] : 0;
        // A row listed after another station set's rows also starts a run:
        // the rows of a session never go on under another set's heading.
        const bool newRun = previousSet <= 0 || !(typeOf(previousSet) == "LH") || previousSet != s ||
                            previousListedSet_ != s;
        bool heading = newRun;
        const int count = work_.lineCounter;
        // With 60 lines per page, a continuing session breaks once the counter is above 58, a new
        // run already above 53, since its heading takes up to five lines. After a break the
        // heading is always repeated.
        if (count > L_ - 2 || (count > L_ - 7 && newRun)) {
            pageBreak();
            heading = true;
        }
        if (!heading) return;
        Text<133> w4(textCols(136, 1, 42));
        w4.put(9, st_.sessionText[at(s)].sub(1, 14));
        w4.put(57, st_.fbuch[at(s)].view());
        w4.put(67, st_.verdat[at(s)].view());
        w4.put(87, st_.weather[at(s)].view());
        write("");
        if (s == lastSession_) {
            // The session goes on: the caption of a continued line, no
            // parameters.
            w4.put(39, textCols(45, 119, 132));
            // Blanks columns 53 to 133 and so removes the three texts placed above, which belong
            // only to the first heading of a session.
            w4.put(53, std::string(81, ' '));
            write(w4.view());
            write(text(44).view());
            work_.lineCounter += 3;
            return;
        }
        write(w4.view());
        write(text(44).view());
        // Has to run before writeTransParam(), because it fills the texts that call sends. The
        // five lines counted next are the blank one, the two captions and the two parameter lines.
        sessionParameterLines(s);
        work_.lineCounter += 5;
        lastSession_ = s;
        XMLSTATO("gpsSession", st_.sessionText[at(s)].sub(1, 14));
        xmlSession_ = s;
        writeTransParam();
    }

    // Lines 169 and 170 with the shift and tilt about x, and the session
    // identifier, the scale and tilt about y; the transParam texts.
    void sessionParameterLines(int s) {
        Text<133> w5 = text(169);
        Text<133> w6 = text(170);
        w6.put(18, st_.sessionText[at(s)].sub(15, 22));
        const bool meanErrors = in_.adjustment.results.m0AltiValid;
        const std::string_view indeterminate = textCols(45, 51, 56);
        struct Layout {
            Text<133>* line;
            int valueColumn, errorColumn, numberColumn;
            const char* valueForm;
            const char* errorForm;
            double valueFactor, valueOffset;
            float errorFactor;
            int notEstimatedFirst, notEstimatedLast, notEstimatedColumn;
        };
        // One entry per kind: shift, tilt about x, tilt about y, scale. The scale is shown as its
        // difference from 1 in millionths, so 1.0000025 gives 2.5, and its mean error is
        // multiplied by the same 1e6 without the offset.
        const Layout layouts[] = {
            {&w5, 34, 48, 59, "(F9.1)", "(F6.1)", 0.1, 0.0, 1.0f, 54, 82, 34},
            {&w5, 80, 96, 110, "(F11.3)", "(F8.3)", 0.1, 0.0, 1.0f, 53, 87, 79},
            {&w6, 80, 96, 110, "(F11.3)", "(F8.3)", 0.1, 0.0, 1.0f, 53, 87, 79},
            {&w6, 34, 48, 59, "(F9.3)", "(F6.3)", 1e6, -1e6, 1e6f, 54, 82, 34},
        };
        for (int kind = 1; kind <= 4; ++kind) {
            const Layout& l = layouts[kind - 1];
            const SessionParameter p = sessionParameter(s, kind);
            // Each kind owns three neighbouring texts: the shift 0 to 2, the scale 9 to 11. Slot
            // 12 is left for the session identifier.
            std::string* xml = &sessionXml_[at(3 * (kind - 1))];
            if (!p.estimated) {
                l.line->put(at(l.notEstimatedColumn), textCols(136, l.notEstimatedFirst, l.notEstimatedLast));
                xml[0] = "na";
                xml[1].clear();
                xml[2].clear();
                continue;
            }
            xml[0] = formatted(l.valueForm, p.value * l.valueFactor + l.valueOffset);
            if (meanErrors) {
                xml[1] = formatted(l.errorForm, p.meanError * l.errorFactor);
                l.line->put(at(l.errorColumn), xml[1]);
            } else {
                xml[1] = "indet";
                l.line->put(at(l.errorColumn), indeterminate);
                // The tilt errors have a field of eight columns, but the text for an undetermined
                // value has six; the remaining two are blanked so that nothing of the base line
                // shows through.
                if (kind == 2 || kind == 3) l.line->put(at(l.errorColumn) + indeterminate.size(), "  ");
            }
            xml[2] = formatted("(I3)", p.number);
            l.line->put(at(l.valueColumn), xml[0]);
            l.line->put(at(l.numberColumn), xml[2]);
            if (kind == 2 || kind == 3) tiltCheck(kind, p.value);
        }
        sessionXml_[12] = std::string(st_.sessionText[at(s)].sub(15, 22));
        write(w5.view());
        write(w6.view());
    }

    // A tilt above 300 x 1e-4 gon is reported with its value in 1e-4 gon;
    // a diverged tilt is held within the range of the context number.
    static void tiltCheck(int kind, double tilt) {
        // The limit of 3000 is in the stored unit of 1e-5 gon; a tilt of 4000 is reported as 400.
        // A NaN fails the comparison and returns here, so it does not reach the cast. The value
        // must be in place before ERRMSG is called.
        if (!(std::fabs(tilt) > 3000.0)) return;
        constexpr double limit = 2147483647.0;
        runState().currentCard = static_cast<int>(std::clamp(std::trunc(0.1 * tilt), -limit, limit));
        ERRMSG(kind == 2 ? msg::SessionTiltXLarge : msg::SessionTiltYLarge, kind::Number);
    }

    void writeTransParam() {
        const std::array<std::string, 13>& x = sessionXml_;
        XMLTRPA(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11], x[12]);
    }

    // The rows of the last headed session after another station's XML
    // element: the session's station is opened again with its parameters.
    void reopenSessionStation(int s) {
        // The stored parameter texts belong to the last headed session, so any other session is
        // turned away. Nothing happens either while the session's station is still the open one.
        if (s != lastSession_ || xmlSession_ == s) return;
        XMLSTATO("gpsSession", st_.sessionText[at(s)].sub(1, 14));
        xmlSession_ = s;
        writeTransParam();
    }

    void differenceRow(int i, int s) {
        const PointPair pair = cols_.pair[i];
        const int first = pair.first;
        const int second = pair.second;
        const bool zenith = !(typeOf(s) == "DH");
        const int partner = cols_.partner[i];
        // Of two partner rows, the one with the lower number leads: row 4 with partner 7 is the
        // first, row 7 with partner 4 the second. A partner of 0 means a single sighting.
        const bool secondOfPair = partner != 0 && partner <= i;
        const char* reciprocalMark = " ";
        if (cp_.ReciprocalMode == 1 && pairs_.count(pointPairKey(PointPair{second, first})) != 0) reciprocalMark = "*";

        // The second row of a pair starts neither a page nor a heading, which keeps it directly
        // under the first.
        if (!secondOfPair) {
            const int count = work_.lineCounter;
            if (count > L_ - 2 || (count > L_ - 5 && first != lastStation_)) pageBreak();
            if (first != lastStation_) stationHeading(first);
        }
        const float sg = sigma(i);
        // Heights and reduced difference are in 0.1 mm, the residual in mm: a height difference of
        // 12345 against an observed 12300 gives 4.5.
        float v = static_cast<float>(0.1 * (H(second) - H(first) - cols_.dRed[i]));
        // With no real observations to compare, the a-priori sigma takes the place of the
        // residual.
        if (preAnalysis_ && sg >= 0.0f) v = sg;
        RowFields f = statistics(i, s, RowKind::Difference, v);

        const double shown = cols_.dRed[i] * 0.0001;
        const double distance = cols_.coordDistance[i] * 0.0001;
        const Text<18>& verdat = st_.verdat[at(s)];
        const fmt::Value values[] = {shown, reciprocalMark, f.residualSigma, f.stats, distance, verdat.sub(11, 18)};
        Text<133> line(fmt::writeRecord(fmt::formatCache(work_.formats[4].trimmed()), values));
        const Text<14>& key = pts_.key(second);
        // The second row of a pair leaves target name, mark and number off the printed line,
        // though its number is still used up and goes to the XML.
        if (!secondOfPair) {
            line.put(9, key.view());
            line.put(23, markOf(second));
            line.put(1, "  ");
            line.put(3, f.number.sub(1, 5));
        }
        const float ih = obs_.auxiliary1[at(i)];
        const float sh = obs_.auxiliary2[at(i)];
        const double angle = obs_.value[at(i)] * 1e-5;
        const float reduction = oc_.obsReduction[at(i)];
        if (zenith) {
            const fmt::Value tail[] = {angle, ih, sh};
            line.put(85, fmt::writeRecord(fmt::formatCache(work_.formats[5].trimmed()), tail));
            // Replaces columns 95 to 100 within the tail placed just before, so the two steps
            // cannot change places.
            if (cp_.DeflectionMode > 1) line.put(95, rangedInteger("(I6)", 0.1 * reduction, 6));
        }
        ++work_.lineCounter;
        bool partnerLine = false;
        Text<133> second2;
        if (partner != 0 && !secondOfPair) {
            line.put(36, formatted(work_.formats[2].trimmed(), cols_.misclosure[i]));
            // In this mode the partner's angle, instrument and signal heights are shown on a line
            // below. It is counted here, before either line is written, so the counter covers
            // both.
            if (cp_.ReciprocalMode == 0) {
                const int ps = cols_.stationSet[partner];
                const fmt::Value pv[] = {obs_.value[at(partner)] * 1e-5, obs_.auxiliary1[at(partner)],
                                         obs_.auxiliary2[at(partner)], st_.fbuch[at(ps)]};
                second2 = Text<133>(fmt::writeRecord(fmt::formatCache(work_.formats[1].trimmed()), pv));
                if (cp_.DeflectionMode > 1)
                    second2.put(95, rangedInteger("(I6)", 0.1 * oc_.obsReduction[at(partner)], 6));
                partnerLine = true;
                ++work_.lineCounter;
            }
        }
        write(line.view());
        if (partnerLine) write(second2.view());

        // XML of the row.
        const bool noControlText = f.uncontrolled && !robust_;
        // Column 63 holds the tag of a clipped row, so the figure before it must end at 62. The
        // text of an uncontrolled row in the non-robust case needs columns 59 to 64 and leaves no
        // room for a tag.
        const bool tagged = f.clipped && f.counted;
        const std::string_view nabla = noControlText ? line.sub(59, 64) : tagged ? line.sub(59, 62) : line.sub(59, 63);
        const std::string_view robustTag = (tagged && !noControlText) ? line.sub(63, 63) : std::string_view();
        // An uncontrolled row has no wi; its gi element takes the whole
        // "undefined" text of columns 66-74, robust or not.
        const std::string_view wi = f.uncontrolled ? std::string_view() : line.sub(64, 68);
        const std::string_view gi = f.uncontrolled ? line.sub(66, 74) : line.sub(69, 74);
        const std::string value = formatted("(F10.4)", shown);
        const std::string dist = formatted("(F11.4)", distance);
        if (zenith) {
            const std::string a = formatted("(F9.4)", angle);
            const std::string red = rangedInteger("(I6)", 0.1 * reduction, 6);
            const std::string ihText = formatted("(F7.3)", ih);
            const std::string shText = formatted("(F7.3)", sh);
            OptionalText control;
            std::string controlText;
            // The misclosure belongs to the pair and is given with its first row, or with a single
            // sighting; for a second row the optional text stays unset. The string is declared
            // outside the block so that it outlives the call that reads it.
            if (!secondOfPair) {
                controlText = formatted("(F5.1)", cols_.misclosure[i]);
                control = controlText;
            }
            XMLOBSA(f.number.sub(1, 5), key.sub(1, 10), key.sub(11, 14), markOf(second), value, "", line.sub(41, 46),
                    line.sub(47, 52), line.sub(53, 57), nabla, robustTag, wi, gi, dist, verdat.sub(11, 18), a, red,
                    ihText, shText, control);
            // A second element for the partner's raw angle, reduction and heights, the XML
            // counterpart of the extra printed line.
            if (partner != 0 && !secondOfPair && cp_.ReciprocalMode == 0) {
                const int ps = cols_.stationSet[partner];
                const std::string pa = formatted("(F9.4)", obs_.value[at(partner)] * 1e-5);
                const std::string pr = rangedInteger("(I6)", 0.1 * oc_.obsReduction[at(partner)], 6);
                const std::string pih = formatted("(F7.3)", obs_.auxiliary1[at(partner)]);
                const std::string psh = formatted("(F7.3)", obs_.auxiliary2[at(partner)]);
                XMLOBSA("", st_.fbuch[at(ps)].view(), "", "", "", "", "", "", "", "", "", "", "", "", "", pa, pr, pih,
                        psh, std::string_view());
            }
        } else {
            XMLOBSA(f.number.sub(1, 5), key.sub(1, 10), key.sub(11, 14), markOf(second), value, "", line.sub(41, 46),
                    line.sub(47, 52), line.sub(53, 57), nabla, robustTag, wi, gi, dist, verdat.sub(11, 18));
        }
    }

    // Opens the XML station and prints the three heading lines. Clearing xmlSession_ records that
    // no GPS session is open any more, so a later row of that session opens its station again.
    void stationHeading(int first) {
        lastStation_ = first;
        const Text<14>& key = pts_.key(first);
        const double height = (H(first) + pts_.OriginHeight) * 0.0001;
        const std::string value = formatted("(F10.4)", height);
        XMLSTATO("heightDiff", key.sub(1, 10), key.sub(11, 14), markOf(first), value);
        xmlSession_ = 0;
        write("");
        write(fmt::writeRecord("(8X,A14,A1,F10.4)", {key, markOf(first), height}));
        write(fmt::writeRecord("(8X,A25)", {std::string(25, '-')}));
        work_.lineCounter += 3;
    }

    // Observed heights ("HH") and GPS heights ("LH").
    void heightRow(int i, int s, RowKind kind) {
        // Makes the next difference row write its station heading again, even if it is at the same
        // station as before.
        lastStation_ = 0;
        const int P = cols_.pair[i].second;
        const float sg = sigma(i);
        if (kind == RowKind::Height) {
            const int previous = i - 1;
            // Whether the group goes on is judged by the row number before this one, not by the
            // line printed last. A page break forces the heading in either case.
            const bool continues =
                previous >= 1 && cols_.stationSet[previous] > 0 && typeOf(cols_.stationSet[previous]) == "HH";
            bool heading = !continues;
            const int count = work_.lineCounter;
            if (count > L_ - 2 || (count > L_ - 5 && !continues)) {
                pageBreak();
                heading = true;
            }
            if (heading) groupHeading(s);
        } else {
            sessionHeading(i, s);
        }
        float v = 0.0f;
        // In a pre-analysis the sigma stands in, and the session angles and radii are then not
        // computed for this row.
        if (preAnalysis_ && sg >= 0.0f) v = sg;
        else if (kind == RowKind::Height) v = static_cast<float>(0.1 * (H(P) + pts_.OriginHeight - obs_.value[at(i)]));
        else v = gpsResidual(i, s, P);
        RowFields f = statistics(i, s, kind, v);

        const double shown = obs_.value[at(i)] * 0.0001;
        const Text<14>& key = pts_.key(P);
        const Text<8>& fbuch = st_.fbuch[at(s)];
        const fmt::Value values[] = {f.number.sub(1, 5), key, markOf(P), shown, f.residualSigma, f.stats, fbuch};
        const Text<133> line(fmt::writeRecord(fmt::formatCache(work_.formats[7].trimmed()), values));
        write(line.view());
        // Must come before the target is opened, so that the target falls under its own session's
        // station.
        if (kind == RowKind::GpsHeight) reopenSessionStation(s);
        XMLTGTO(key.sub(1, 10), key.sub(11, 14), markOf(P), fbuch.view());
        const bool tagged = f.clipped && f.counted;
        const std::string value = formatted("(F9.3)", shown);
        std::string_view nabla = tagged ? line.sub(59, 62) : line.sub(59, 63);
        std::string_view robustTag = tagged ? line.sub(63, 63) : std::string_view();
        std::string_view wi = line.sub(64, 68);
        std::string_view gi = line.sub(69, 74);
        // An uncontrolled row has no figures in these columns, so the XML gets fixed words in
        // place of a slice of the undefined text.
        if (f.uncontrolled) {
            nabla = line.sub(59, 64);
            wi = "indet";
            gi = "indet";
        }
        XMLOBSP(f.number.view(), typeOf(s).view(), "", "", value, "", "", line.sub(41, 46), line.sub(47, 52),
                line.sub(53, 57), nabla, robustTag, wi, gi);
        XMLTGTC();
        ++work_.lineCounter;
    }

    // A negative station point marks a group of connection points; otherwise the group holds
    // observed heights. Either one ends an open GPS session in the XML.
    void groupHeading(int s) {
        xmlSession_ = 0;
        if (st_.stationPoint[at(s)] >= 0) {
            XMLSTATO("height", "");
            write("");
            write(fmt::writeRecord("(6X,A11,A9,6X,A1)", {textCols(139, 1, 11), textCols(132, 100, 108), "H"}));
        } else {
            XMLSTATO("connectionPoints", "");
            write("");
            write(fmt::writeRecord("(A23,9X,A1)", {textCols(130, 1, 23), "H"}));
        }
        write(fmt::writeRecord("(8X,A25)", {std::string(25, '-')}));
        work_.lineCounter += 3;
    }

    // ---------------------------------------------------- row statistics

    RowFields statistics(int i, int s, RowKind kind, float v) {
        RowFields f;
        const float sg = sigma(i);
        const int K = sumKind(kind);
        f.clipped = clippedFlag_[at(i)] != 0;
        const int nB = in_.job.lists.listBLength;
        // An equation row of 0 means the observation took no part in the adjustment. With the skip
        // flag there are none, so every row is listed without number and statistics.
        const int eq = skip_ ? 0 : oc_.equationRowOf[i];
        f.counted = nB > 0 && sg >= 0.0f && eq > 0;
        const float weightDenominator = sg * sg + 1e-12f;
        // Without new points nothing is adjusted, but the squares of the residuals still go into
        // the group sum. The small term in the divisor keeps a sigma of 0 from dividing by zero.
        if (!f.counted && nB == 0 && sg >= 0.0f) addTo(work_.groupS[at(K)], v * v / weightDenominator);
        if (f.counted) countedRow(f, i, s, K, v, eq);
        // The residual and sigma fields.
        if (!preAnalysis_) f.residualSigma.put(1, formatted(work_.formats[6].trimmed(), v));
        // A negative sigma shows a text. From 9999.95 on, one decimal would round to 10000.0,
        // seven characters for a field of six, so another text is shown.
        if (sg < 0.0f) f.residualSigma.put(7, textCols(45, 92, 97));
        else if (sg >= 9999.95f) f.residualSigma.put(7, textCols(45, 73, 78));
        else f.residualSigma.put(7, formatted("(F6.1)", sg));
        return f;
    }

    // The sums are stored as double but added in single precision: 16777216 plus 1 stays 16777216.
    // Adding in double instead would change the printed sums.
    static void addTo(double& sum, float add) { sum = static_cast<double>(static_cast<float>(sum) + add); }

    void countedRow(RowFields& f, int i, int s, int K, float v, int eq) {
        const float sg = sigma(i);
        ++counted_;
        // Numbers continue after the planimetric observations: with 120 of those, the third
        // counted height row is 123. A row marked in fMark shows a text but uses up its number all
        // the same.
        const int n = counted_ + in_.adjustment.results.planObservations;
        if ((obs_.fMark[at(i)] & 1) != 0) {
            f.number.put(1, textCols(45, 111, 115));
        } else {
            f.number.put(1, formatted(n < 10000 ? "(I4)" : "(I5)", n));
        }
        // The lower limit keeps the root above 0, since the residual and the detectable error are
        // divided by it.
        const float q = std::max(1e-15f, oc_.rowCofactor[at(eq)]);
        const float sv = std::sqrt(q);
        const float weightDenominator = sg * sg + 1e-12f;
        // The redundancy number is the residual's cofactor over the squared sigma: a cofactor of 1
        // with sigma 2 gives 0.25, printed as 25 percent in column 53.
        const float r = q / weightDenominator;
        float rRob = 0.0f;
        if (!robust_) {
            if (r < kControlledRedundancy) {
                f.uncontrolled = true;
                f.putStats(59, textCols(45, 82, 87));
                f.putStats(66, textCols(45, 31, 39));
            } else {
                // Smallest error the test can find: sigma 2, a Delta0Height of 4 and a root of 1
                // give 16. Beyond 1000 sigma a text replaces the figure; otherwise 0.5 is added so
                // that the truncation rounds.
                const float x = sg * sg * cp_.Delta0Height / sv;
                if (x > 1000.0f * sg) f.putStats(59, textCols(45, 73, 77));
                else f.putStats(59, rangedInteger("(I5)", std::min(x, 1e8f) + 0.5f, 5));
            }
        } else {
            // Robust mode forms a second redundancy number from the working sigma and prints it
            // here in percent, cut off: 0.456 shows as 45. The row counts as uncontrolled if
            // either of the two is too small.
            const float sw = oc_.sigmaWork[at(i)];
            rRob = std::max(1e-15f, oc_.qvvCopy[at(eq)]) / (sw * sw + 1e-12f);
            f.putStats(59, rangedInteger("(I3)", rRob * 100.0f, 3));
            if (r < kControlledRedundancy || rRob < kControlledRedundancy) {
                f.uncontrolled = true;
                f.putStats(66, textCols(45, 31, 39));
            }
        }
        float g = 0.0f;
        if (f.uncontrolled) {
            // An uncontrolled row counts as over the limit with the value 1e32. The comparison is
            // strict, so the first such row keeps its number as the largest.
            if (!preAnalysis_ && cp_.WLimitHeight < kUncontrolledWi) {
                ++aboveThreshold_;
                if (kUncontrolledWi > largestWi_) {
                    largestWi_ = kUncontrolledWi;
                    largestWiNumber_ = n;
                }
            }
        } else if (!preAnalysis_) {
            const float wi = v / sv;
            f.putStats(64, formatted("(F5.1)", wi));
            // Estimates the error behind the residual: 3 mm at a redundancy of 0.25 gives -12.
            // Sizes above 1e10 are cut to that value, which fills the field with asterisks anyway.
            g = -v / (robust_ ? rRob : r);
            if (std::fabs(g) > 1e10f) g = 1e10f;
            const float absWi = std::fabs(wi);
            if (absWi > cp_.WLimitHeight) {
                ++aboveThreshold_;
                // Outside robust mode the estimate is printed for rows over the limit. In robust
                // mode it is printed further down, for clipped rows.
                if (!robust_) f.putStats(69, rangedInteger("(I6)", g, 6));
                if (absWi < kUncontrolledWi) enterTopFive(absWi, n, typeOf(s));
                if (absWi > largestWi_) {
                    largestWi_ = absWi;
                    largestWiNumber_ = n;
                }
                if (absWi > largestControlledWi_ && absWi < kUncontrolledWi) {
                    largestControlledWi_ = absWi;
                    largestControlledNumber_ = n;
                }
            }
        }
        // Sums.
        const float square = v * v / weightDenominator;
        if (!robust_) {
            addTo(work_.groupS[at(K)], square);
        } else {
            // The clipping bound for this row, in units of its standardised residual; a well
            // controlled row gets a wider bound.
            const float ki = std::sqrt(r) * cp_.RobustConstHeight;
            float Phi = 0.0f;
            int status = 0;
            NORMCDF(ki, Phi, status);
            const float phi = 0.3989422804f * std::exp(-ki * ki / 2.0f);
            // Expected square of a standard normal value held within -ki and ki. It runs from 0 at
            // ki = 0 up to 1 for large ki; at ki = 1, with Phi 0.8413 and phi 0.2420, it is 0.516.
            const float E = ki * ki + (1.0f - ki * ki) * (2.0f * Phi - 1.0f) - 2.0f * ki * phi;
            addTo(work_.groupE[at(K)], E);
            // A clipped row gives its redundancy to a sum of its own and keeps its square out of
            // groupS, so a gross error does not inflate the sum of squares.
            if (f.clipped) addTo(work_.groupA[at(K)], r);
            else addTo(work_.groupS[at(K)], square);
        }
        addTo(work_.groupR[at(K)], r);
        f.putStats(53, formatted("(F5.0)", 100.0f * r));
        if (robust_ && f.clipped) {
            if (!f.uncontrolled && !preAnalysis_) f.putStats(69, rangedInteger("(I6)", g, 6));
            // Column 63 is the one that differenceRow() and heightRow() split off as the robust
            // tag.
            f.putStats(63, "R");
        }
    }

    // Keeps slots 1 to 5 in falling order. The new value goes before the first smaller one, and
    // the rest move down from the back so that none is overwritten; the fifth drops out. An equal
    // value goes behind the one already there.
    void enterTopFive(float absWi, int n, const Text<2>& type) {
        std::array<HeightTopEntry, 6>& top = work_.topFive;
        for (int p = 1; p <= 5; ++p) {
            if (absWi > top[at(p)].absWi) {
                for (int q = 5; q > p; --q) top[at(q)] = top[at(q - 1)];
                top[at(p)] = HeightTopEntry{absWi, n, type};
                return;
            }
        }
    }

    const AltimetricListingInputs& in_;
    const ControlParameters& cp_;
    const ListingTextTable& texts_;
    PointTable& pts_;
    const StationTable& st_;
    const ObservationTable& obs_;
    AltimetricColumns& cols_;
    AltimetricWorkArea& work_;
    ObservationAdjustmentColumns& oc_;
    const int L_;
    const bool robust_;
    const bool preAnalysis_;
    const bool skip_;

    HeightPositions positions_;
    // By row number, with slot 0 unused: 1 for the clipped rows.
    std::vector<unsigned char> clippedFlag_;
    // Directed point pairs of all rows, filled only in reciprocal mode 1.
    std::unordered_set<std::int64_t> pairs_;
    // First point of the last station heading; 0 makes the next difference row write one.
    int lastStation_ = 0;
    // The station set of the last session heading, and the session whose
    // XML station is open (0 when another station, or none, is open).
    int lastSession_ = 0;
    int xmlSession_ = 0;
    int previousListedSet_ = 0;  // the station set of the row listed last
    // The transParam texts of the last session heading: value, mean error
    // and number of the shift, the two tilts and the scale, and the
    // session identifier.
    std::array<std::string, 13> sessionXml_;
    // Counted rows so far, the basis of the running number.
    int counted_ = 0;
    int aboveThreshold_ = 0;
    // May be the 1e32 of an uncontrolled row, unlike the controlled maximum below.
    float largestWi_ = 0.0f;
    int largestWiNumber_ = 0;
    float largestControlledWi_ = 0.0f;
    int largestControlledNumber_ = 0;
};

}  // namespace

// Each call builds a fresh object, so headings, counts and largest values start anew; what lasts
// is what the run wrote to the tables behind the inputs.
void WRABRAL(const AltimetricListingInputs& inputs) { HeightListing(inputs).run(); }

}  // namespace zelo
