/*
 * Writes the closing part of the listing and the matching XML elements: test quotients and
 * probability, run figures, observation groups, epochs, variable points and tolerance statistics.
 * One RunSummary object works in a fixed sequence: quotients() turns a copy of the adjustment's
 * group sums into quotients and fills one PartFigures for positions and one for heights, and the
 * steps after it print from these. The steps share count_, the lines used on the current page,
 * from which the epoch and point lists decide on a page break. Many lines start as a row of the
 * listing texts into which values are put at fixed columns, so column numbers and format widths
 * must change together.
 */
#include "listing/run_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "common/sysserv.h"
#include "geodesy/distributions.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "input/reader_characters.h"
#include "listing/listing_lines.h"
#include "listing/tolerance_tables.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_coordinates.h"
#include "xmlout/xml_summary.h"

namespace zelo {

namespace {

// Listing-text lines of the summary and the sections after it.
constexpr int kNotComputed = 45;
constexpr int kSummaryTitle = 83;
constexpr int kSummaryRule = 84;
constexpr int kQuotientRow = 85;
constexpr int kFinalControlRow = 86;
constexpr int kProbabilityRow = 87;
constexpr int kObservationsRow = 88;
constexpr int kUnknownsRow = 89;
constexpr int kRedundancyRow = 90;
constexpr int kDecimalsRow = 91;
constexpr int kMeanErrorRow = 92;
constexpr int kIterationsRow = 93;
constexpr int kStopLimitRow = 94;
constexpr int kTimeRow = 95;
constexpr int kRoundingRow = 96;
constexpr int kStationsRow = 97;
constexpr int kLinesRow = 98;
constexpr int kLastCorrectionRow = 115;
constexpr int kRobustRow = 164;
constexpr int kGroupsTitle = 135;
constexpr int kDistanceHeading1 = 99;
constexpr int kDistanceHeading2 = 100;
constexpr int kDistanceHeading3 = 101;
constexpr int kAzimuthHeading1 = 102;
constexpr int kAzimuthHeading2 = 174;
constexpr int kDirectionLead = 103;
constexpr int kHeightDifferenceLead = 104;
constexpr int kCoordinateLead = 132;
constexpr int kHeightLead = 139;
constexpr int kEpochTexts = 220;
constexpr int kEliminatedEpoch = 221;
constexpr int kPlanPointsTitle = 105;
constexpr int kAltiPointsTitle = 106;
constexpr int kPlanPointsMore = 107;
constexpr int kAltiPointsMore = 108;
constexpr int kStatisticsTitle = 175;
constexpr int kStatisticsRule = 176;
constexpr int kPlanCounts = 177;
constexpr int kAltiCounts = 178;
constexpr int kLargestTitle = 179;
constexpr int kLargestRule = 180;
constexpr int kPlanLargest1 = 181;
constexpr int kAltiLargest1 = 182;
constexpr int kPlanLargest2 = 183;
constexpr int kAltiLargest2 = 184;

// Sums at or below this count as zero, so that no quotient is formed by dividing by almost
// nothing.
constexpr float kTiny = 1e-5f;
// It multiplies the square of the centring, so it is itself a squared factor: 10 mm add 100 *
// 0.40529 = 40.5 to the variance, which alone is about 6.4 cc.
constexpr float kCentringAngleFactor = 0.40529f;  // centring (mm) to cc at the mean sight length
// From here on F7.1 would round to 100000.0, which needs eight columns, so correctionText() prints
// a text instead.
constexpr float kLargestCorrection = 99999.95f;
constexpr float kMeanErrorLimit = 1.0e6f;
// Seven keys of 2 + 14 columns make 112, the width of the rule that keyHeading() draws.
constexpr int keysPerLine = 7;

// Only the lowest bit counts: 1 and 3 are on, 0 and 2 are off.
bool on(int flag) { return (flag & 1) != 0; }

// True when every column has a row n.
template <typename... Columns>
bool holds(int n, const Columns&... columns) {
    // A negative n becomes a huge unsigned number in the cast and fails the test, so a true result
    // means n can index each of the columns.
    return ((static_cast<std::size_t>(n) < columns.size()) && ...);
}

using lines::edited;

// A name for the listing and the XML: control bytes as blanks.
std::string printable(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // The unsigned value keeps bytes from 128 up out of the control range; as a signed char
        // they would be negative and be blanked.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    return out;
}

std::string trimmedText(std::string_view s) { return std::string(lines::trimmed(s)); }

// The quotient of one kind or group: S becomes the quotient and, robust,
// E becomes E/n.
void quotient(ObservationSums& s, int n, bool robust, float k) {
    // Without robust estimation the quotient is sqrt(S/R): S 18 and R 8 give 1.5. When R is
    // practically zero S stays the raw sum, which finalColumns() does not print because it tests R
    // again.
    if (!robust) {
        if (s.R > kTiny) s.S = std::sqrt(s.S / s.R);
        return;
    }
    // E has to become the mean first, since the next line uses it as such. With k 2, A 1, S 8, E
    // 3, n 4 and R 4 the mean is 0.75 and the quotient sqrt((4 + 8) / 3) = 2.
    if (n >= 1) s.E /= static_cast<float>(n);
    if (s.E * s.R > kTiny) s.S = std::sqrt((k * k * s.A + s.S) / (s.E * s.R));
}

// The closing figures of one part (positions or heights).
struct PartFigures {
    bool robust = false;
    float k = 0.0f;
    float total = 0.0f;  // T: the sum of S, then the final-control quotient
    // This sum and the next one matter only for a robust part; groupQuotients() adds to them only
    // then.
    float sumE = 0.0f;
    float sumA = 0.0f;
    int observations = 0;
    int unknowns = 0;
    int redundancy = 0;
    int variablePoints = 0;
    // Says whether m0 may be used. partTest() also wants a positive redundancy and at least one
    // variable point before it prints the value.
    bool m0Available = false;
    float m0 = 0.0f;
    float omega = 0.0f;
    // Texts of rows 6 to 8 (listing) and of their XML values.
    std::string quotientText, finalText, probabilityText;
    // The XML texts are kept apart because they say "indet" or "not calc." where the listing takes
    // a phrase from its text table.
    std::string quotientXml, finalXml, probabilityXml;
    bool greater = false;      // ">": Omega at or above r, the upper tail
    bool significant = false;  // "**": P below the significance level
    float decimals = 0.0f;
    bool meanErrorAvailable = false;
    float meanError = 0.0f;
};

// One object serves one run. It keeps references to the inputs and the classification, so both
// must outlive it, and partTest() sets the marks of a part without ever clearing them.
class RunSummary {
public:
    RunSummary(const FinalResultsInputs& in, const ToleranceClassification& classes, int pageAtStart)
        : in_(in),
          classes_(classes),
          pageAtStart_(pageAtStart),
          cp_(controlParameters()),
          rs_(runState()),
          pc_(parameterCounts()),
          groups_(in.job.accuracyGroups),
          r_(in.adjustment.results),
          listing_(unitNumbers().listing),
          maxGroups_(groups_.capacity()) {}

