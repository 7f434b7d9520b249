/*
 * Reduces measured distances to the ellipsoid or to sea level, adds the scale of the map
 * projection where the coordinate system calls for it, and lists the rows in a paged table and in
 * the XML output. REDDIST builds a DistanceReduction, whose constructor settles the constants and
 * indexes the HW rows; run() then walks the DS and DB stations. For each row reduceRow() sees to
 * page and station header, has compute() find the slope and scale, and prints the result.
 * compute() overwrites the observation, so the measured value must be read before it.
 */
#include "adjust/distance_reduction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "geodesy/line_geometry.h"
#include "input/reader_characters.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_distance_reduction.h"

namespace zelo {

// ---------------------------------------------------------------------------
// The index of the elevation angles.

std::uint64_t ElevationAngleIndex::pairKey(int s, int t) {
    // Both numbers pass through 32 bits first, so a negative t cannot spread its sign into the
    // upper half that holds s. For s = 3 and t = 7 the key is 3 * 2^32 + 7; the reverse direction
    // gives a different key.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(s)) << 32 | static_cast<std::uint32_t>(t);
}

// Equal heights compare equal (0.0 and -0.0 alike).
std::uint32_t ElevationAngleIndex::heightBits(float h) { return std::bit_cast<std::uint32_t>(h + 0.0f); }

// Rows count from 1, and station j owns those from rangeEnd[j - 1] + 1 to rangeEnd[j]: with ends
// 0, 4, 9 station 2 owns rows 5 to 9. Element 0 of rangeEnd must therefore exist.
ElevationAngleIndex::ElevationAngleIndex(const StationTable& stations, const ObservationTable& observations,
                                         int stationCount) {
    for (int j = 1; j <= stationCount; ++j) {
        const auto sj = static_cast<std::size_t>(j);
        if (stations.typeCode[sj] != "HW") continue;
        const int s = stations.stationPoint[sj];
        for (int k = stations.rangeEnd[sj - 1] + 1; k <= stations.rangeEnd[sj]; ++k) {
            const auto sk = static_cast<std::size_t>(k);
            // The negated comparison drops a NaN accuracy together with the negative ones.
            if (!(observations.accuracy[sk] >= 0.0f) || observations.group[sk] == 2) continue;
            entries_.push_back(Entry{pairKey(s, observations.target[sk]), heightBits(observations.auxiliary1[sk]),
                                     heightBits(observations.auxiliary2[sk]), k});
        }
    }
    // Heights are ordered by bit pattern, which is not numeric order for negative values;
    // forward() only needs to search in the same order. The row comes last so that rows of equal
    // heights end up ascending.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.pair != b.pair) return a.pair < b.pair;
        if (a.ih != b.ih) return a.ih < b.ih;
        if (a.sh != b.sh) return a.sh < b.sh;
        return a.row < b.row;
    });
    lines_.reserve(entries_.size());
    for (std::size_t at = 0; at < entries_.size();) {
        std::size_t end = at;
        // Within a pair the heights sort before the row, so the first and last entries need not
        // hold the extreme rows and the whole group is searched.
        int lowest = entries_[at].row, highest = entries_[at].row;
        while (end < entries_.size() && entries_[end].pair == entries_[at].pair) {
            lowest = std::min(lowest, entries_[end].row);
            highest = std::max(highest, entries_[end].row);
            ++end;
        }
        lines_.emplace(entries_[at].pair, Line{at, end, lowest, highest});
        at = end;
    }
}

