/*
 * Writes the closing part of a job's listing: the final coordinate list through WRKOOR, then a
 * page with the message total and a table of the control-card settings. A table row grows in two
 * buffers, line_ for free texts and row_ for the seven value slots; start() blanks the line, the
 * setters and lines::put fill both, and emit() has FMTROW merge, write and empty them. WRFINAL has
 * to follow WRRESUL, whose tolerance flags and changes to the control parameters it uses. The run
 * state's current card follows the row being written.
 */
#include "listing/final_listing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/run_state.h"
#include "input/control_parameters.h"
#include "input/parameter_counts.h"
#include "input/reader_characters.h"
#include "listing/coordinate_lists.h"
#include "listing/listing_lines.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_coordinates.h"
#include "xmlout/xml_header.h"

namespace zelo {

namespace {

// Listing-text lines of the final listing.
constexpr int kFinalListTitle = 109;
constexpr int kFinalListRule = 110;
constexpr int kMessageTotal = 116;
constexpr int kCardTableTitle = 117;
constexpr int kCardTableRule = 118;
constexpr int kCardTableRuleLine = 119;
constexpr int kCardTableCaptions = 120;

constexpr int kDistanceGroupHundred = 9100;  // group 100 in slot A, apart from the parameter rows
constexpr int kParameterRow = 100;

// Maps 'A' to 0 and 'G' to 6. Nothing is checked here, so callers must keep to those letters.
std::size_t slotIndex(char slot) { return static_cast<std::size_t>(slot - 'A'); }

using lines::edited;

// The first of the formats in which value fits its field (sign included),
// else `overflow`.
std::string firstFitting(std::initializer_list<std::string_view> formats, float value, std::string_view overflow) {
    // A number too wide for its field is edited as asterisks, so the formats must run from most to
    // fewest decimals. For 12345.678 in slot D, F8.4 and F8.3 overflow and F8.2 gives "12345.68".
    for (std::string_view format : formats) {
        std::string text = edited(format, value);
        if (text.find('*') == std::string::npos) return text;
    }
    return std::string(overflow);
}

// A designation character of a code, or its number where no designator
// character has that code.
std::string designation(int code, int width) { return groupDesignation(code, width); }

}  // namespace

// The kind decides which of the two arrays is read, so setting a slot again with the other type
// simply replaces the earlier value.
void CardSummaryRow::setInteger(char slot, int value) {
    const std::size_t i = slotIndex(slot);
    kinds[i] = Integer;
    integers[i] = value;
}

void CardSummaryRow::setReal(char slot, float value) {
    const std::size_t i = slotIndex(slot);
    kinds[i] = Real;
    reals[i] = value;
}

// Works on its own copy of the line and leaves the record untouched; emptying both is left to
// FMTROW. The slots are put last, so a filled slot overwrites any text the caller placed in its
// columns.
std::string formatCardRow(int card, std::string line, const CardSummaryRow& row) {
    line.resize(133, ' ');
    // The column dots go in before the values. An integer field ends with its own dot in the same
    // column, as in slot A with digits in 13-19 and the dot in 20, while a real field such as
    // 13-24 runs over the dot.
    for (int column : {20, 33, 46, 65, 72, 82, 88}) lines::put(line, column, ".");
    lines::put(line, 3, edited("(I2.2)", card));
    auto kind = [&](char s) { return row.kinds[slotIndex(s)]; };
    auto integer = [&](char s) { return row.integers[slotIndex(s)]; };
    auto real = [&](char s) { return row.reals[slotIndex(s)]; };

    // Slot A has no empty case, unlike the others: left unset after clear(), it prints as 0.0000.
    if (kind('A') == CardSummaryRow::Integer) {
        const int v = integer('A');
        // Values above 9000 carry a character code that is unfolded here: 9100 - 40 = 9060, and
        // 9060 & 0xFF = 100. Smaller values give 0 and fall through to the next tests.
        const int low = v > 9000 ? (v - 40) & 0xFF : 0;
        if (low > 9 && CHKPTCHAR(static_cast<char>(low), 0)) {
            // On card 6 a group number from 10 up is shown by its designation. The value 100 is
            // excepted because it marks a parameter row and must print as the number.
            lines::put(line, 13, designation(low, 7) + ".");
        } else if (card == 6 && v >= 10 && v != kParameterRow) {
            lines::put(line, 13, designation(v, 7) + ".");
        } else {
            lines::put(line, 13, edited("(I7,'.')", v));
        }
    } else {
        lines::put(line, 13, edited("(F12.4)", real('A')));
    }
    for (const auto& [slot, column] : {std::pair{'B', 26}, std::pair{'C', 39}}) {
        if (kind(slot) == CardSummaryRow::Integer) lines::put(line, column, edited("(I7,'.')", integer(slot)));
        if (kind(slot) == CardSummaryRow::Real) lines::put(line, column, edited("(F12.4)", real(slot)));
    }
    if (kind('D') == CardSummaryRow::Integer) lines::put(line, 63, edited("(I2,'.')", integer('D')));
    // Decimals are given up one by one to keep large values readable. Asterisks remain when even
    // the format without decimals is too narrow.
    if (kind('D') == CardSummaryRow::Real)
        lines::put(line, 62, firstFitting({"(F8.4)", "(F8.3)", "(F8.2)", "(F8.1)", "(F8.0)"}, real('D'), " *******"));
    if (kind('E') == CardSummaryRow::Integer) lines::put(line, 70, edited("(I2)", integer('E')));
    if (kind('E') == CardSummaryRow::Real)
        lines::put(line, 70, firstFitting({"(F7.4)", "(F7.3)", "(F7.2)", "(F7.1)", "(F7.0)"}, real('E'), "*******"));
    for (const auto& [slot, column] : {std::pair{'F', 78}, std::pair{'G', 84}}) {
        if (kind(slot) == CardSummaryRow::Integer) lines::put(line, column, edited("(I4,'.')", integer(slot)));
        if (kind(slot) == CardSummaryRow::Real)
            lines::put(line, column, firstFitting({"(F6.1)", "(F6.0)"}, real(slot), "******"));
    }
    return line;
}

void FMTROW(int card, std::string& line, CardSummaryRow& row) {
    lines::writeTrimmed(unitNumbers().listing, formatCardRow(card, line, row));
    row.clear();
    line.assign(133, ' ');
}

namespace {

class FinalListing {
public:
    explicit FinalListing(const FinalResultsInputs& in)
        : in_(in), cp_(controlParameters()), rs_(runState()), listing_(unitNumbers().listing) {}