    void run() {
        // Has to come first: the page and the group lines read the quotients and the group numbers
        // it leaves behind.
        quotients();
        page();
        observationGroups();
        epochs();
        // Called only now so that the observation groups and the epochs are written between
        // XMLPG1O() in page() and this call.
        XMLPG1C();
        variablePoints();
        // page() set the page number to 0 for the summary; the statistics continue from the number
        // the caller passed in.
        rs_.pageNumber = pageAtStart_;
        statistics();
    }

private:
    // ---- quotients (run summary, steps 1 to 4) ------------------------

    int groupCount(const std::vector<int>& counts, int g) const {
        // A group beyond the end of the count table has no observations, so callers can run up to
        // maxGroups_ without checking the length.
        return static_cast<std::size_t>(g) < counts.size() ? counts[static_cast<std::size_t>(g)] : 0;
    }

    // The groups of one kind with observations: their quotients, their
    // share of the total; returns the number of such groups.
    int groupQuotients(std::vector<ObservationSums>& sums, const std::vector<int>& counts, PartFigures& part) {
        int groups = 0;
        // Groups are numbered from 1; entry 0 of the tables is not used.
        for (int g = 1; g <= maxGroups_; ++g) {
            const int n = groupCount(counts, g);
            if (n <= 0) continue;
            ObservationSums& s = sums[static_cast<std::size_t>(g)];
            // The raw sums must be added to the part before quotient() overwrites S and E with the
            // quotient and the mean.
            part.total += s.S;
            if (part.robust) {
                part.sumE += s.E;
                part.sumA += s.A;
            }
            quotient(s, n, part.robust, part.k);
            ++groups;
        }
        return groups;
    }

    void quotients() {
        // A copy, because quotient() changes the sums in place and the adjustment's own table must
        // keep its values.
        sums_ = r_.groupSums;
        // One entry more than there are groups, as they count from 1. With this size
        // groupQuotients() can index any group that has observations.
        const auto n = static_cast<std::size_t>(std::max(maxGroups_, 0)) + 1;
        for (auto* column : {&sums_.distance, &sums_.direction, &sums_.azimuth}) column->resize(n);

        plan_.robust = on(cp_.RobustPlanOn);
        plan_.k = cp_.RobustConstPlan;
        // Totals are taken over the kinds without groups before the quotient() calls below replace
        // their S and E. The distance, direction and azimuth groups add their shares later in
        // groupQuotients().
        plan_.total = sums_.coordinates.S + sums_.coordinateDifferences.S + sums_.gpsCoordinates.S;
        plan_.sumE = sums_.coordinates.E + sums_.coordinateDifferences.E + sums_.gpsCoordinates.E;
        plan_.sumA = sums_.coordinates.A + sums_.coordinateDifferences.A + sums_.gpsCoordinates.A;
        quotient(sums_.coordinates, pc_.coordinateObsCount, plan_.robust, plan_.k);
        quotient(sums_.coordinateDifferences, pc_.coordDiffObsCount, plan_.robust, plan_.k);
        quotient(sums_.gpsCoordinates, pc_.gpsCoordObsCount, plan_.robust, plan_.k);
        // These three start as observation counts and end as numbers of groups: 120 distances in
        // two groups leave 2. Without observations they stay 0, which is what observationGroups()
        // tests.
        distanceGroups_ = pc_.distanceObsCount;
        directionGroups_ = pc_.directionObsCount;
        azimuthGroups_ = pc_.azimuthObsCount;
        if (distanceGroups_ >= 1) distanceGroups_ = groupQuotients(sums_.distance, groups_.DistanceCount, plan_);
        if (directionGroups_ >= 1) directionGroups_ = groupQuotients(sums_.direction, groups_.DirectionCount, plan_);
        if (azimuthGroups_ >= 1) azimuthGroups_ = groupQuotients(sums_.azimuth, groups_.AzimuthCount, plan_);

        alti_.robust = on(cp_.RobustHeightOn);
        alti_.k = cp_.RobustConstHeight;
        // The height part takes its total ready-made from the adjustment, while E and A are summed
        // here from the three kinds of height observation.
        alti_.total = sums_.heightTotal;
        alti_.sumE = sums_.heightDifferences.E + sums_.heightObservations.E + sums_.gpsHeights.E;
        alti_.sumA = sums_.heightDifferences.A + sums_.heightObservations.A + sums_.gpsHeights.A;
        quotient(sums_.heightDifferences, sums_.heightDifferenceCount, alti_.robust, alti_.k);
        quotient(sums_.heightObservations, sums_.heightObservationCount, alti_.robust, alti_.k);
        quotient(sums_.gpsHeights, sums_.gpsHeightCount, alti_.robust, alti_.k);

        plan_.observations = pc_.directionObsCount + pc_.distanceObsCount + pc_.azimuthObsCount +
                             pc_.coordinateObsCount + pc_.coordDiffObsCount + pc_.gpsCoordObsCount;
        plan_.unknowns = r_.planUnknowns;
        plan_.variablePoints = in_.job.lists.recordedListALength;
        plan_.m0 = r_.m0Plan;
        plan_.m0Available = r_.m0PlanValid;
        plan_.omega = r_.omegaPlan;
        alti_.observations = r_.altiObservations;
        alti_.unknowns = r_.altiUnknowns;
        alti_.variablePoints = in_.job.lists.recordedListBLength;
        alti_.m0 = r_.m0Alti;
        alti_.m0Available = r_.m0AltiValid;
        alti_.omega = r_.omegaAlti;
        for (PartFigures* p : {&plan_, &alti_}) {
            // partTest() reads the redundancy, the counts, m0 and omega, so these must all be set
            // before it is called.
            p->redundancy = p->observations - p->unknowns;
            partTest(*p);
        }
        // Only the condition estimates go in, so the decimals do not depend on the tests above.
        plan_.decimals = decimals(r_.conditionEstimate);
        alti_.decimals = decimals(r_.conditionEstimateAlti);
        maximalMeanError(plan_, r_.m0PlanValid, r_.m0Plan * r_.maxEllipseA);
        maximalMeanError(alti_, r_.m0AltiValid, r_.m0Alti * sums_.largestHeightPrecision);
    }

