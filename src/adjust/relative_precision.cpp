/*
 * Computes how precisely the two points of a pair lie relative to each other and writes the
 * figures to the result tables, the listing and the XML output. Ellipses come from the cofactors
 * of the coordinate differences; rectangles come from the observation rows whose effects shift the
 * two points most against each other. The point at list-A position p owns unknowns 2p-1 (y) and 2p
 * (x), which ties the matrix, the effects and the pairs together. Both writers flag a pair that
 * cannot be computed with 'T', raise a message for it and go on.
 */
#include "adjust/relative_precision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "adjust/effect_block.h"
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

// Gon per radian (200/pi) and radians per gon (pi/200); a full circle is 400 gon.
constexpr float kRectangleRho = 63.6619759f;
constexpr float kRectangleRadians = 0.0157079641f;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

float q(std::span<const float> m, int j, int k) { return packedValue(m, unknownPosition(j, k)); }

// Columns first..last (1-based) of listing-text line n.
std::string_view textColumns(int n, int first, int last) {
    return listingTexts().line(n).view().substr(at(first - 1), at(last - first + 1));
}
std::string trimmed(std::string_view s) { return std::string(s.substr(0, at(TRIMLEN1(s)))); }
void listingLine(std::string_view s) { units::writeRecord(unitNumbers().listing, trimmed(s)); }
void listingTextLine(int n) { listingLine(listingTexts().line(n).view()); }

void raisePairMessage(int number, int pair) {
    runState().currentCard = pair;
    ERRMSG(number, kind::Number);
}

// The list-A positions of a pair; false when a point is not among the
// first nPts entries or both are the same.
bool pairPositions(const RelativePrecisionInputs& in, const PointPair& pair, int& p1, int& p2) {
    p1 = in.positions(pair.first);
    p2 = in.positions(pair.second);
    if (p1 > in.nPts) p1 = 0;
    if (p2 > in.nPts) p2 = 0;
    return p1 > 0 && p2 > 0 && p1 != p2;
}

// Places text into the 133-character line at columns first.. (1-based).
void place(std::string& line, int first, std::string_view text) {
    // Text running past the end of the line is cut off; the line never grows.
    for (std::size_t c = 0; c < text.size() && at(first - 1) + c < line.size(); ++c) line[at(first - 1) + c] = text[c];
}

std::string fixed(std::string_view format, float v) { return fmt::writeRecord(format, {v}); }
std::string blankFilled(std::string_view s, std::size_t width) {
    std::string r(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
}

// ---- relative ellipses ----

void ellipseHeading(int mode, bool full) {
    // The two title lines belong to the first page; later pages repeat just the column headings.
    if (full) {
        if (mode == 1) {
            listingLine("  " + std::string(textColumns(20, 40, 84)));
            listingLine("  " + std::string(textColumns(21, 40, 84)));
        } else {
            listingLine(textColumns(20, 1, 29));
            listingLine(textColumns(21, 1, 29));
        }
    }
    if (mode == 1) {
        std::string line(textColumns(22, 1, 61));
        const std::string_view tag = textColumns(122, 85, 86);
        place(line, 39, tag);
        place(line, 48, tag);
        listingLine(line);
    } else {
        listingTextLine(22);
    }
    listingTextLine(23);
}

}  // namespace

// Bearing in gon from the x axis towards y, brought into the right quadrant by the signs, with rho
// as gon per radian. For dy = 1, dx = -1 the arctangent gives -50 and the differing signs add 200,
// so 150. For dy = -1, dx = 1 both additions apply: -50 + 400 = 350. A zero displacement gives
// 100.
float displacementBearing(float dy, float dx, float rho) {
    if (dx == 0.0f) return dy < 0.0f ? 300.0f : 100.0f;
    if (dy == 0.0f) return dx < 0.0f ? 200.0f : 0.0f;
    float t = rho * std::atan(dy / dx);
    if (dx * dy < 0.0f) t += 200.0f;
    if (dy < 0.0f) t += 200.0f;
    return t;
}