    void run() {
        // WRRESUL sets this mode to 2 when its reliability table meets a point with a class, so
        // the list can appear although the card did not ask for it. The row of card 14 then shows
        // the changed value too.
        if (cp_.KooListMode >= 2) finalCoordinateList();
        // Messages force the page, so their total is printed even when the summary was not
        // requested.
        if (rs_.messageCount > 0 || cp_.KooListNumber1 > 0) summaryPage();
        rs_.pageNumber = -1;
        rs_.currentCard = 0;
    }

private:
    void whole(std::string_view text) { units::writeRecord(listing_, edited("(A133)", text)); }

    // The order matters: the title lines come first because WRKOOR counts them as used, and the
    // XML container and the flag must be set before the call, since the list reads both. The flag
    // is cleared afterwards so that a later list is not taken for a final one.
    void finalCoordinateList() {
        NEWPAGE();
        whole(lines::text(kFinalListTitle));
        whole(lines::text(kFinalListRule));
        rs_.resultsPage = 1;
        XMLFINO();
        rs_.finalListFlag = 1;
        const PointTable& p = in_.job.points;
        // The braces fill the first five members by position, so they must follow the declaration
        // order of CoordinateListInputs.
        CoordinateListInputs list{p, in_.job.lists, cp_.ProgVersion, p.OriginHeight, rs_.linesPerPage};
        list.geographic = cp_.Ellipsoidal != kFlagOff;
        list.newPointCount = parameterCounts().pointCount;
        list.heightUnknownCount = cp_.HeightUnknownCount;
        // The flags that WRRESUL filled under list positions; a null pointer leaves the list
        // without marks.
        list.flags = in_.toleranceFlags;
        list.originY = in_.originY;
        list.originX = in_.originX;
        WRKOOR(list);
        rs_.finalListFlag = 0;
        XMLFINC();
    }

    void summaryPage() {
        NEWPAGE();
        if (rs_.messageCount > 0) {
            std::string b(lines::text(kMessageTotal));
            const std::string count = edited("(I6)", rs_.messageCount);
            // The count overwrites columns 3-8 of a copy, so the shared text stays as it is.
            lines::put(b, 3, count);
            whole(b);
            XMLERRTOT(count);
            units::writeRecord(listing_, " ");
        }
        whole(lines::text(kCardTableTitle));
        whole(lines::text(kCardTableRule));
        heading(kCardTableCaptions);
        heading(kCardTableRuleLine);
        rows();
        // Below the rows the two heading lines come in reverse order, which frames the table with
        // the captions outermost.
        heading(kCardTableRuleLine);
        heading(kCardTableCaptions);
    }