    // One decimal is lost for each power of ten in the condition: 1000 leaves 6.6 - 3 = 3.6.
    // Conditions below 1 count as 1, and the result never falls below 0.
    static float decimals(float condition) { return std::max(0.0f, 6.6f - std::log10(std::max(1.0f, condition))); }

    static void maximalMeanError(PartFigures& p, bool valid, float value) {
        p.meanError = value;
        // A NaN fails the comparison and so counts as not available. The value is stored
        // regardless, so readers must look at the flag first.
        p.meanErrorAvailable = valid && value < kMeanErrorLimit;
    }

    // Quotients and test probability of one part.
    void partTest(PartFigures& p) const {
        const std::string notAvailable(lines::text(kNotComputed, 50, 57));
        // These defaults stand for whatever the returns below leave undone, so an early return
        // never leaves a text empty.
        p.quotientText = p.finalText = p.probabilityText = notAvailable;
        p.quotientXml = p.finalXml = p.probabilityXml = "indet";
        // With no redundancy there is nothing to test, and the division below would be by zero or
        // under a negative root.
        if (p.redundancy < 1) return;
        if (p.m0Available && p.variablePoints >= 1) {
            p.quotientText = p.quotientXml = edited("(F8.2)", p.m0);
        }
        if (!p.robust) {
            // Until here total is a sum of S; now it becomes the final-control quotient. A sum of
            // 50 with redundancy 200 gives sqrt(0.25) = 0.5.
            p.total = std::sqrt(p.total / static_cast<float>(p.redundancy));
        } else {
            // The redundancy is weighted with the mean E of all observations. Redundancy 40, sum
            // of E 90 and 100 observations give d = 36; with k 2, sum of A 5 and a total of 61 the
            // quotient is sqrt(81 / 36) = 1.5. If d is practically zero, total stays as it was.
            const float d = static_cast<float>(p.redundancy) * p.sumE / static_cast<float>(std::max(p.observations, 1));
            if (d > kTiny) p.total = std::sqrt((p.k * p.k * p.sumA + p.total) / d);
        }
        p.finalText = p.finalXml = edited("(F8.2)", p.total);
        // The chi-square test is not run for a robust part, so a fixed phrase replaces the
        // probability in both outputs.
        if (p.robust) {
            p.probabilityText = std::string(lines::text(kRobustRow, 63, 70)) + std::string(lines::text(kRobustRow, 71, 71));
            p.probabilityXml = "not calc.";
            return;
        }
        if (p.variablePoints < 1) return;
        float probability = 0.0f;
        int status = 0;
        CHISQDIST(p.omega, p.redundancy, probability, status);
        float P = 100.0f * probability;
        // At or above the redundancy the other tail is reported: a distribution value of 0.97
        // becomes P = 3.0 with the mark ">".
        if (p.omega >= static_cast<float>(p.redundancy)) {
            P = 100.0f - P;
            p.greater = true;
        }
        // Both sides are percentages and the test is strict: with a limit of 5, P = 3.0 gets the
        // mark and P = 5.0 does not.
        if (cp_.LimitValue18 > static_cast<double>(P)) p.significant = true;
        // Rounding in 100 - P can end just below zero; clamping keeps a minus sign out of the
        // printed value.
        if (P < 0.0f) P = 0.0f;
        p.probabilityText = edited("(F7.1,'%')", P);
        p.probabilityXml = edited("(F7.1)", P);
    }

    // ---- the page --------------------------------------------------------

    void write(std::string_view line) { lines::writeTrimmed(listing_, line); }

    // Returns a copy that can be patched, as the text table itself must stay as it is.
    std::string row(int n) const { return std::string(lines::text(n)); }

    // The file names: the run file's, the inputs' as the run named them,
    // the outputs' as their units were opened.
    void fileNames() {
        const UnitNumbers& u = unitNumbers();
        const RunFileNames& names = runFileNames();
        const PointTable& p = in_.job.points;
        auto named = [](std::string_view s) { return printable(trimmedText(s)); };
        // The position in files_ carries the meaning: page() passes these indices to summaryLine()
        // and lists the entries in the XML values, so a new order has to be followed there too.
        files_[0] = printable(units::path(u.runFile));
        // The coordinate file is named only when KooOffset lies inside the point table; otherwise
        // the entry stays empty and its place in the listing row shows no name.
        if (p.KooOffset > 0 && p.KooOffset < p.count()) files_[1] = named(in_.coordinateFile.view());
        if (!in_.measurementFile.blank()) files_[2] = named(in_.measurementFile.view());
        files_[3] = printable(units::path(u.listing));
        files_[4] = printable(units::path(u.result));
        files_[5] = printable(units::path(u.graphics));
        files_[6] = printable(units::path(u.matrix));
        (void)names;
        // The XML takes up to 64 characters of a name, whereas putName() shows only the first 42
        // in the listing.
        for (std::string& s : files_)
            if (s.size() > 64) s.resize(64);
    }

    // Holds only a view, so the string behind it must live until summaryLine() returns.
    struct Field {
        int column;
        std::string_view text;
    };
    // Summary row `text` with the fields and, when shown, file name `file`
    // at columns 70-111.
    void summaryLine(int text, std::initializer_list<Field> fields, int file = -1, bool shown = false) {
        std::string l = row(text);
        // Fields are put in the order given, so where two overlap the later one wins.
        for (const Field& field : fields) lines::put(l, field.column, field.text);
        if (file >= 0) putName(l, file, shown);
        write(l);
    }

    void putName(std::string& line, int index, bool shown) const {
        if (!shown) return;
        lines::put(line, 70, std::string_view(files_[static_cast<std::size_t>(index)]).substr(0, 42));
    }