// Picks the HW row from s to t for the distance in the given row, or 0 when the pair has none.
// Exactly equal heights come first: with such rows 12, 30 and 45, row 20 gets 30 and row 50 gets
// 45. Without equal heights, rows 12 and 45 give 12 for row 20 but 45 for row 5.
int ElevationAngleIndex::forward(int s, int t, float ih, float sh, int row) const {
    const auto line = lines_.find(pairKey(s, t));
    if (line == lines_.end()) return 0;
    const Line& l = line->second;
    const std::uint32_t ihBits = heightBits(ih), shBits = heightBits(sh);
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(l.begin);
    const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(l.end);
    // The rows of equal heights, ascending.
    struct Heights {
        std::uint32_t ih, sh;
    };
    // equal_range compares in both directions, hence the two overloads. The order must match the
    // constructor's sort, with the row left out so that the range covers all rows of equal
    // heights.
    struct Order {
        bool operator()(const Entry& e, const Heights& h) const { return e.ih != h.ih ? e.ih < h.ih : e.sh < h.sh; }
        bool operator()(const Heights& h, const Entry& e) const { return h.ih != e.ih ? h.ih < e.ih : h.sh < e.sh; }
    };
    const auto [lower, upper] = std::equal_range(first, last, Heights{ihBits, shBits}, Order{});
    if (lower != upper) {
        // Upwards from row + 1 the first met is the smallest row above;
        // downwards the first met is the largest row below.
        const auto above = std::upper_bound(lower, upper, row, [](int r, const Entry& e) { return r < e.row; });
        if (above != upper) return above->row;
        return (upper - 1)->row;
    }
    // The last candidate met: the lowest row below when there is one (the
    // downward scan ends there), else the highest row above.
    return l.lowest < row ? l.lowest : l.highest;
}

// Ignores the heights. compute() calls it with station and target swapped to find the reverse
// angle.
int ElevationAngleIndex::first(int s, int t) const {
    const auto line = lines_.find(pairKey(s, t));
    return line == lines_.end() ? 0 : line->second.lowest;
}

namespace {

// Units of 1e-5 gon per radian of bearings and elevation angles here.
constexpr double kRho = 6366197.7;
// The curvature constant of the Swiss and local systems.
constexpr double kSwissCurvature = 0.001563;

// Lines of the listing-text table.
constexpr int kTitleEllipsoid = 9;
constexpr int kTitleSeaLevel = 10;
constexpr int kSubtitle = 11;
constexpr int kHeadingEllipsoid = 12;
constexpr int kHeadingSeaLevel = 13;
constexpr int kHeadingSecond = 14;
constexpr int kTags = 15;

std::string formatted(std::string_view format, double v) { return fmt::writeRecord(format, {v}); }

// Writes text into the 133-character line from column col (1-based).
void put(std::string& line, int col, std::string_view text) {
    // A column past the end writes nothing and longer text is cut, so the line keeps its length.
    const auto at = static_cast<std::size_t>(col - 1);
    if (at >= line.size()) return;
    line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
}

// What the reduction of one distance row found.
struct RowResult {
    double reduced = 0.0;     // s_r, m
    double heightDiff = 0.0;  // delta h, m
    double kontr = 0.0;       // half the discrepancy of both angles, mm
    // Growth of the height difference, in mm, that would shorten the horizontal distance by 1 mm;
    // stays 0 for DB rows.
    double ed1mm = 0.0;
    int forwardRow = 0;       // elevation angle used from the station; 0 none
    int reverseRow = 0;       // from the target; 0 none
    // Set when the point heights gave no usable slope; reduceRow() then counts one more line on
    // the page.
    bool coordinatePathMessage = false;
};

class DistanceReduction {
public:
    explicit DistanceReduction(const DistanceReductionTables& job)
        : p_(job.points), st_(job.stations), obs_(job.observations), cp_(job.controls),
          stationCount_(job.stations.count()),
          index_(job.stations, job.observations, stationCount_) {
        // In deflection modes 1 and 3 the angles are corrected for the deflection and the
        // undulations are added to the heights. Otherwise N() gives 0 and the deflection term is
        // skipped, so the same formulas serve both cases.
        toEllipsoid_ = cp_.DeflectionMode == 1 || cp_.DeflectionMode == 3;
        fromCoordinates_ = cp_.DistReductionMode > 0;
        ellipsoidal_ = (cp_.Ellipsoidal & 1) != 0;
        local_ = cp_.CoordSystem == "LOC";
        swiss_ = cp_.CoordSystem == "CH";
        R_ = p_.MeanRadius;
        if (swiss_ || local_) {
            K_ = kSwissCurvature;
        } else {
            // N and M are the radii of curvature across and along the meridian at the mean
            // latitude. K_ is half their difference relative to R_, so a and R_ need the same
            // unit; compute() applies it with cos(2 * alpha) to let the curvature vary with
            // direction.
            const double a = cp_.EllipsoidA;
            const double e2 = cp_.EllipsoidE2;
            const double sinPhi = std::sin(p_.MeanLatitude);
            const double W = std::sqrt(1.0 - e2 * sinPhi * sinPhi);
            const double N = a / W;
            const double M = a * (1.0 - e2) / (W * W * W);
            K_ = (N - M) / (2.0 * R_);
        }
        // The share of earth curvature left after refraction: a coefficient of 0.13 leaves 0.87.
        refraction_ = 1.0f - cp_.RefractionCoeff;
        twoR_ = 2.0 * R_;
        invR2_ = 1.0 / (R_ * R_);
        // Selects four decimals instead of three for distances and height differences, with the
        // matching column formats.
        wide_ = cp_.ProgVersion == 1 || cp_.ProgVersion == 2 || cp_.ProgVersion == 5;
        linesPerPage_ = runState().linesPerPage;
        unit_ = unitNumbers().listing;
    }