    // Cuts an 80-character text into eight pieces and sets dots between them. With the two leading
    // blanks the dots fall in columns 20, 33, 46, 65, 72, 82 and 88, the same as in
    // formatCardRow(), and the widths must change together.
    void heading(int n) {
        units::writeRecord(listing_, fmt::writeRecord("(2X,A17,'.',A12,'.',A12,'.',A18,'.',A6,'.',A9,'.',A5,'.',A1)",
                                                      {lines::text(n, 1, 17), lines::text(n, 18, 29),
                                                       lines::text(n, 30, 41), lines::text(n, 42, 59),
                                                       lines::text(n, 60, 65), lines::text(n, 66, 74),
                                                       lines::text(n, 75, 79), lines::text(n, 80, 80)}));
    }

    // Starts the row of card `card` with the keyword at columns 5-12.
    void start(int card, std::string_view keyword = {}) {
        card_ = card;
        rs_.currentCard = card;
        // Blanking the line makes start() the first step of a row; texts put before it would be
        // lost. The slots are not cleared here, as FMTROW emptied them after the previous row.
        line_.assign(133, ' ');
        if (!keyword.empty()) lines::put(line_, 5, keyword);
    }
    void emit() { FMTROW(card_, line_, row_); }

    // Rows follow the card numbers. Those of card 6 depend on the data and that of card 20 on the
    // job type; the others are written whatever their values.
    void rows() {
        const AccuracyGroupTable& g = in_.job.accuracyGroups;
        const SystematicParameters& sp = in_.job.parameters;
        const int groups = g.capacity();

        start(1);
        row_.setInteger('A', cp_.RoundingDigits);
        row_.setReal('B', cp_.CenteringDefault);
        emit();
        start(1, "KOORD");
        row_.setInteger('A', cp_.KoordSwitch);
        row_.setReal('B', cp_.KoordSigmaPos);
        row_.setReal('C', cp_.KoordSigmaHeight);
        row_.setReal('D', cp_.GpsSigmaPos);
        row_.setReal('E', cp_.GpsSigmaHeight);
        // The two epochs take the columns of slots F and G, which must stay unset in this row or
        // they would overwrite the texts.
        lines::put(line_, 78, cp_.KoordEpoch1.view());
        lines::put(line_, 84, cp_.KoordEpoch2.view());
        emit();
        start(1, "KAT");
        row_.setInteger('A', cp_.DefaultClassUnits);
        row_.setInteger('B', cp_.DefaultClassTens);
        emit();
        start(2);
        row_.setInteger('A', cp_.IterLimitPlan);
        emit();
        start(3);
        row_.setInteger('A', cp_.IterLimitHeight);
        emit();
        start(4);
        // The limit is stored as an integer in tenths, so 25 prints as 2.5000.
        row_.setReal('A', static_cast<float>(cp_.StopLimitPlan) * 0.1f);
        emit();
        start(5);
        row_.setReal('A', static_cast<float>(cp_.StopLimitHeight) * 0.1f);
        emit();

        for (int n = 1; n <= groups; ++n) {
            const auto r = static_cast<std::size_t>(n);
            // The tables count groups from 1, and a group without observed distances gets no row.
            if (g.DistanceCount[r] <= 0) continue;
            start(6);
            // Group 100 would be mistaken for a parameter row, so it goes in as 9100, which
            // formatCardRow() turns back into code 100.
            row_.setInteger('A', n == kParameterRow ? kDistanceGroupHundred : n);
            // The two designations stand in columns 31 and 32, inside the field of slot B, so that
            // slot stays empty here.
            if (g.DistAddId[r] != 0) lines::put(line_, 31, designation(g.DistAddId[r], 1));
            if (g.DistScaleId[r] != 0) lines::put(line_, 32, designation(g.DistScaleId[r], 1));
            row_.setReal('C', g.DistA[r]);
            lines::put(line_, 55, g.DistName[r].view());
            row_.setReal('D', g.DistB[r]);
            row_.setReal('E', g.DistC[r]);
            emit();
        }
        // Both arrays are read at the same index and entry 0 is unused, so the last usable number
        // is the shorter size less one. Sizes of 101 with 120 groups give 100; an empty array
        // gives -1 and no rows.
        const auto columns = std::min(sp.scaleGiven.size(), sp.addConstGiven.size());
        const int numbers = std::min<int>(groups, static_cast<int>(columns) - 1);
        for (int j = 1; j <= numbers; ++j) {
            const auto r = static_cast<std::size_t>(j);
            // Values of 9e37 and above stand for a scale that was not given. An additive constant
            // within 1e-5 of zero counts as not given, and a number with neither is skipped.
            const bool scale = sp.scaleGiven[r] < 9e37f;
            const bool add = std::abs(sp.addConstGiven[r]) > 1e-5f;
            if (!scale && !add) continue;
            start(6);
            row_.setInteger('A', kParameterRow);
            if (add) {
                lines::put(line_, 31, designation(j, 1));
                row_.setReal('D', sp.addConstGiven[r]);
            }
            if (scale) {
                lines::put(line_, 32, designation(j, 1));
                row_.setReal('C', sp.scaleGiven[r]);
            }
            emit();
        }
        gpsRows();
        for (int n = 1; n <= groups; ++n) {
            const auto r = static_cast<std::size_t>(n);
            if (g.DirectionCount[r] <= 0) continue;
            start(6, "RI");
            row_.setInteger('A', n);
            row_.setReal('B', g.SigmaDirection[r]);
            emit();
        }
        for (int n = 1; n <= groups; ++n) {
            const auto r = static_cast<std::size_t>(n);
            if (g.AzimuthCount[r] <= 0) continue;
            start(6, "AZI");
            row_.setInteger('A', n);
            if (g.AziLink[r] != 0) lines::put(line_, 32, edited("(I1)", g.AziLink[r]));
            row_.setReal('C', g.SigmaAzimuth[r]);
            emit();
        }

        start(7);
        row_.setReal('A', cp_.SigmaDirectionDefault);
        row_.setReal('B', cp_.SigmaAzimuthDefault);
        emit();
        start(8);
        row_.setReal('A', cp_.DistADefault);
        row_.setInteger('B', cp_.DistReductionMode);
        row_.setReal('C', cp_.DistBDefault);
        lines::put(line_, 55, cp_.DistNameDefault.view());
        row_.setReal('D', cp_.DistCDefault);
        emit();
        start(9);
        row_.setReal('A', cp_.SigmaHeightDist1);
        row_.setReal('B', cp_.SigmaHeightDist2);
        emit();
        start(10);
        row_.setReal('A', cp_.SigmaHeightAngle);
        emit();
        start(11);
        row_.setReal('A', cp_.SigmaInstrHeight);
        row_.setReal('B', cp_.SigmaSignalHeight);
        emit();
        start(12);
        row_.setReal('A', cp_.RefractionCoeff);
        row_.setReal('B', cp_.SigmaRefraction);
        emit();
        start(13);
        row_.setReal('A', cp_.ReciprocalFactor);
        row_.setReal('B', cp_.ReciprocalLimit);
        row_.setInteger('C', cp_.ReciprocalMode);
        emit();
        start(14);
        row_.setInteger('A', cp_.ResultFileSwitch);
        row_.setInteger('B', cp_.KooListMode);
        row_.setInteger('C', cp_.KooListOption);
        row_.setInteger('D', cp_.KooListNumber1);
        row_.setInteger('E', cp_.KooListNumber2);
        emit();
        start(14, "PLOT");
        row_.setInteger('A', cp_.GraphicsSwitch);
        row_.setReal('B', cp_.PlotScale);
        // The angle is printed with the opposite sign to the stored one.
        row_.setReal('C', -cp_.PlotAngle);
        // Slot D is filled as an integer here, so the stored real loses its decimals.
        row_.setInteger('D', truncatedClamped(cp_.PlotParam1));
        row_.setReal('E', cp_.PlotParam2);
        row_.setReal('F', cp_.PlotParam3);
        row_.setReal('G', cp_.PlotParam4);
        emit();
        start(15);
        row_.setInteger('A', cp_.MatrixOption);
        row_.setInteger('B', cp_.MatrixDumpSwitch);
        emit();
        start(16);
        row_.setInteger('A', cp_.PreAnalysisSwitch);
        emit();
        start(17);
        row_.setInteger('A', cp_.ProgVersion);
        row_.setInteger('B', cp_.DeflectionMode);
        row_.setInteger('C', cp_.ListingLanguage);
        row_.setInteger('D', rs_.linesPerPage);
        emit();
        // This row bypasses start() and emit() because it has a text in the place of slot D, so
        // the current card is set by hand. The format repeats the column dots itself and must keep
        // to the positions in heading().
        rs_.currentCard = 17;
        units::writeRecord(listing_,
                           fmt::writeRecord("(2X,'17ELLIPSOI',I7,'.',5X,F12.4,1X,F12.4,4X,A10,'.',6X,'.',9X,'.',5X,'.')",
                                            {cp_.Ellipsoidal & 1, cp_.EllipsoidA * 1e-4, cp_.EllipsoidE2 * 1e9,
                                             cp_.CoordSystem}));
        start(17, "ROBUST");
        row_.setReal('A', cp_.RobustConstPlan);
        row_.setReal('B', cp_.RobustConstHeight);
        emit();
        start(18);
        row_.setReal('A', cp_.ReliabilityBoundPlan);
        row_.setReal('B', cp_.WLimitPlan);
        row_.setReal('C', cp_.SignificancePlan);
        row_.setReal('D', cp_.ReliabilityBoundHeight);
        row_.setReal('E', cp_.WLimitHeight);
        row_.setReal('F', cp_.SignificanceHeight);
        row_.setReal('G', static_cast<float>(cp_.LimitValue18));
        emit();
        start(18, "FIAB");
        row_.setInteger('A', cp_.ReliabilityMode);
        row_.setReal('B', cp_.ReliabilityValue);
        emit();
        // Plane jobs show the first point as card 20, and the count test guards the access to row
        // 1. The table may by now hold the false origin that WRRESUL placed there.
        if (cp_.Ellipsoidal == kFlagOff && in_.job.points.count() >= 1) {
            rs_.currentCard = 20;
            const PointTable& p = in_.job.points;
            units::writeRecord(listing_, fmt::writeRecord("(2X,I2,A8,3(F12.4,1X),13X,'.',6X,'.',9X,'.',5X,'.')",
                                                          {20, p.key(1).sub(1, 8), p.y[1] * 1e-4, p.x[1] * 1e-4,
                                                           (p.H[1] + p.OriginHeight) * 1e-4}));
        }
    }