    void page() {
        fileNames();
        std::string user;
        GETUSER(user);
        user = printable(user);
        // Filled or cut to 32 columns for the XML value; the listing shows the first 20 in the
        // stop-limit row.
        user.resize(32, ' ');

        // The summary counts its pages on its own; run() puts the caller's number back before the
        // statistics.
        rs_.pageNumber = 0;
        NEWPAGE();
        const JobTitle& t = in_.job.title;
        // The job title is two lines, words 1 to 10 and 11 to 20. In each line nine words give
        // eight characters and the tenth gives six, 78 in all.
        for (std::size_t base : {std::size_t{1}, std::size_t{11}}) {
            units::writeRecord(listing_, fmt::writeRecord("(2X,9A8,A6)",
                                                          {t.words[base], t.words[base + 1], t.words[base + 2],
                                                           t.words[base + 3], t.words[base + 4], t.words[base + 5],
                                                           t.words[base + 6], t.words[base + 7], t.words[base + 8],
                                                           t.words[base + 9].sub(1, 6)}));
        }
        units::writeRecord(listing_, " ");
        write(lines::text(kSummaryTitle));
        write(lines::text(kSummaryRule));

        const std::string notAvailable(lines::text(kNotComputed, 50, 56));
        summaryLine(kQuotientRow, {{26, plan_.quotientText}, {36, alti_.quotientText}});
        summaryLine(kFinalControlRow, {{26, plan_.finalText}, {36, alti_.finalText}}, 0, true);
        // The marks first, then the values.
        summaryLine(kProbabilityRow,
                    {{19, plan_.greater ? ">" : ""}, {21, alti_.greater ? ">" : ""},
                     {34, plan_.significant ? "**" : ""}, {44, alti_.significant ? "**" : ""},
                     {26, plan_.probabilityText}, {36, alti_.probabilityText}},
                    1, true);

        // Two values share one text, 7 columns for positions and 10 for heights. The same split is
        // used to cut them apart again for the XML, so the first width must stay 7 in all four
        // formats.
        const std::string observations = fmt::writeRecord("(I7,I10)", {plan_.observations, alti_.observations});
        const std::string unknowns = fmt::writeRecord("(I7,I10)", {plan_.unknowns, alti_.unknowns});
        const std::string redundancy = fmt::writeRecord("(I7,I10)", {plan_.redundancy, alti_.redundancy});
        const std::string decimals = fmt::writeRecord("(F7.1,F10.1)", {plan_.decimals, alti_.decimals});
        summaryLine(kObservationsRow, {{25, observations}}, 2, true);
        summaryLine(kUnknownsRow, {{25, unknowns}});
        summaryLine(kRedundancyRow, {{25, redundancy}}, 3, true);
        // The listing names the result, graphics and matrix files only when their switches are on;
        // the XML values below take the three names either way.
        summaryLine(kDecimalsRow, {{26, decimals}}, 4, cp_.ResultFileSwitch > 0);

        const std::string meanPlan = plan_.meanErrorAvailable ? edited("(F7.1)", plan_.meanError) : "indet";
        const std::string meanAlti = alti_.meanErrorAvailable ? edited("(F7.1)", alti_.meanError) : "indet";
        summaryLine(kMeanErrorRow,
                    {{24, plan_.meanErrorAvailable ? meanPlan : notAvailable},
                     {34, alti_.meanErrorAvailable ? meanAlti : notAvailable}},
                    5, cp_.GraphicsSwitch > 0);

        const std::string passesPlan = edited("(I2)", r_.passesPlan), limitPlan = edited("(I2)", cp_.IterLimitPlan);
        const std::string passesAlti = edited("(I2)", r_.passesAlti), limitAlti = edited("(I2)", cp_.IterLimitHeight);
        summaryLine(kIterationsRow, {{27, passesPlan}, {31, limitPlan}, {37, passesAlti}, {41, limitAlti}}, 6,
                    cp_.MatrixDumpSwitch > 0);
        summaryLine(kLastCorrectionRow, {{24, correctionText(r_.maxCoordCorr)}, {34, correctionText(r_.maxHeightCorr)}});

        // The stop limits are stored in tenths of the printed unit: 5 prints as 0.5.
        const std::string stopPlan = edited("(F7.1)", static_cast<float>(cp_.StopLimitPlan) * 0.1f);
        const std::string stopAlti = edited("(F7.1)", static_cast<float>(cp_.StopLimitHeight) * 0.1f);
        summaryLine(kStopLimitRow, {{24, stopPlan}, {34, stopAlti}, {70, std::string_view(user).substr(0, 20)}});

        const std::string robustPlan = plan_.robust ? edited("(F8.2)", plan_.k) : "not robust";
        const std::string robustAlti = alti_.robust ? edited("(F8.2)", alti_.k) : "not robust";
        const std::string notRobust(lines::text(kRobustRow, 50, 57));
        // Only columns 1 to 49 of this text row belong to the line. The columns behind them hold
        // the replacement texts used here and in partTest(), so the whole row must not be copied.
        std::string l = lines::blank(133);
        lines::put(l, 1, lines::text(kRobustRow, 1, 49));
        lines::put(l, 26, plan_.robust ? robustPlan : notRobust);
        lines::put(l, 36, alti_.robust ? robustAlti : notRobust);
        write(l);

        const std::string time = edited("(F7.1)", in_.elapsedSeconds);
        const std::string rounding = edited("(I9)", cp_.RoundingDigits);
        const std::string stations = edited("(I9)", in_.job.stations.count());
        const std::string observationLines = edited("(I9)", in_.job.observations.linesRead);
        summaryLine(kTimeRow, {{26, time}});
        summaryLine(kRoundingRow, {{24, rounding}});
        summaryLine(kStationsRow, {{24, stations}});
        summaryLine(kLinesRow, {{24, observationLines}});
        units::writeRecord(listing_, " ");

        XMLPG1O();
        const std::string maxCorrPlan = edited("(F7.1)", r_.maxCoordCorr), maxCorrAlti = edited("(F7.1)", r_.maxHeightCorr);
        // The plan and alti halves of the two-value texts.
        const std::string_view obs(observations), unk(unknowns), red(redundancy), dec(decimals);
        // XMLPG1() tells the values apart only by position, so an entry cannot be moved or dropped
        // on its own. The array holds views, and the strings above have to live until the call is
        // done.
        const std::array<std::string_view, kPage1ValueCount> values{
            plan_.quotientXml, alti_.quotientXml, plan_.finalXml, alti_.finalXml, plan_.probabilityXml,
            alti_.probabilityXml, files_[0], files_[1], files_[2], files_[3], files_[4], files_[5],
            user, files_[6], obs.substr(0, 7), obs.substr(7), unk.substr(0, 7),
            unk.substr(7), red.substr(0, 7), red.substr(7), dec.substr(0, 7),
            dec.substr(7), meanPlan, meanAlti, passesPlan, limitPlan, passesAlti, limitAlti, maxCorrPlan,
            maxCorrAlti, stopPlan, stopAlti, robustPlan, robustAlti, time, rounding, stations, observationLines};
        XMLPG1(values);
        write(lines::text(kGroupsTitle));
    }

    static std::string correctionText(float value) {
        if (value >= kLargestCorrection) return std::string(lines::text(kNotComputed, 73, 79));
        return edited("(F7.1)", value);
    }

    // ---- observation groups ---------------------------------------------