RelativeEllipse relativeEllipse(std::span<const float> m, int p1, int p2, float m0) {
    // The packed matrix is addressed with row <= column, so the point with the lower position must
    // supply the row index of the mixed elements. Swapping the points negates both differences and
    // leaves the ellipse unchanged.
    const int l = std::min(p1, p2), h = std::max(p1, p2);
    const int yl = 2 * l - 1, xl = 2 * l, yh = 2 * h - 1, xh = 2 * h;
    // Cofactors of the differences by error propagation: with 5 and 4 on the diagonal and 3
    // between the points, the difference has 5 - 6 + 4 = 3. The sums run in double because nearly
    // equal values may cancel.
    const double qyy = static_cast<double>(q(m, yh, yh)) - 2.0 * q(m, yl, yh) + q(m, yl, yl);
    const double qxx = static_cast<double>(q(m, xh, xh)) - 2.0 * q(m, xl, xh) + q(m, xl, xl);
    const double qyx =
        static_cast<double>(q(m, yh, xh)) - q(m, yl, xh) - static_cast<double>(q(m, xl, yh)) + q(m, yl, xl);
    // The semi-axes are m0 times the roots of the eigenvalues (qxx + qyy ± w) / 2. For qxx = 4,
    // qyy = 1, qyx = 2: t = 3, w = 5, the eigenvalues are 5 and 0, and theta is 63.66 atan2(4, 8),
    // about 29.5 gon.
    const double t = qxx - qyy;
    const double w = std::sqrt(t * t + 4.0 * qyx * qyx);
    RelativeEllipse e;
    // With t + w zero, atan2 would give 0 for a zero qyx, although the major axis then lies along
    // y; a circle also gets 100. Otherwise theta lies between -100 and 100 gon, negative for a
    // negative qyx.
    e.theta = t + w == 0.0 ? 100.0 : 63.66 * std::atan2(2.0 * qyx, t + w);
    e.a = m0 * std::sqrt(0.5 * (qxx + qyy + w));
    // Rounding can push the smaller eigenvalue just below zero; b is then 0 instead of NaN.
    const double radicand = 0.5 * (qxx + qyy - w);
    e.b = radicand > 0.0 ? m0 * std::sqrt(radicand) : 0.0;
    return e;
}

void writeRelativeEllipses(const RelativePrecisionInputs& in, RelativePairResults& out) {
    const PointPairList& list = in.pairs.plan1;
    if (list.count < 1) return;
    RelativeEllipseTable& table = out.ellipses;
    table.reserve(list.count);
    NEWPAGE();
    ellipseHeading(in.mode, true);
    XMLRELLO(blankFilled(fmt::writeRecord("(I2)", {in.mode}), 16), "planimetric");
    const int linesPerPage = runState().linesPerPage;
    // Modes 1, 2 and 5 list the axes with two decimals, other modes with one; the XML values have
    // two in every mode.
    const bool fourDecimals = in.mode == 1 || in.mode == 2 || in.mode == 5;
    // Lines counted as used on the page. The start is 7 here and 5 after a page break, where the
    // two title lines are absent.
    int counter = 7;
    for (int n = 1; n <= list.count; ++n) {
        table.flag[n] = 'F';
        if (counter >= linesPerPage) {
            NEWPAGE();
            ellipseHeading(in.mode, false);
            counter = 5;
        }
        int p1 = 0, p2 = 0;
        if (!pairPositions(in, list[n], p1, p2)) {
            raisePairMessage(msg::RelativeEllipsePairNotComputable, n);
            // A pair without an ellipse still takes up one line in the page count.
            table.flag[n] = 'T';
            ++counter;
            continue;
        }
        const RelativeEllipse e = relativeEllipse(in.matrix, p1, p2, in.m0);
        float a = static_cast<float>(e.a);
        float b = static_cast<float>(e.b);
        const float theta = static_cast<float>(e.theta);
        // The XML texts are formed before the mode 1 scaling, so an axis of 2.00 is 2.00 in the
        // XML but 4.90 in the listing and the table.
        std::string xmlA = blankFilled(fixed("(F9.2)", a), 16);
        std::string xmlB = blankFilled(fixed("(F9.2)", b), 16);
        if (in.mode == 1) {
            a *= 2.45f;
            b *= 2.45f;
        }
        table.meanErrorA[n] = a;
        table.meanErrorB[n] = b;
        std::string textA, textB;
        if (in.m0Valid) {
            const std::string_view format = fourDecimals ? "(F9.2)" : "(F9.1)";
            textA = fixed(format, a);
            textB = fixed(format, b);
            table.azimuthA[n] = theta;
        } else {
            // Without a valid m0 the axes are replaced by a fixed text in the listing and the XML.
            // Theta does not depend on m0 and is still written to both, while the table's azimuth
            // is set to 0.
            textA = textB = std::string(textColumns(45, 50, 58));
            xmlA = xmlB = blankFilled(textA, 16);
            table.azimuthA[n] = 0.0f;
        }
        const Text<14>& k1 = in.points.key(list[n].first);
        const Text<14>& k2 = in.points.key(list[n].second);
        units::writeRecord(unitNumbers().listing, fmt::writeRecord("(2X,A14,3X,A14,2A9,F9.1)",
                                                                   {k1.view(), k2.view(), textA, textB, theta}));
        const std::string xmlTheta = blankFilled(fixed("(F9.1)", theta), 16);
        XMLELLI(k1.view().substr(0, 10), k1.view().substr(10, 4), k2.view().substr(0, 10), k2.view().substr(10, 4),
                xmlA, xmlB, xmlTheta);
        ++counter;
    }
    XMLRELLC();
}