    void run() {
        const ListingTextTable& texts = listingTexts();
        heading_ = texts.line(toEllipsoid_ ? kHeadingEllipsoid : kHeadingSeaLevel).view();
        second_ = texts.line(kHeadingSecond).view();
        // The tags are columns 1 to 6 and 11 to 16. The line needs at least 10 characters, since
        // substr throws when its start lies past the end.
        const std::string_view tags = texts.line(kTags).view();
        horizontalTag_ = tags.substr(0, 6);
        fixedTag_ = tags.substr(10, 6);

        XMLDREDO(toEllipsoid_);
        NEWPAGE();
        writeLine(texts.line(toEllipsoid_ ? kTitleEllipsoid : kTitleSeaLevel).view());
        writeLine(texts.line(kSubtitle).view());
        writeLine(heading_);
        writeLine(second_);
        // Four lines follow NEWPAGE here, so the page top counts as 3; the page break in
        // reduceRow() writes two lines and sets 5 on the same basis.
        count_ = 7;
        for (int j = 1; j <= stationCount_; ++j) {
            const auto sj = static_cast<std::size_t>(j);
            const Text<2>& type = st_.typeCode[sj];
            const bool slope = type == "DS";
            if (!slope && type != "DB") continue;
            const int s = st_.stationPoint[sj];
            if (s < 1) continue;
            for (int i = st_.rangeEnd[sj - 1] + 1; i <= st_.rangeEnd[sj]; ++i) {
                // A row without a valid target is neither reduced nor listed, and its value stays
                // as measured.
                if (obs_.target[static_cast<std::size_t>(i)] < 1) continue;
                reduceRow(j, s, i, slope);
            }
        }
        XMLDREDC();
    }

private:
    void writeLine(std::string_view text) {
        std::string line(133, ' ');
        put(line, 1, text.substr(0, std::min<std::size_t>(text.size(), 133)));
        units::writeRecord(unit_, line);
    }

    // The row goes into the run state first, so that it is already there when ERRMSG runs.
    void raise(int number, int row) {
        runState().currentCard = row;
        ERRMSG(number, kind::Number);
    }

    // H is in 1e-4 m but the undulation in metres, so formulas joining them scale one of the two.
    double H(int r) const { return p_.H[static_cast<std::size_t>(r)]; }
    double N(int r) const { return toEllipsoid_ ? p_.undulation[static_cast<std::size_t>(r)] : 0.0; }

    // The elevation angle of row k corrected for the deflection at point q
    // (sign -1 from the station, +1 from the target), then for curvature and
    // refraction along the distance; radians.
    double correctedAngle(int k, int q, double alpha, double sign, double distance01mm) const {
        // The angle is in 1e-5 gon and the factor 10 brings xi and eta to that unit; the division
        // by kRho must come before the cosine. With refraction_ 0.87 and a radius of 6370 km, a
        // level sight over 1000 m gains 6.83e-5 rad, about 0.0043 gon.
        double beta = obs_.value[static_cast<std::size_t>(k)];
        if (toEllipsoid_) {
            const auto sq = static_cast<std::size_t>(q);
            beta += sign * 10.0 * (p_.xi[sq] * std::cos(alpha) + p_.eta[sq] * std::sin(alpha));
        }
        beta /= kRho;
        return beta + distance01mm * refraction_ * std::cos(beta) / twoR_;
    }