    // Columns 70-87 of a group line and the XML meFinal and quotient.
    void finalColumns(std::string& line, float sigma, const ObservationSums& s, std::string_view unit,
                      std::string& meFinal, std::string& quotientText) const {
        // Without redundancy in the group neither figure exists. The text fills the same 18
        // columns, 70 to 87, as the 7 + 3 + 7 + 1 columns of the values below.
        if (s.R <= kTiny) {
            lines::put(line, 70, lines::text(kNotComputed, 30, 47));
            meFinal = quotientText = "indet";
            return;
        }
        // The final mean error is the a priori value times the quotient: 10.0 with a quotient of
        // 1.20 gives 12.0.
        lines::put(line, 70, fmt::writeRecord("(F7.1,A3,F7.2,' ')", {sigma * s.S, unit, s.S}));
        meFinal = edited("(F7.1)", sigma * s.S);
        quotientText = edited("(F7.2)", s.S);
    }

    void groupLine(std::string_view line) {
        // Group lines must go through here, since the epoch and point lists rely on count_ to know
        // how full the page is.
        write(line);
        ++count_;
    }

    void observationGroups() {
        XMLOGRO();
        // The page so far: the header, the 22 rows and the groups title,
        // and the three distance headings when there are distance groups.
        count_ = distanceGroups_ >= 1 ? 29 : 26;
        const SystematicParameters& sp = in_.job.parameters;
        const float centring = cp_.CenteringDefault;
        std::string meFinal, quotientText;

        if (distanceGroups_ >= 1) {
            for (int n : {kDistanceHeading1, kDistanceHeading2, kDistanceHeading3}) write(lines::text(n));
            for (int g = 1; g <= maxGroups_; ++g) {
                const auto r = static_cast<std::size_t>(g);
                const int count = groupCount(groups_.DistanceCount, g);
                if (count <= 0) continue;
                const ObservationSums& s = sums_.distance[r];
                const float a = groups_.DistB[r] + groups_.DistA[r] + groups_.DistC[r];
                // The three distance terms are added first and then combined with the centring as
                // squares: a sum of 4 and a centring of 3 give 5.0 mm.
                const float sigma = std::sqrt(a * a + centring * centring);
                const std::string group = groupDesignation(g, 3);
                std::string line = lines::blank(133);
                // Group, count, sigma and unit fill columns 52 to 69 and the redundancy sum 88 to
                // 95. The gap of 18 between them is what finalColumns() fills.
                lines::put(line, 1, fmt::writeRecord("(51X,A3,I5,F7.1,' MM',18X,F8.3)", {group, count, sigma, s.R}));
                finalColumns(line, sigma, s, " MM", meFinal, quotientText);
                std::optional<GroupParameter> scale, addition;
                std::string scaleNr, scaleCorr, scaleMe, addNr, addCorr, addMe;
                const int sn = groups_.DistScaleId[r];
                // A scale number that is missing from one of the parameter columns is passed over:
                // the line shows no scale and the XML call gets none.
                if (sn > 0 && holds(sn, sp.scaleValue, sp.scaleGiven, sp.scaleMeanError)) {
                    const auto s2 = static_cast<std::size_t>(sn);
                    scaleNr = groupDesignation(sn, 3);
                    scaleCorr = edited("(F10.2)", sp.scaleValue[s2]);
                    // The number with 3 columns and the value with 10 fill 3 to 15, so the mean
                    // error follows at 16. The addition constant repeats this pattern from column
                    // 30, with its mean error at 43.
                    lines::put(line, 3, scaleNr + scaleCorr);
                    scaleMe = parameterMeanError(line, 16, sp.scaleGiven[s2] < ScaleToEstimate, sp.scaleMeanError[s2]);
                    scale = GroupParameter{scaleNr, scaleCorr, scaleMe};
                }
                const int tn = groups_.DistAddId[r];
                if (tn > 0 && holds(tn, sp.addConstValue, sp.addConstGiven, sp.addConstMeanError)) {
                    const auto t2 = static_cast<std::size_t>(tn);
                    addNr = groupDesignation(tn, 3);
                    addCorr = edited("(F10.2)", sp.addConstValue[t2]);
                    lines::put(line, 30, addNr + addCorr);
                    addMe = parameterMeanError(line, 43, std::abs(sp.addConstGiven[t2]) >= AddConstToEstimate,
                                               sp.addConstMeanError[t2]);
                    addition = GroupParameter{addNr, addCorr, addMe};
                }
                groupLine(line);
                XMLOGRP("distance", edited("(I5)", count), edited("(F7.1)", sigma), meFinal, quotientText, edited("(F8.3)", s.R),
                        group, scale, addition);
            }
        }

        // This loop needs no test of directionGroups_, because a group without directions is
        // skipped and there is no heading to suppress.
        for (int g = 1; g <= maxGroups_; ++g) {
            const auto r = static_cast<std::size_t>(g);
            const int count = groupCount(groups_.DirectionCount, g);
            if (count <= 0) continue;
            const ObservationSums& s = sums_.direction[r];
            const float d = groups_.SigmaDirection[r];
            // The centring enters as an angle: 10 cc for the direction and 10 mm of centring give
            // sqrt(100 + 40.5), about 11.9 cc.
            const float sigma = std::sqrt(d * d + centring * centring * kCentringAngleFactor);
            const std::string group = groupDesignation(g, 3);
            std::string line = row(kDirectionLead);
            lines::put(line, 52, fmt::writeRecord("(A3,I5,F7.1,' CC',18X,F8.3)", {group, count, sigma, s.R}));
            finalColumns(line, sigma, s, " CC", meFinal, quotientText);
            groupLine(line);
            XMLOGRP("direction", edited("(I5)", count), edited("(F7.1)", sigma), meFinal, quotientText,
                    edited("(F8.3)", s.R), group);
        }

        if (azimuthGroups_ >= 1) {
            write(lines::text(kAzimuthHeading1));
            write(lines::text(kAzimuthHeading2));
            // The two headings are written directly, not through groupLine(), so they are counted
            // here.
            count_ += 2;
            for (int g = 1; g <= maxGroups_; ++g) {
                const auto r = static_cast<std::size_t>(g);
                const int count = groupCount(groups_.AzimuthCount, g);
                if (count <= 0) continue;
                const ObservationSums& s = sums_.azimuth[r];
                const float a = groups_.SigmaAzimuth[r];
                const float sigma = std::sqrt(centring * centring * kCentringAngleFactor + a * a);
                const std::string group = groupDesignation(g, 3);
                std::string line = lines::blank(55) + std::string(lines::text(kAzimuthHeading1, 56, 133));
                lines::put(line, 52, fmt::writeRecord("(A3,I5,F7.1,' CC',18X,F8.3)", {group, count, sigma, s.R}));
                finalColumns(line, sigma, s, " CC", meFinal, quotientText);
                std::optional<GroupParameter> orientation;
                std::string aziNr, aziCorr, aziMe;
                const int o = groups_.AziLink[r];
                if (o >= 1 && holds(o, sp.azOrientValue, sp.azOrientMeanError)) {
                    const auto o2 = static_cast<std::size_t>(o);
                    aziNr = edited("(I3)", o);
                    aziCorr = edited("(F10.2)", sp.azOrientValue[o2] * 0.1);
                    aziMe = edited("(F9.2)", sp.azOrientMeanError[o2]);
                    lines::put(line, 3, aziNr + aziCorr + aziMe);
                    // This must follow the line above, which has already put the mean error into
                    // columns 16 to 24. Without a valid m0 the nine-column text replaces it there
                    // and "indet" replaces it in the XML.
                    if (!r_.m0PlanValid) {
                        lines::put(line, 16, lines::text(kNotComputed, 50, 58));
                        aziMe = "indet";
                    }
                    orientation = GroupParameter{aziNr, aziCorr, aziMe};
                }
                groupLine(line);
                XMLOGRP("azimuth", edited("(I5)", count), edited("(F7.1)", sigma), meFinal, quotientText, edited("(F8.3)", s.R),
                        group, std::nullopt, std::nullopt, orientation);
            }
        }

        coordinateKind(pc_.coordinateObsCount, sums_.coordinates, lines::text(kCoordinateLead, 100, 108),
                       cp_.KoordSigmaPos, "coordObs", false);
        coordinateKind(pc_.coordDiffObsCount, sums_.coordinateDifferences, lines::text(kCoordinateLead, 110, 118),
                       0.0f, "coordDiff", true);
        coordinateKind(pc_.gpsCoordObsCount, sums_.gpsCoordinates, lines::text(kCoordinateLead, 120, 128),
                       cp_.GpsSigmaPos, "coordGPS", false);

        // One blank line separates the heights from the planimetric groups. It is written before
        // the first height kind that has observations, hence the growing conditions on nd and no
        // below.
        const bool planimetric = plan_.observations > 0;
        const int nd = sums_.heightDifferenceCount, no = sums_.heightObservationCount, ng = sums_.gpsHeightCount;
        if (nd > 0) {
            if (planimetric) groupLine(" ");
            std::string line = row(kHeightDifferenceLead);
            const float sigma = cp_.ReciprocalLimit;
            // The count has four columns from 56 here instead of five from 55, so it still ends in
            // column 59 and the fields behind it line up with the other kinds.
            lines::put(line, 56, fmt::writeRecord("(I4,F7.1,' MM',18X,F8.3)", {nd, sigma, sums_.heightDifferences.R}));
            heightKind(line, nd, sigma, sums_.heightDifferences, "heightDiff");
        }
        if (no > 0) {
            if (planimetric && nd <= 0) groupLine(" ");
            heightLine(no, cp_.KoordSigmaHeight, sums_.heightObservations, lines::text(kCoordinateLead, 100, 108),
                       "heightObs");
        }
        if (ng > 0) {
            if (planimetric && nd <= 0 && no <= 0) groupLine(" ");
            heightLine(ng, cp_.GpsSigmaHeight, sums_.gpsHeights, lines::text(kCoordinateLead, 118, 126), "heightGps");
        }
        XMLOGRC();
    }