    // The "06GPS" rows, one per instrument group of the parameter table.
    void gpsRows() {
        const ParameterGroupTable& t = in_.job.parameterGroups;
        // The count is limited to the entries the table holds; entry 0 is unused.
        const int count = std::min(t.GpsGroupCount, static_cast<int>(t.groupCode.size()) - 1);
        for (int n = 1; n <= count; ++n) {
            const auto r = static_cast<std::size_t>(n);
            // The specifications are texts, which the value slots cannot hold, so the line is
            // built here without the row record.
            rs_.currentCard = 6;
            std::string b = lines::blank(133);
            lines::put(b, 3, "06GPS");
            const std::string_view code = t.groupCode[r].view();
            // The code is split around the dot in column 20: four characters in 16-19 and up to
            // three from 21.
            lines::put(b, 16, code.substr(0, 4));
            lines::put(b, 20, ".");
            lines::put(b, 21, code.substr(4, 3));
            constexpr std::array<int, 7> columns{29, 42, 61, 68, 74, 78, 84};
            for (std::size_t k = 0; k < columns.size(); ++k) lines::put(b, columns[k], t.specifications[r][k].view());
            // The dots are put after the texts, so they win over a specification that reaches into
            // their column.
            for (int column : {33, 46, 65, 82, 88}) lines::put(b, column, ".");
            lines::put(b, 90, t.specification8[r].view());
            whole(b);
        }
    }

    // A stored real truncated toward zero, held in the 32-bit range.
    static int truncatedClamped(float v) {
        // NaN would pass through clamp and its conversion to an integer is undefined, so it is
        // taken as 0.
        if (std::isnan(v)) return 0;
        const double t = std::trunc(static_cast<double>(v));
        const double lo = std::numeric_limits<std::int32_t>::min();
        const double hi = std::numeric_limits<std::int32_t>::max();
        // Clamping in double comes before the conversion, because converting an out-of-range value
        // is undefined. Thus 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
        return static_cast<int>(static_cast<std::int64_t>(std::clamp(t, lo, hi)));
    }

    const FinalResultsInputs& in_;
    ControlParameters& cp_;
    RunState& rs_;
    int listing_;
    int card_ = 0;
    std::string line_ = lines::blank(133);
    CardSummaryRow row_;
};

}  // namespace

void WRFINAL(const FinalResultsInputs& inputs) { FinalListing(inputs).run(); }

}  // namespace zelo
