/*
 * Reports, for pairs of points, how precisely an adjusted height difference is known and which
 * height observation could distort it most. Both reports turn the point rows of a pair into
 * unknowns, read cofactors from the packed matrix, print a paged listing, write the pair to XML
 * and store the result in the shared pair columns under the card's number. They must run after the
 * adjustment, because the matrix has to hold the inverse by then; the second also needs the
 * detection factors of the equation rows. Each sets the shared line counter anew after printing
 * its own page heading.
 */
#include "adjust/height_pairs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "adjust/height_adjustment.h"
#include "adjust/normal_matrix.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/words.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_relative.h"

namespace zelo {

namespace {

void writeListing(std::string_view record) { units::writeRecord(unitNumbers().listing, record); }

// The result is a view into text, not a copy, so it may be used only while the caller's string
// lives; a temporary argument lasts to the end of the calling statement.
std::string_view trimmed(std::string_view text) { return text.substr(0, static_cast<std::size_t>(TRIMLEN1(text))); }

// Line `line`, or `fallback` when it is blank.
const Text<133>& lineOr(int line, int fallback) {
    const ListingTextTable& t = listingTexts();
    return t.line(line).blank() ? t.line(fallback) : t.line(line);
}

// Both ends are included: columns 99 to 101 give three characters.
std::string columns(int line, std::size_t first, std::size_t last) {
    return std::string(listingTexts().line(line).sub(first, last));
}

// Puts text into record at 1-based column `column`.
void place(std::string& record, std::size_t column, std::string_view text) {
    // Blanks fill any gap up to the new text. Existing characters are overwritten one for one, so
    // nothing to the right of the text moves.
    if (record.size() < column - 1 + text.size()) record.resize(column - 1 + text.size(), ' ');
    record.replace(column - 1, text.size(), text);
}

// Callers pass j <= k, because only one triangle of the symmetric matrix is stored.
float cofactorOf(std::span<const float> matrix, int j, int k) {
    return packedValue(matrix, unknownPosition(j, k));
}

// The column of unknown p of the inverse as a dense vector 1..u: the
// elements above the diagonal are one contiguous stretch, the rest one
// element of each later column.
void cofactorColumn(std::span<const float> matrix, int p, int u, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(u) + 1, 0.0f);
    const std::int64_t start = borderPosition(p);  // element (1, p+1)
    // start itself belongs to the border row, so unknown k lies k places after it. For p = 3 this
    // reads start + 1 to start + 3, the last being the diagonal element.
    for (int k = 1; k <= p; ++k) out[static_cast<std::size_t>(k)] = packedValue(matrix, start + k);
    for (int k = p + 1; k <= u; ++k) out[static_cast<std::size_t>(k)] = cofactorOf(matrix, p, k);
}

}  // namespace