    // The mean error of a scale or addition constant at column `at`
    // (L45 texts for a given value and for an undetermined m0); its XML text.
    std::string parameterMeanError(std::string& line, int at, bool given, float meanError) const {
        // Tested before m0, so a given value is called given even when m0 is not valid. Its text
        // has eight columns and starts one further right, ending where the nine-column number
        // would end.
        if (given) {
            lines::put(line, at + 1, lines::text(kNotComputed, 61, 68));
            return "given";
        }
        if (!r_.m0PlanValid) {
            lines::put(line, at, lines::text(kNotComputed, 50, 58));
            return "indet";
        }
        std::string text = edited("(F9.2)", meanError);
        lines::put(line, at, text);
        return text;
    }

    void coordinateKind(int count, const ObservationSums& s, std::string_view label, float sigma,
                        std::string_view type, bool differences) {
        if (count <= 0) return;
        std::string line = lines::blank(133);
        lines::put(line, 1, lines::text(kCoordinateLead, 1, 95));
        lines::put(line, 15, edited("(A9)", label));
        std::string meFinal, quotientText;
        // Differences carry no a priori value in the listing and so no final mean error: meFinal
        // stays empty and only the quotient is shown, in columns 80 to 86. The 28 skipped columns
        // keep the redundancy sum at column 88.
        if (differences) {
            lines::put(line, 55, fmt::writeRecord("(I5,28X,F8.3)", {count, s.R}));
            if (s.R <= kTiny) {
                lines::put(line, 70, lines::text(kNotComputed, 30, 47));
                quotientText = "indet";
            } else {
                quotientText = edited("(F7.2)", s.S);
                lines::put(line, 80, quotientText + " ");
            }
        } else {
            lines::put(line, 55, fmt::writeRecord("(I5,F7.1,' MM',18X,F8.3)", {count, sigma, s.R}));
            finalColumns(line, sigma, s, " MM", meFinal, quotientText);
        }
        groupLine(line);
        XMLOGRP(type, edited("(I5)", count), edited("(F7.1)", sigma), meFinal, quotientText, edited("(F8.3)", s.R));
    }

    void heightLine(int count, float sigma, const ObservationSums& s, std::string_view label, std::string_view type) {
        std::string line = row(kHeightLead);
        // Height observations and GPS heights share one lead text, and only this label tells them
        // apart in the listing.
        lines::put(line, 14, edited("(A9)", label));
        lines::put(line, 55, fmt::writeRecord("(I5,F7.1,' MM',18X,F8.3)", {count, sigma, s.R}));
        heightKind(line, count, sigma, s, type);
    }

    void heightKind(std::string& line, int count, float sigma, const ObservationSums& s, std::string_view type) {
        std::string meFinal, quotientText;
        // Expects a line that already holds count, sigma and redundancy sum; it adds columns 70 to
        // 87 and only then writes it.
        finalColumns(line, sigma, s, " MM", meFinal, quotientText);
        groupLine(line);
        XMLOGRP(type, edited("(I4)", count), edited("(F7.1)", sigma), meFinal, quotientText, edited("(F8.3)", s.R));
    }