// Returns one rectangle per pair, in the order of pairs, whose positions must lie in 1..nPts. Side
// na is the longest relative displacement a single row causes; nb is the largest component across
// the direction of na. All pairs share each row's effects, so these are formed once per sweep, not
// once per pair.
std::vector<RelativeRectangle> relativeRectangles(const RelativePrecisionInputs& in,
                                                  std::span<const std::array<int, 2>> pairs) {
    std::vector<RelativeRectangle> result(pairs.size());
    if (pairs.empty()) return result;
    // The coordinate unknowns of the pairs' points, and each one's place.
    std::vector<int> slotOf(at(2 * in.nPts) + 1, -1);
    std::vector<int> targets;
    // Marks the wanted unknowns with 0, then numbers them in ascending order. A pair (1, 3) maps
    // unknowns 1, 2, 5, 6 to places 0 to 3, and a point shared by several pairs is held once.
    for (const std::array<int, 2>& p : pairs)
        for (int point : p)
            for (int v : {2 * point - 1, 2 * point}) slotOf[at(v)] = 0;
    for (int v = 1; v <= 2 * in.nPts; ++v)
        if (slotOf[at(v)] == 0) {
            slotOf[at(v)] = static_cast<int>(targets.size());
            targets.push_back(v);
        }
    EffectBlock block(in.matrix, in.eqIndex, in.eqCoefCopy, in.detectFactor, in.rowFlag, targets);
    std::vector<float> effect(targets.size(), 0.0f);
    auto delta = [&](const std::array<int, 2>& p, float& dy, float& dx) {
        dy = effect[at(slotOf[at(2 * p[1] - 1)])] - effect[at(slotOf[at(2 * p[0] - 1)])];
        dx = effect[at(slotOf[at(2 * p[1])])] - effect[at(slotOf[at(2 * p[0])])];
    };
    // Two sweeps are needed because nb is measured across azimuthA, which is final only after
    // every row has competed for na.
    for (int sweep = 1; sweep <= 2; ++sweep)
        for (int first = 1; first <= in.rows; first += kEffectBlockRows) {
            const int last = std::min(in.rows, first + kEffectBlockRows - 1);
            // The block must be gathered before effects is asked for one of its rows.
            block.gather(first, last);
            for (int j = first; j <= last; ++j) {
                // Rows with bit 0 of their flag set take no part in either side.
                if ((in.rowFlag[at(j)] & 1) != 0) continue;
                block.effects(j, effect);
                // The sign of the row number records a negative detectFactor: row 12 becomes -12,
                // and the writer then prints a text in place of the figure.
                const int row = in.detectFactor[at(j)] < 0.0f ? -j : j;
                for (std::size_t n = 0; n < pairs.size(); ++n) {
                    float dy = 0.0f, dx = 0.0f;
                    delta(pairs[n], dy, dx);
                    const float l = std::sqrt(dy * dy + dx * dx);
                    RelativeRectangle& e = result[n];
                    if (sweep == 1) {
                        // The strict comparison keeps the earliest row among equals.
                        if (l > e.na) {
                            e.na = l;
                            e.azimuthA = displacementBearing(dy, dx, kRectangleRho);
                            e.nrA = row;
                        }
                        continue;
                    }
                    if (!(l > e.nb)) continue;  // |l sin| never exceeds l
                    // No quadrant correction is needed: a shift of 200 gon changes only the sign
                    // of the sine, and the absolute value is taken.
                    const float theta =
                        dx == 0.0f ? (dy < 0.0f ? 300.0f : 100.0f) : kRectangleRho * std::atan(dy / dx);
                    // Component at right angles to side na: a displacement of 5 lying 30 gon off
                    // azimuthA gives 5 sin(27 degrees), about 2.27.
                    const float c = std::fabs(l * std::sin((theta - e.azimuthA) * kRectangleRadians));
                    if (c > e.nb) {
                        e.nb = c;
                        e.nrB = row;
                    }
                }
            }
        }
    return result;
}