// Gets the standard deviation of each height difference by error propagation from three cofactors
// of the pair and the adjustment's m0. An empty list returns before a page or an XML block is
// opened.
void relativeHeightPrecision(const HeightPairResults& in) {
    const PointPairList& list = in.job.pairs.height1;
    if (list.count < 1) return;
    AltimetricColumns& cols = in.adjustment.altimetric.columns;
    AltimetricWorkArea& work = in.adjustment.altimetric.work;
    const JobResultCells& res = in.adjustment.results;
    const ControlParameters& cp = controlParameters();
    const PointTable& pts = in.job.points;
    const int mode = cp.ProgVersion;
    const int nH = cp.HeightUnknownCount;
    HeightPositions positions;
    positions.build(in.job.lists.listB, nH, in.job.points.count());
    cols.sizePairColumns(list.count, -1);

    NEWPAGE();
    const char* valueFormat = (mode == 1 || mode == 2 || mode == 5) ? "(F9.2)" : "(F9.1)";
    std::string third;
    if (mode == 1) {
        writeListing(trimmed("  " + std::string(lineOr(223, 20).sub(40, 84))));
        writeListing(trimmed("  " + std::string(lineOr(224, 21).sub(40, 84))));
        third = columns(22, 1, 38) + columns(81, 99, 101);
        place(third, 39, columns(122, 85, 86));
        third = std::string(trimmed(third));
    } else {
        writeListing(trimmed(lineOr(223, 20).sub(1, 29)));
        writeListing(trimmed(lineOr(224, 21).sub(1, 29)));
        third = columns(22, 1, 38) + columns(81, 99, 101);
    }
    const std::string caption = columns(23, 1, 41);
    writeListing(third);
    writeListing(caption);
    // The first page carries two title lines more than a continuation page, hence 7 here and 5
    // after a page change.
    work.lineCounter = 7;
    XMLRELLO(fmt::writeRecord("(I2)", {mode}), "altimetric");

    const Text<133>& notComputed = listingTexts().line(45);
    for (int c = 1; c <= list.count; ++c) {
        runState().currentCard = c;
        cols.card55Flag[c] = 'F';
        const PointPair& pair = list[c];
        if (work.lineCounter >= runState().linesPerPage) {
            NEWPAGE();
            writeListing(third);
            writeListing(caption);
            work.lineCounter = 5;
        }
        const int pA = positions(pair.first);
        const int pB = positions(pair.second);
        // Position 0 means the height is fixed and has no cofactors; equal positions would compare
        // a point with itself. Such a pair is flagged 'T' and gets neither a result line nor an
        // XML element here.
        if (pA == 0 || pB == 0 || pA == pB) {
            ERRMSG(msg::HeightPairNotUnknowns, kind::Number);
            cols.card55Flag[c] = 'T';
            ++work.lineCounter;
            continue;
        }
        // Ordering the positions keeps the mixed cofactor in the stored triangle, whichever point
        // the card names first.
        const int p = std::min(pA, pB);
        const int q = std::max(pA, pB);
        const double qq = cofactorOf(in.matrix, q, q);
        const double pq = cofactorOf(in.matrix, p, q);
        const double pp = cofactorOf(in.matrix, p, p);
        // With qq = 0.5, pq = 0.2, pp = 0.4 and m0 = 2 the sum is 0.5 and the value 1.41.
        double value = static_cast<double>(res.m0Alti) * std::sqrt((qq - 2.0 * pq) + pp);
        std::string xml = fmt::writeRecord("(F9.2)", {value});
        // The XML text is already formed, so in mode 1 it keeps 1.41 while the listing and the
        // stored column get 2.77.
        if (mode == 1) value *= 1.96;
        cols.card55Value[c] = static_cast<float>(value);
        std::string text;
        // Without a valid m0 both outputs show a nine-character text, as wide as the number it
        // replaces; the column above is filled either way.
        if (res.m0AltiValid) {
            text = fmt::writeRecord(valueFormat, {value});
        } else {
            text = std::string(notComputed.sub(50, 58));
            xml = text;
        }
        const Text<14>& keyA = pts.key(pair.first);
        const Text<14>& keyB = pts.key(pair.second);
        writeListing(fmt::writeRecord("(2X,A14,3X,A14,A9)", {keyA.view(), keyB.view(), std::string_view(text)}));
        XMLELLI(keyA.sub(1, 10), keyA.sub(11, 14), keyB.sub(1, 10), keyB.sub(11, 14), xml, "", "");
        ++work.lineCounter;
    }
    XMLRELLC();
}