    // Stores the reduced length of row i in the observation table. A DS row takes its slope from
    // the forward angle, the reverse angle or the mean of both, and from the point heights when
    // neither is usable.
    RowResult compute(int s, int t, int i, bool slope) {
        const auto si = static_cast<std::size_t>(i);
        const auto ss = static_cast<std::size_t>(s);
        const auto stt = static_cast<std::size_t>(t);
        RowResult r;
        const double D = obs_.value[si] * 1e-4;
        const double ih = obs_.auxiliary1[si];
        const double sh = obs_.auxiliary2[si];

        if (H(s) == 0.0 || H(t) == 0.0) raise(msg::ZeroHeightInDistanceReduction, i);

        double bearing = 0.0, length = 0.0;
        CALCDISAZ(p_.y[ss], p_.x[ss], p_.y[stt], p_.x[stt], 0.0, bearing, length, cp_.EllipsoidA,
                  cp_.EllipsoidE2, ellipsoidal_ ? -1 : 0);
        const double alpha = bearing / kRho;

        double u = 0.0, d = 0.0;
        double deltaM = 0.0;
        // A DB length is taken as already horizontal, at the height of the target mark, so only
        // the scale factor remains to be applied.
        if (!slope) {
            r.heightDiff = (H(t) - H(s)) * 1e-4 + N(t) - N(s);
            const double h = H(t) + (sh + N(t)) * 10000.0;
            u = h / R_;
            d = D;
        } else {
            double dhForward = 0.0, betaForward = 0.0, dhReverse = 0.0, betaReverse = 0.0;
            if (!fromCoordinates_) {
                const float fih = obs_.auxiliary1[si], fsh = obs_.auxiliary2[si];
                int k = index_.forward(s, t, fih, fsh, i);
                if (k > 0) {
                    const auto sk = static_cast<std::size_t>(k);
                    const double bc = correctedAngle(k, s, alpha, -1.0, obs_.value[si]);
                    // The extra rise of the distance's sight over the angle's sight. If the angle
                    // has heights 1.5 and 1.5 m and the distance 1.5 and 2.0 m, delta is 0.5 m,
                    // and a level sight over 100 m turns by asin(0.005), about 0.32 gon.
                    const double delta = (obs_.auxiliary1[sk] + sh) - (obs_.auxiliary2[sk] + ih);
                    // For a distance of zero or less, c = 2 fails the test below, which avoids the
                    // division and keeps asin in its range.
                    const double c = D > 0.0 ? delta * std::cos(bc) / D : 2.0;
                    if (std::abs(c) < 1.0) {
                        betaForward = bc + std::asin(c);
                        dhForward = ih - sh + D * std::sin(betaForward);
                    } else {
                        raise(msg::ElevationAngleNotTransferable, i);
                        k = 0;
                    }
                }
                int k2 = 0;
                // The reverse row is chosen without regard to heights; the transfer below makes up
                // for their difference. An instrument height within 0.01 of 10 rules out a reverse
                // angle.
                if (!(std::abs(obs_.auxiliary1[si] - 10.0f) < 0.01f)) k2 = index_.first(t, s);
                if (k2 > 0) {
                    const auto sk = static_cast<std::size_t>(k2);
                    const double bc = correctedAngle(k2, t, alpha, 1.0, obs_.value[si]);
                    // Seen from the target, sh belongs to the instrument end and ih to the sighted
                    // end, so they change places.
                    const double delta = (obs_.auxiliary1[sk] + ih) - (obs_.auxiliary2[sk] + sh);
                    const double c = D > 0.0 ? delta * std::cos(bc) / D : 2.0;
                    if (std::abs(c) < 1.0) {
                        const double b2 = bc + std::asin(c);
                        // The signs are turned so that height difference and slope again run from
                        // station to target and can be averaged with the forward ones.
                        dhReverse = ih - sh - D * std::sin(b2);
                        betaReverse = -b2;
                    } else {
                        raise(msg::ElevationAngleNotTransferable, i);
                        k2 = 0;
                    }
                }
                // Both angles count only when they are two rows (a line
                // from a point to itself finds one row both ways).
                if (k2 == k) k2 = 0;
                r.forwardRow = k;
                r.reverseRow = k2;
            }
            double beta = 0.0;
            if (r.forwardRow > 0 && r.reverseRow > 0) {
                // Forward 12.345 m and reverse 12.341 m give a mean of 12.343 m and a kontr of 2.0
                // mm.
                r.heightDiff = (dhForward + dhReverse) / 2.0;
                r.kontr = (dhForward - dhReverse) * 500.0;
                beta = (betaForward + betaReverse) / 2.0;
            } else if (r.forwardRow > 0) {
                r.heightDiff = dhForward;
                beta = betaForward;
            } else if (r.reverseRow > 0) {
                r.heightDiff = dhReverse;
                beta = betaReverse;
            } else {
                r.heightDiff = (H(t) - H(s)) * 1e-4 + N(t) - N(s);
                // dm is the rise of the sight itself, between the marks. If D is not longer than
                // |dm| there is no triangle: beta stays 0 and D is reduced as if horizontal. The
                // test also excludes D = 0 before the division by D.
                const double dm = r.heightDiff - ih + sh;
                const double rad = D * D - dm * dm;
                if (rad <= 0.0) {
                    raise(msg::ElevationAngleNotTransferable, i);
                    r.coordinatePathMessage = true;
                } else {
                    const double c = std::cos(std::sqrt(rad) * 10000.0 / twoR_) * dm / D;
                    if (std::abs(c) > 1.0) {
                        raise(msg::ElevationAngleNotTransferable, i);
                        r.coordinatePathMessage = true;
                    } else {
                        beta = std::asin(c);
                    }
                }
            }
            // Height of the middle of the sight in 1e-4 m, the unit of R_, so that u is a pure
            // ratio.
            const double h = (H(s) + H(t)) / 2.0 + (ih + sh) / 2.0 * 10000.0 + (N(s) + N(t)) / 2.0 * 10000.0;
            u = h / R_;
            d = D * std::cos(beta);
            deltaM = r.heightDiff - ih + sh;
        }

        // Projection term.
        double p = 0.0;
        if (!ellipsoidal_ && !local_) {
            // The scale grows with the x offset from point 1, which must therefore hold the
            // reference x. sum / 2 is the mean offset: both ends 100 km away, with a radius of
            // 6370 km, give about 1.23e-4, or 123 mm per km.
            if (swiss_) {
                const double x1 = p_.x[1];
                const double sum = p_.x[stt] + p_.x[ss] - 2.0 * x1;
                const double diff = p_.x[stt] - p_.x[ss];
                p = (sum * sum / 8.0 + diff * diff / 24.0) * invR2_;
            } else {
                const LineReduction line = reduceGridLine(onEllipsoid(s), onEllipsoid(t), p_.x[ss], p_.y[ss],
                                                          p_.x[stt], p_.y[stt], 0.0);
                raiseLineReductionMessages(line);
                p = line.scale;
            }
        }

        const double cos2a = std::cos(2.0 * alpha);
        const double du = d * 10000.0;
        // 1 - u + u * u is the series for R / (R + h): at 500 m and a radius of 6370 km, u is
        // 7.85e-5 and 1000 m lose 78.5 mm. The du term turns chord into arc. Rounding the factor
        // to float moves 1000 m by at most about 0.06 mm.
        const auto F = static_cast<float>(1.0 - u + u * u - K_ * cos2a * u +
                                          du * du * (0.5 + K_ * cos2a) / 12.0 * invR2_ + p);
        r.reduced = F * d;
        obs_.value[si] = r.reduced * 10000.0;

        if (slope) {
            // Follows from Pythagoras with D in place of the horizontal length. For D = 100 m a
            // level sight gives 447.2 mm, a rise of 10 m only 10.0 mm. Below 0.5 mm of distance
            // the radicand can turn negative, which yields 0.
            const double radicand = deltaM * deltaM + 0.002 * D - 1e-6;
            r.ed1mm = radicand > 0.0 ? 1000.0 * (std::sqrt(radicand) - std::abs(deltaM)) : 0.0;
        }
        return r;
    }