void writeRelativeRectangles(const RelativePrecisionInputs& in, RelativePairResults& out) {
    const PointPairList& list = in.pairs.plan2;
    if (list.count < 1) return;
    RelativeRectangleTable& table = out.rectangles;
    table.reserve(list.count);
    // Every computable pair's figures at once: each row's effects are
    // formed once for all pairs.
    std::vector<std::array<int, 2>> positions;
    // Maps a list number to its place in figures, -1 when not computable. If the second of three
    // pairs fails, entries 1 to 3 are 0, -1, 1.
    std::vector<int> pairOf(at(list.count) + 1, -1);
    for (int n = 1; n <= list.count; ++n) {
        int p1 = 0, p2 = 0;
        if (!pairPositions(in, list[n], p1, p2)) continue;
        pairOf[at(n)] = static_cast<int>(positions.size());
        positions.push_back({p1, p2});
    }
    const std::vector<RelativeRectangle> figures = relativeRectangles(in, positions);

    XMLRRECO("planimetric");
    NEWPAGE();
    listingTextLine(189);
    listingTextLine(190);
    listingTextLine(in.robust ? 209 : 191);
    listingTextLine(192);
    const int linesPerPage = runState().linesPerPage;
    const std::string uncontrolled(textColumns(45, 81, 87));
    int counter = 7;
    for (int n = 1; n <= list.count; ++n) {
        table.flag[n] = 'F';
        if (counter >= linesPerPage) {
            NEWPAGE();
            listingTextLine(191);
            listingTextLine(192);
            counter = 5;
        }
        if (pairOf[at(n)] < 0) {
            raisePairMessage(msg::RelativeRectanglePairNotComputable, n);
            table.flag[n] = 'T';
            ++counter;
            continue;
        }
        const RelativeRectangle& e = figures[at(pairOf[at(n)])];
        // The table keeps the figures and the signed row numbers even where the listing shows a
        // text instead.
        table.na[n] = e.na;
        table.nb[n] = e.nb;
        table.azimuthA[n] = e.azimuthA;
        table.nrA[n] = e.nrA;
        table.nrB[n] = e.nrB;
        const Text<14>& k1 = in.points.key(list[n].first);
        const Text<14>& k2 = in.points.key(list[n].second);
        // The replacement text is seven columns wide like F7.1, so the columns stay aligned; the
        // row number is printed without its sign either way.
        const std::string na = e.nrA >= 0 ? fixed("(F7.1)", e.na) : uncontrolled;
        const std::string nb = e.nrB >= 0 ? fixed("(F7.1)", e.nb) : uncontrolled;
        const std::string azimuth = fixed("(F7.1)", e.azimuthA);
        const std::string rowA = fmt::writeRecord("(I5)", {std::abs(e.nrA)});
        const std::string rowB = fmt::writeRecord("(I5)", {std::abs(e.nrB)});
        std::string line(133, ' ');
        // The two keys fill columns 1 to 33; the fields placed after them must start beyond that
        // and not overlap, since place overwrites what is there.
        place(line, 1, fmt::writeRecord("(2X,A14,3X,A14)", {k1.view(), k2.view()}));
        place(line, 35, na);
        place(line, 44, nb);
        place(line, 53, azimuth);
        place(line, 68, rowA);
        place(line, 78, rowB);
        units::writeRecord(unitNumbers().listing, line);
        XMLRECT(k1.view().substr(0, 10), k1.view().substr(10, 4), k2.view().substr(0, 10), k2.view().substr(10, 4), na,
                nb, azimuth, rowA, rowB);
        ++counter;
    }
    XMLRRECC();
}

}  // namespace zelo