// Searches all usable equation rows for the one whose detection factor, carried through the
// cofactors, changes the height difference of the pair most. Its cost grows with pairs times rows.
void relativeHeightRectangles(const HeightPairResults& in) {
    const PointPairList& list = in.job.pairs.height2;
    if (list.count < 1) return;
    AltimetricColumns& cols = in.adjustment.altimetric.columns;
    AltimetricWorkArea& work = in.adjustment.altimetric.work;
    const ObservationAdjustmentColumns& oc = in.adjustment.observationColumns;
    const ObservationEquations& eq = in.adjustment.equations;
    const ControlParameters& cp = controlParameters();
    const PointTable& pts = in.job.points;
    const int nH = cp.HeightUnknownCount;
    const int u = in.adjustment.altimetric.work.u;
    const int planRows = in.adjustment.results.planObservations;
    HeightPositions positions;
    positions.build(in.job.lists.listB, nH, in.job.points.count());
    cols.sizePairColumns(-1, list.count);
    // Clearing first leaves a rejected pair with effect 0 and observation 0.
    for (int c = 1; c <= list.count; ++c) {
        cols.card65Effect[c] = 0.0f;
        cols.card65Observation[c] = 0;
    }

    XMLRRECO("altimetric");
    NEWPAGE();
    writeListing(trimmed(lineOr(225, 189).view()));
    writeListing(trimmed(lineOr(226, 190).view()));
    const std::string columnLine = (cp.RobustHeightOn & 1) != 0
                                       ? columns(209, 1, 37) + columns(207, 47, 50) + columns(207, 51, 54) +
                                             columns(207, 67, 70)
                                       : columns(191, 1, 38) + columns(195, 48, 49) + columns(195, 50, 54) +
                                             columns(195, 67, 70);
    const std::string caption = columns(192, 1, 40);
    writeListing(columnLine);
    writeListing(caption);
    work.lineCounter = 7;

    const Text<133>& notComputed = listingTexts().line(45);
    std::vector<float> qA, qB;
    for (int c = 1; c <= list.count; ++c) {
        runState().currentCard = c;
        cols.card65Flag[c] = 'F';
        const PointPair& pair = list[c];
        if (work.lineCounter >= runState().linesPerPage) {
            NEWPAGE();
            writeListing(columnLine);
            writeListing(caption);
            work.lineCounter = 5;
        }
        const int pA = positions(pair.first);
        const int pB = positions(pair.second);
        if (pA == 0 || pB == 0 || pA == pB) {
            ERRMSG(msg::HeightRectanglePairNotUnknowns, kind::Number);
            cols.card65Flag[c] = 'T';
            ++work.lineCounter;
            continue;
        }
        // Unpacking both columns once per pair lets the row loop index them directly by unknown,
        // in any order. They span all u unknowns, since a slot may refer to one that is not a
        // height.
        cofactorColumn(in.matrix, pA, u, qA);
        cofactorColumn(in.matrix, pB, u, qB);
        float largest = 0.0f;
        int number = 0;
        for (int j = 1; j <= in.n; ++j) {
            if ((oc.rowFlag[static_cast<std::size_t>(j)] & 1) != 0) continue;
            const float f = oc.detectFactor[static_cast<std::size_t>(j)];
            float eA = 0.0f;
            float eB = 0.0f;
            for (int s = 1; s <= kAltiSlots; ++s) {
                const std::size_t e = static_cast<std::size_t>(equationEntry(j, s, kAltiSlots));
                const int idx = eq.eqIndex[e];
                if (idx == 0) continue;
                // Only the size of f enters the effect; its sign marks an uncontrolled row and is
                // used below. With f = -4, coefficient 0.5 and cofactors 0.3 and 0.1, ck is 2 and
                // the slot adds 0.6 to eA and 0.2 to eB, a difference of 0.4.
                const float ck = std::fabs(f) * eq.eqCoefCopy[e];
                eA += qA[static_cast<std::size_t>(idx)] * ck;
                eB += qB[static_cast<std::size_t>(idx)] * ck;
            }
            const float d = std::fabs(eB - eA);
            // The strict comparison keeps the first of equal rows and leaves number at 0 when no
            // row has an effect.
            if (d > largest) {
                largest = d;
                // Height rows are numbered on after the plan observations: row 5 after 120 of them
                // is 125, or -125 when uncontrolled.
                number = f >= 0.0f ? j + planRows : -(j + planRows);
            }
        }
        cols.card65Effect[c] = largest;
        cols.card65Observation[c] = number;
        const Text<14>& keyA = pts.key(pair.first);
        const Text<14>& keyB = pts.key(pair.second);
        std::string line(133, ' ');
        place(line, 1, fmt::writeRecord("(2X,A14,3X,A14)", {keyA.view(), keyB.view()}));
        // A negative number means the largest effect came from an uncontrolled row, so a text of
        // the same seven columns replaces the figure. The observation is still printed, without
        // its sign, while the stored column keeps it.
        const std::string effect =
            number >= 0 ? fmt::writeRecord("(F7.1)", {largest}) : std::string(notComputed.sub(81, 87));
        place(line, 35, effect);
        const std::string numberText = fmt::writeRecord("(I5)", {std::abs(number)});
        place(line, 45, numberText);
        line.resize(133, ' ');
        writeListing(line);
        XMLRECT(keyA.sub(1, 10), keyA.sub(11, 14), keyB.sub(1, 10), keyB.sub(11, 14), effect, "", "", numberText,
                "");
        ++work.lineCounter;
    }
    XMLRRECC();
}

}  // namespace zelo