    // Point r converted to the ellipsoid, once per call.
    const GridPointOnEllipsoid& onEllipsoid(int r) {
        const auto sr = static_cast<std::size_t>(r);
        // Sized for the full point capacity at first use: compute() holds references to two
        // elements at once, and a resize by the second call would invalidate the first.
        if (converted_.size() <= sr) {
            converted_.resize(std::max<std::size_t>(sr + 1, static_cast<std::size_t>(p_.capacity()) + 1));
            ends_.resize(converted_.size());
        }
        if (!converted_[sr]) {
            ends_[sr] = convertGridPoint(p_.x[sr], p_.y[sr], cp_.CoordSystem);
            converted_[sr] = 1;
        }
        return ends_[sr];
    }

    void stationHeader(int j, int s) {
        const auto sj = static_cast<std::size_t>(j);
        const Text<14>& key = p_.key(s);
        const std::string group = groupDesignation(st_.stationGroup[sj], 4);
        const float ih = st_.instrumentHeight[sj];
        const std::vector<std::string> lines = fmt::writeRecords(
            fmt::formatCache("(/,2X,A14,11X,A4,F8.4,10X,A8,2X,A18,2X,A12,/,'  --------------')"),
            std::vector<fmt::Value>{key, group, ih, st_.fbuch[sj], st_.verdat[sj], st_.weather[sj]});
        for (const std::string& line : lines) units::writeRecord(unit_, line);
        // The format gives three records: a blank line, the station data and the rule.
        count_ += 3;
        remembered_ = key;
        haveStation_ = true;
        XMLDRSTA(key.sub(1, 10), key.sub(11, 14), group, fmt::writeRecord("(F8.4)", {ih}), st_.fbuch[sj].view(),
                 st_.verdat[sj].view(), st_.weather[sj].view());
    }