    // ---- epochs ------------------------------------------------------------

    void epochHeadings() {
        units::writeRecord(listing_, edited("(A29)", lines::text(kEpochTexts, 1, 29)));
        units::writeRecord(listing_, edited("(A29)", lines::text(kEpochTexts, 30, 58)));
        count_ += 2;
    }

    void epochLine(const std::string& line) {
        // The break is tested before writing. A new page starts with three lines counted as used,
        // the headings make it five, and the pending epoch line is the sixth.
        if (count_ >= rs_.linesPerPage) {
            NEWPAGE();
            count_ = 3;
            epochHeadings();
        }
        write(line);
        ++count_;
    }

    void epochs() {
        const EpochTable& e = in_.job.epochs;
        if (e.count < 1) return;
        XMLEPDO();
        // Asks for room for all declared epochs and seven lines more: with 60 lines per page and
        // 10 epochs a new page starts once more than 43 lines are used. The undeclared epochs are
        // not part of this estimate; epochLine() breaks the page if they run over.
        if (count_ > rs_.linesPerPage - e.count - 7) {
            NEWPAGE();
            count_ = 3;
        } else {
            units::writeRecord(listing_, " ");
            ++count_;
        }
        epochHeadings();
        for (int i = 1; i <= e.count; ++i) {
            const auto r = static_cast<std::size_t>(i);
            if (on(e.used[r])) {
                epochLine(fmt::writeRecord("(2X,A4,':',2X,A80)", {e.codes[r], e.descriptions[r]}));
                XMLEPOCH(e.codes[r].view(), e.descriptions[r].view());
            } else {
                epochLine(fmt::writeRecord("(2X,A4,':',2X,A22)", {e.codes[r], lines::text(kEpochTexts, 60, 81)}));
                XMLEPOCH(e.codes[r].view(), "unobserved epoch");
            }
        }
        // These codes come after the declared epochs and have no description, so a fixed text
        // stands in its place.
        for (int i = 1; i <= e.undeclaredCount; ++i) {
            const Text<4>& code = e.undeclaredCodes[static_cast<std::size_t>(i)];
            epochLine(fmt::writeRecord("(2X,A4,':',2X,A37)", {code, lines::text(kEliminatedEpoch, 1, 37)}));
            XMLEPOCH(code.view(), "epoch eliminated from obs.file");
        }
        XMLEPDC();
    }

    // ---- variable points ----------------------------------------------------

    void keyHeading() {
        std::string heading;
        // The 16 columns of heading text are repeated once per key, matching the two blanks and 14
        // key columns that keyLines() writes. The height points use the same heading.
        for (int i = 0; i < keysPerLine; ++i) heading += lines::text(kPlanPointsTitle, 40, 55);
        units::writeRecord(listing_, heading);
        units::writeRecord(listing_, fmt::writeRecord("(2X,110('-'))", {}));
    }

    // Keys first..last (1-based entries of list) seven to a line.
    void keyLines(const std::vector<int>& list, int first, int last) {
        const PointTable& p = in_.job.points;
        std::string line;
        for (int i = first; i <= last; ++i) {
            line += "  ";
            line += p.key(list[static_cast<std::size_t>(i)]).view();
            // Counted from first and not from 1, so each call begins a fresh line. Nine keys give
            // a line of seven and a line of two, and last below first writes nothing.
            if ((i - first + 1) % keysPerLine == 0 || i == last) {
                units::writeRecord(listing_, line);
                line.clear();
            }
        }
    }

    void keysToXml(const std::vector<int>& list, int count) {
        const PointTable& p = in_.job.points;
        for (int i = 1; i <= count; ++i) {
            const Text<14>& key = p.key(list[static_cast<std::size_t>(i)]);
            // The 14-column key goes to the XML in two parts, its first ten and its last four
            // columns.
            XMLVPT(key.sub(1, 10), key.sub(11, 14));
        }
    }

    // The keys after the first page: pages of at most 7 (P - 6) keys, each
    // under the continuation title, the heading and the rule. Returns the
    // line count of the last page.
    int continuationPages(const std::vector<int>& list, int next, int count, int title) {
        // Six lines go to the page header, title, heading and rule, so 60 lines per page leave 54
        // rows or 378 keys. The minimum of one row makes the loop advance however small the page
        // is.
        const int perPage = keysPerLine * std::max(rs_.linesPerPage - 6, 1);
        int c = 0;
        while (next <= count) {
            NEWPAGE();
            write(lines::text(title));
            keyHeading();
            const int last = std::min(count, next + perPage - 1);
            keyLines(list, next, last);
            // The division rounds up: ten keys take (9 + 7) / 7 = 2 rows, which with the six lines
            // above makes 8.
            c = 6 + (last - next + keysPerLine) / keysPerLine;
            next = last + 1;
        }
        return c;
    }

    void variablePoints() {
        const PointLists& lists = in_.job.lists;
        const int P = rs_.linesPerPage;
        // The list is read from entry 1, so its last usable index is size() - 1. An empty list
        // gives -1 and the section is skipped.
        const int nA = std::min(lists.recordedListALength, static_cast<int>(lists.listA.size()) - 1);
        if (nA >= 1) {
            int c1 = 0;
            if (count_ > P - 5) {
                NEWPAGE();
                c1 = 3;
            } else {
                units::writeRecord(listing_, " ");
                c1 = count_ + 1;
            }
            std::string title = lines::blank(133);
            lines::put(title, 1, lines::text(kPlanPointsTitle, 1, 34));
            const std::string count = edited("(I4)", nA);
            lines::put(title, 31, count);
            XMLVPTO("planimetric", count);
            write(title);
            keyHeading();
            const int rows = (nA + keysPerLine - 1) / keysPerLine;
            // The 3 stands for title, heading and rule. With 60 lines per page and 40 used, the
            // blank line makes c1 41 and leaves 16 rows, enough for 112 keys.
            const int room = P - c1 - 3;
            if (rows <= room) {
                keyLines(lists.listA, 1, nA);
                count_ = c1 + 3 + rows;
            } else {
                // Reached only when the rows exceed the room, so first is below nA and at least
                // one key is left for the continuation pages.
                const int first = keysPerLine * std::max(room, 0);
                keyLines(lists.listA, 1, first);
                count_ = continuationPages(lists.listA, first + 1, nA, kPlanPointsMore);
            }
            // The XML gets all keys in one sequence, independent of the page breaks in the
            // listing.
            keysToXml(lists.listA, nA);
            XMLVPTC();
        }
        const int nB = std::min(lists.recordedListBLength, static_cast<int>(lists.listB.size()) - 1);
        if (nB >= 1) {
            if (count_ > P - 5) {
                NEWPAGE();
                // Title, heading and rule are counted in advance here: 3 + 3 on a new page, or 1 +
                // 3 with the blank line in the other branch.
                count_ = 6;
            } else {
                units::writeRecord(listing_, " ");
                count_ += 4;
            }
            std::string title = row(kAltiPointsTitle);
            const std::string count = edited("(I4)", nB);
            lines::put(title, 31, count);
            XMLVPTO("altimetric", count);
            write(title);
            keyHeading();
            const int first = std::min(nB, keysPerLine * std::max(P - count_, 0));
            keyLines(lists.listB, 1, first);
            // Writes nothing and returns 0 when the first page took all the keys. No later step
            // reads count_, because statistics() opens a page of its own.
            count_ = continuationPages(lists.listB, first + 1, nB, kAltiPointsMore);
            keysToXml(lists.listB, nB);
            XMLVPTC();
        }
    }