    void reduceRow(int j, int s, int i, bool slope) {
        const auto si = static_cast<std::size_t>(i);
        const int t = obs_.target[si];
        const Text<14>& stationKey = p_.key(s);
        const bool otherStation = !haveStation_ || !(stationKey == remembered_);
        // With 62 lines per page a row breaks at a count of 61, but already at 58 when a station
        // header is due, so that the header is not left without its first row.
        if (count_ >= linesPerPage_ - 1 || (count_ >= linesPerPage_ - 4 && otherStation)) {
            NEWPAGE();
            haveStation_ = false;
            writeLine(heading_);
            writeLine(second_);
            count_ = 5;
        }
        // Tested again because a page break clears haveStation_ and so repeats the header.
        // Consecutive stations with the same point key share one header.
        if (!haveStation_ || !(stationKey == remembered_)) stationHeader(j, s);

        // Must precede compute(), which replaces this value by the reduced length.
        const double D = obs_.value[si] * 1e-4;
        const float ih = obs_.auxiliary1[si], sh = obs_.auxiliary2[si];
        // Only DS rows can be fixed, so at most one of the two tags applies; a tag takes the place
        // of both heights.
        const bool fixed = slope && std::abs(obs_.accuracy[si] - 90.0f) < 0.0005f;
        const RowResult r = compute(s, t, i, slope);
        if (r.coordinatePathMessage) ++count_;

        // The row line.
        const Text<14>& targetKey = p_.key(t);
        const int rowGroup = obs_.group[si];
        std::string line(133, ' ');
        const std::string group = groupDesignation(rowGroup, wide_ ? 3 : 4);
        // The tab positions leave gaps that the put() calls below fill: the angle from column 60
        // and kontr in 96 to 103, just before T104.
        put(line, 1,
            fmt::writeRecord(wide_ ? "(2X,A14,F12.4,A3,T47,F12.4,T85,F11.4,T104,F7.1)"
                                   : "(2X,A14,F11.3,A4,T47,F11.3,T85,F10.3,T104,F7.1)",
                             {targetKey, D, group, r.reduced, r.heightDiff, r.ed1mm}));
        std::string_view tag;
        if (!slope) tag = horizontalTag_;
        if (fixed) tag = fixedTag_;
        if (tag.empty()) {
            put(line, 32, fmt::writeRecord(wide_ ? "(2F8.4)" : "(2F7.3)", {ih, sh}));
        } else {
            put(line, 34, tag);
        }
        const std::string_view angleFormat = wide_ ? "(F9.5,2F8.4)" : "(F8.4,2F8.3)";
        auto angleText = [&](int k) {
            const auto sk = static_cast<std::size_t>(k);
            return fmt::writeRecord(angleFormat, {obs_.value[sk] * 1e-5, obs_.auxiliary1[sk], obs_.auxiliary2[sk]});
        };
        if (r.forwardRow > 0) put(line, 60, angleText(r.forwardRow));
        const bool both = r.forwardRow > 0 && r.reverseRow > 0;
        const std::string kontr = both ? fmt::writeRecord("(F8.1)", {r.kontr}) : std::string(8, ' ');
        put(line, 96, kontr);
        units::writeRecord(unit_, line);
        ++count_;
        // The reverse angle gets a line of its own under the forward one's columns, which the page
        // count must include.
        if (r.reverseRow > 0) {
            std::string second(133, ' ');
            put(second, 60, angleText(r.reverseRow));
            units::writeRecord(unit_, second);
            ++count_;
        }

        // The XML target.
        const std::string ihText = tag.empty() ? formatted("(F13.5)", ih) : std::string(tag);
        const std::string shText = tag.empty() ? formatted("(F13.5)", sh) : std::string(tag);
        XMLDRTGO(targetKey.sub(1, 10), targetKey.sub(11, 14), formatted("(F13.5)", D),
                 groupDesignation(rowGroup, 3), ihText, shText, formatted("(F13.5)", r.reduced),
                 formatted("(F13.5)", r.heightDiff), fmt::writeRecord("(F8.1)", {r.ed1mm}), kontr);
        auto sighting = [&](int k, auto writer) {
            const auto sk = static_cast<std::size_t>(k);
            writer(formatted("(F13.5)", obs_.value[sk] * 1e-5),
                   formatted("(F13.5)", static_cast<double>(obs_.auxiliary1[sk])),
                   formatted("(F13.5)", static_cast<double>(obs_.auxiliary2[sk])));
        };
        // Both sightings must be written between XMLDRTGO and XMLDRTGC to belong to this target.
        if (r.forwardRow > 0)
            sighting(r.forwardRow, [](const std::string& a, const std::string& b, const std::string& c) {
                XMLDROUT(a, b, c);
            });
        if (r.reverseRow > 0)
            sighting(r.reverseRow, [](const std::string& a, const std::string& b, const std::string& c) {
                XMLDRINC(a, b, c);
            });
        XMLDRTGC();
    }

    const PointTable& p_;
    const StationTable& st_;
    ObservationTable& obs_;
    const ControlParameters& cp_;
    // Must stay declared before index_: members are initialised in declaration order, and index_
    // is built from this count.
    int stationCount_;
    ElevationAngleIndex index_;

    bool toEllipsoid_ = false, fromCoordinates_ = false, ellipsoidal_ = false, local_ = false, swiss_ = false;
    bool wide_ = false;
    double R_ = 0.0, K_ = 0.0, twoR_ = 0.0, invR2_ = 0.0;
    float refraction_ = 0.87f;
    int linesPerPage_ = 62;
    int unit_ = 0;

    // Both are indexed by point number; an element of ends_ is valid only once its flag in
    // converted_ is 1.
    std::vector<GridPointOnEllipsoid> ends_;
    std::vector<unsigned char> converted_;

    std::string heading_, second_;
    std::string horizontalTag_, fixedTag_;
    // Lines used on the current page, kept by hand: whatever writes a listing line has to advance
    // it, or the page breaks shift.
    int count_ = 0;
    Text<14> remembered_;
    bool haveStation_ = false;
};

}  // namespace

// Works in place on the observation table, so a second call on the same tables would reduce the
// reduced lengths again.
void REDDIST(const DistanceReductionTables& job) { DistanceReduction(job).run(); }

}  // namespace zelo