    // ---- tolerance statistics -------------------------------------------

    void countsLine(int text, std::string_view dimension, int exceeded, int infinite, int accuracy) {
        std::string line = row(text);
        lines::put(line, 3, edited("(I4)", exceeded));
        lines::put(line, 39, edited("(I4)", infinite));
        lines::put(line, 63, edited("(I4)", accuracy));
        write(line);
        XMLAVSTAT(dimension, edited("(I6)", exceeded), edited("(I6)", infinite), edited("(I6)", accuracy));
    }

    // One largest-exceedance entry at column `at`, and its XML element.
    void largestEntry(std::string& line, int at, const ExceedanceEntry& entry, const ToleranceTables::Table& table,
                      std::string_view dimension, std::string_view type) {
        // Row 0 marks an empty place in the list: its half of the line stays blank and no XML
        // element is written.
        if (entry.row == 0) return;
        const PointTable& p = in_.job.points;
        const Text<14>& key = p.key(entry.row);
        const int classCode = p.pointClass[static_cast<std::size_t>(entry.row)];
        // The class holds the level in its units and the category in its tens: 23 is level 3 of
        // category 2.
        const int level = classCode % 10;
        const int category = classCode / 10;
        const float tolerance = ToleranceTables::of(table, classCode);
        // The entry is 44 columns wide, so the one at column 7 ends at 50 and leaves the one at 62
        // untouched.
        lines::put(line, at, fmt::writeRecord("(A14,2X,I1,3X,I1,4X,F7.1,3X,A1,F7.1,A1)",
                                              {key, level, category, entry.value, "(", tolerance, ")"}));
        XMLBIGTOL(dimension, type, key.view(), edited("(I1)", level), edited("(I1)", category), edited("(F8.2)", entry.value),
                  edited("(F8.2)", tolerance));
    }

    void largest(int text1, int text2, int finite, int accuracy, const ExceedanceList& reliabilityList,
                 const ExceedanceList& accuracyList, const ToleranceTables::Table& reliability,
                 const ToleranceTables::Table& accuracyTable, std::string_view dimension) {
        if (finite == 0 && accuracy == 0) return;
        write(lines::text(text1));
        write(lines::text(text2));
        // The longer of the two lists sets the number of lines, up to five. With 2 finite
        // reliability values and 7 accuracy values there are five lines, and both halves are
        // filled only as far as their lists go.
        const int n = std::min(std::max(finite, accuracy), 5);
        for (int k = 1; k <= n; ++k) {
            std::string line = lines::blank(133);
            lines::put(line, 3, edited("(I1)", k));
            const auto i = static_cast<std::size_t>(k - 1);
            largestEntry(line, 7, reliabilityList[i], reliability, dimension, "rel");
            largestEntry(line, 62, accuracyList[i], accuracyTable, dimension, "acc");
            write(line);
        }
    }

    void statistics() {
        // In these two program versions the section is left out altogether, with neither a page
        // nor an XML element.
        if (cp_.ProgVersion == 2 || cp_.ProgVersion == 5) return;
        NEWPAGE();
        write(lines::text(kStatisticsTitle));
        write(lines::text(kStatisticsRule));
        units::writeRecord(listing_, " ");
        XMLAVSTO();
        // These lengths decide whether a part appears at all. They are separate fields from the
        // recorded lengths that the test of the quotients and the lists of variable points go by.
        const bool a = in_.job.lists.listALength > 0;
        const bool b = in_.job.lists.listBLength > 0;
        const ToleranceClassification& c = classes_;
        if (a) countsLine(kPlanCounts, "planimetric", c.planReliabilityExceeded, c.planInfinite, c.planAccuracyExceeded);
        if (b) countsLine(kAltiCounts, "altimetric", c.altiReliabilityExceeded, c.altiInfinite, c.altiAccuracyExceeded);
        units::writeRecord(listing_, " ");
        write(lines::text(kLargestTitle));
        write(lines::text(kLargestRule));
        const ToleranceTables& t = toleranceTables();
        if (a)
            largest(kPlanLargest1, kPlanLargest2, c.planFinite, c.planAccuracyExceeded, c.planReliabilityLargest,
                    c.planAccuracyLargest, t.planReliability, t.planAccuracy, "planimetry");
        if (b)
            largest(kAltiLargest1, kAltiLargest2, c.altiFinite, c.altiAccuracyExceeded, c.altiReliabilityLargest,
                    c.altiAccuracyLargest, t.altiReliability, t.altiAccuracy, "altimetry");
        XMLAVSTC();
    }

    const FinalResultsInputs& in_;
    const ToleranceClassification& classes_;
    int pageAtStart_;
    ControlParameters& cp_;
    RunState& rs_;
    const ParameterCounts& pc_;
    const AccuracyGroupTable& groups_;
    const JobResultCells& r_;
    int listing_;
    // Initialised from groups_, so it has to stay declared after it: members are set up in the
    // order of declaration.
    int maxGroups_;
    // Before quotients() has run through, S and E are raw sums; afterwards they hold quotients
    // and, in a robust part, means.
    ObservationGroupSums sums_;
    PartFigures plan_, alti_;
    int distanceGroups_ = 0, directionGroups_ = 0, azimuthGroups_ = 0;
    std::array<std::string, 7> files_;
    // Lines used on the current page, kept by hand: whoever writes a line outside groupLine() or
    // epochLine() has to add it here.
    int count_ = 0;
};

}  // namespace

void writeRunSummary(const FinalResultsInputs& inputs, const ToleranceClassification& classes, int pageAtStart) {
    RunSummary(inputs, classes, pageAtStart).run();
}

}  // namespace zelo
