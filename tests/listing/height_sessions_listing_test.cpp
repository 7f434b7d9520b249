// GPS height sessions in the altimetric listing: the session heading with
// its parameter lines, the continued heading after a page break and after
// a levelling station, the tilt check, the XML station with transParam,
// and the residuals of the session rows against a computation written in
// the test from the session model (the observed vector of the session
// turned back by its tilts about the reference point, shifted and scaled)
// and against the height adjustment's own residuals of the same rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adjust/levelling_reference.h"
#include "height_listing_lines.h"
#include "adjust/normal_matrix.h"
#include "common/listing_texts.h"
#include "listing/height_listing.h"
#include "runtime/format.h"

namespace zelo::heighttest {
namespace {

constexpr double kPi = std::numbers::pi;

// A session's parameters as the listing reads them; a kind left out is
// not estimated.
struct Session {
    bool hasShift = false, hasTiltX = false, hasTiltY = false, hasScale = false;
    double shift = 0.0;  // 0.1 mm
    double tiltX = 0.0;  // 1e-5 gon
    double tiltY = 0.0;  // 1e-5 gon
    double scale = 1.0;
};

// The residual (mm) of a GPS height h (0.1 mm) of a point at (y, x) with
// adjusted height H (0.1 mm, the origin height included), computed from
// the session model: about the reference point (y0, x0, h0) the vector
// (dy, dz) of the observation is turned back by the tilt about the x axis
// and (dx, dz) by the tilt about the y axis, each tilt accounting for the
// height the turned vector lost; then shift and scale.
double modelResidual(const Session& s, double H, double h, double y, double x, double y0, double x0, double h0) {
    const double dy = 0.1 * (y - y0), dx = 0.1 * (x - x0), dz = 0.1 * (h - h0);
    auto tiltTerm = [&](double d, double tilt) {
        const double theta = tilt * kPi / 2e7;  // 1e-5 gon to radians
        return dz - (dz * std::cos(theta) - d * std::sin(theta));
    };
    double transformed = 0.1 * h;
    if (s.hasShift) transformed += 0.1 * s.shift;
    if (s.hasTiltX) transformed += tiltTerm(dy, s.tiltX);
    if (s.hasTiltY) transformed += tiltTerm(dx, s.tiltY);
    const double m = s.hasScale ? s.scale : 1.0;
    return 0.1 * H - m * transformed;
}

class SessionListingTest : public ListedHeightsFixture {
protected:
    void listAfterAdjustment() {
        listOnly();
        finishFiles();
        lines_ = splitLines(listing_);
    }

    // A session of type "LH" with its texts and the parameter number of
    // the kinds it estimates, at the unknown slot of the same number.
    int session(const std::string& name, const std::string& id, const std::string& book, const std::string& date,
                const std::string& weather, int number, const Session& p) {
        const int s = set("LH", 1);
        t_.stations.sessionText[at(s)] = std::string(Text<14>(name).view()) + std::string(Text<8>(id).view());
        t_.stations.fbuch[at(s)] = book;
        t_.stations.verdat[at(s)] = date;
        t_.stations.weather[at(s)] = weather;
        const bool has[] = {p.hasShift, p.hasTiltX, p.hasTiltY, p.hasScale};
        for (int kind = 1; kind <= 4; ++kind) {
            if (!has[kind - 1]) continue;
            t_.stations.parameterNumber[at(4 + kind)][at(s)] = number;
            t_.parameters.gpsHeightPosition[at(kind)][at(number)] = number;
        }
        sessions_[s] = p;
        return s;
    }
    void countParameters() {
        int counts[5] = {};
        for (const auto& [s, p] : sessions_) {
            counts[1] += p.hasShift;
            counts[2] += p.hasTiltX;
            counts[3] += p.hasTiltY;
            counts[4] += p.hasScale;
        }
        cp().HeightShiftCount = counts[1];
        cp().HeightRotXCount = counts[2];
        cp().HeightRotYCount = counts[3];
        cp().HeightScaleCount = counts[4];
        cp().HeightSessionCount = static_cast<int>(sessions_.size());
    }
    // The parameters of every session written over what the adjustment
    // left, with their mean errors.
    void setValues(int s, const Session& p, float shiftError, float tiltError, float scaleError) {
        sessions_[s] = p;
        auto put = [&](int kind, double value, float error) {
            const int number = t_.stations.parameterNumber[at(4 + kind)][at(s)];
            if (number <= 0) return;
            t_.parameters.gpsHeightValue[at(kind)][at(number)] = value;
            t_.parameters.gpsHeightMeanError[at(kind)][at(number)] = error;
        };
        put(1, p.shift, shiftError);
        put(2, p.tiltX, tiltError);
        put(3, p.tiltY, 0.5f * tiltError);
        put(4, p.scale, scaleError);
    }

    // The points the sessions observe: A, N, B, C and D in this order, N
    // the new point (list B), the others fixed; the first count of them.
    std::vector<int> sessionPoints(int count) {
        struct Pt {
            const char* name;
            double y, x, H;
        };
        const Pt pts[] = {{"A", 0.0, 0.0, 500.0}, {"N", 1000.0, 500.0, 512.3}, {"B", 2000.0, 0.0, 505.0},
                          {"C", 500.0, 1500.0, 498.0}, {"D", 1500.0, 1200.0, 520.0}};
        std::vector<int> rows;
        for (int k = 0; k < count; ++k)
            rows.push_back(addPoint(pts[k].name, pts[k].y, pts[k].x, pts[k].H, k == 1 ? 0.02 : 0.0, k != 1));
        listB({rows[1]});
        return rows;
    }

    double residualOf(int i) const {
        const int s = t_.altimetric.columns.stationSet[i];
        const AltimetricColumns& c = t_.altimetric.columns;
        const int P = c.pair[i].second;
        return modelResidual(sessions_.at(s), H(P) + t_.points.OriginHeight, t_.observations.value[at(i)],
                             t_.points.y[at(P)], t_.points.x[at(P)], c.y0[s], c.x0[s], c.h0[s]);
    }

    // The observed value of row i that leaves the residual e (mm) under the
    // session's model.
    void observeWithResidual(int i, double e) {
        double& h = t_.observations.value[at(i)];
        const int s = t_.altimetric.columns.stationSet[i];
        const double m = sessions_.at(s).hasScale ? sessions_.at(s).scale : 1.0;
        for (int k = 0; k < 60; ++k) h += (residualOf(i) - e) / (0.1 * m);
        h = std::round(h);  // the observed heights are held to 0.1 mm
    }

    // The GPS rows of the listing: lines that carry a session's field book
    // in columns 122-129.
    std::vector<std::string> gpsRows(const std::string& book) const {
        std::vector<std::string> rows;
        for (const std::string& line : lines_)
            if (line.size() >= 129 && line.substr(121, book.size()) == book) rows.push_back(line);
        return rows;
    }

    // The listing's lines from the marker up to the blank line before the
    // statistics summary, trimmed.
    std::string rowsFrom(const std::string& marker) const {
        std::string text;
        bool started = false;
        for (std::size_t k = 0; k < lines_.size(); ++k) {
            const std::string& line = lines_[k];
            if (!started && line.find(marker) != std::string::npos) started = true;
            if (!started) continue;
            if (k + 1 < lines_.size() && lines_[k + 1].find("STATISTICS OF THE STANDARDISED") != std::string::npos)
                break;
            std::string trimmed = line;
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            text += trimmed + "\n";
        }
        return text;
    }

    std::map<int, Session> sessions_;
    std::vector<std::string> lines_;
};

// The listing from the first session heading: the first session, over a
// page break, after the levelling station and the second session; its
// parameter lines are given by the case. Tilt 3001 (1e-5 gon) raises
// message 1214 with 300 (1e-4 gon).
std::string sessionPages(const std::string& parameterLines) {
    return std::string(
    "  SESS. SESSION-A       GPS session                     BOOK-S1   GPS-A     28.12.26  CLOUDY\n"
    "  No.   Target            Observed   Gr  Red.     v    m.e.  zi    NV    wi     gi     Bearing    Distance  Lat.e\n"
    " &**** 1214  *****  300\n")
        + parameterLines +
        std::string(
    "     1  A                500.3413          0.5   5.0  40.    33  0.2                                                     BOOK-S1\n"
    "     2  N             +  512.1713          0.7   5.0  64.    26  0.2                                                     BOOK-S1\n"
    "     3  B                504.4002         -1.2   5.0   9.    70 -0.8                                                     BOOK-S1\n"
    "1 ZELO  Network adjustment                                                            Date:\n"
    "  Least-squares adjustment                                                                          Page     2\n"
    "  ------------------------------------------------------------------------------------------------------------\n"
    "  NR.   POINT          OBS. VALUE  CTRL     V  SIGMA   ZI NABLA   WI    GI     DIST. ZEN.ANGLE           IH     SH DATE      BOOK\n"
    "                             [M]   [MM]   [MM]  [MM]  [%]  [MM]       [MM]       [M]     [GON]  [MM]    [M]    [M]\n"
    "\n"
    "  SESS. SESSION-A       GPS session   (CONTINUED)\n"
    "  No.   Target            Observed   Gr  Red.     v    m.e.  zi    NV    wi     gi     Bearing    Distance  Lat.e\n"
    "     4  C                498.1059          0.3   5.0  55.    28  0.1                                                     BOOK-S1\n"
    "\n"
    "        A                500.0000\n"
    "        -------------------------\n"
    "     5  N             +   12.3017          0.0   1.5   9.    21  0.1       1118.0340\n"
    "\n"
    "  SESS. SESSION-A       GPS session   (CONTINUED)\n"
    "  No.   Target            Observed   Gr  Red.     v    m.e.  zi    NV    wi     gi     Bearing    Distance  Lat.e\n"
    "     6  D                519.6335          1.0   5.0  27.    40  0.4                                                     BOOK-S1\n"
    "1 ZELO  Network adjustment                                                            Date:\n"
    "  Least-squares adjustment                                                                          Page     3\n"
    "  ------------------------------------------------------------------------------------------------------------\n"
    "  NR.   POINT          OBS. VALUE  CTRL     V  SIGMA   ZI NABLA   WI    GI     DIST. ZEN.ANGLE           IH     SH DATE      BOOK\n"
    "                             [M]   [MM]   [MM]  [MM]  [%]  [MM]       [MM]       [M]     [GON]  [MM]    [M]    [M]\n"
    "\n"
    "  SESS. SESSION-B       GPS session                     BOOK-S2   GPS-B     29.12.26  RAIN\n"
    "  No.   Target            Observed   Gr  Red.     v    m.e.  zi    NV    wi     gi     Bearing    Distance  Lat.e\n"
    "  Height shift            dh [mm]  not estimated              Tilt x-axis [cc]   not estimated\n"
    "  Session        B0000002 m [ppm]  not estimated              Tilt y-axis [cc]   not estimated\n"
    "     7  N             +  512.3025         -0.8   8.0  97.    34 -0.1                                                     BOOK-S2\n"
    "     8  B                504.9987          1.3   8.0 100.    33  0.2                                                     BOOK-S2\n");
}

constexpr const char* kWithMeanErrors =
    "  Height shift            dh [mm]    123.4 +-     2.5 No.   1 Tilt x-axis [cc]     300.100 +-     0.750 No.    1\n"
    "  Session        A0000001 m [ppm]   12.300 +-   1.500 No.   1 Tilt y-axis [cc]   not estimated\n";
// Mean errors not available: the INDET. text in each mean-error field.
constexpr const char* kWithoutMeanErrors =
    "  Height shift            dh [mm]    123.4 +-  INDET. No.   1 Tilt x-axis [cc]     300.100 +-  INDET.   No.    1\n"
    "  Session        A0000001 m [ppm]   12.300 +-  INDET. No.   1 Tilt y-axis [cc]   not estimated\n";

// Two sessions: the first estimates shift, tilt about x and scale and
// leaves the tilt about y; its rows go over a page break, and its last
// row is listed after a levelling station. The second estimates nothing.
class SessionPageTest : public SessionListingTest, public ::testing::WithParamInterface<bool> {
protected:
    void network() {
        const std::vector<int> q = sessionPoints(5);
        const int a = q[0], b = q[2], c = q[3], d = q[4];
        n_ = q[1];
        Session first;
        first.hasShift = first.hasTiltX = first.hasScale = true;
        s1_ = session("SESSION-A", "A0000001", "BOOK-S1", "GPS-A     28.12.26", "CLOUDY", 1, first);
        int k = 0;
        for (int p : {a, n_, b, c, d}) rows1_.push_back(row(p, (trueH_.at(p) * 1000.0 + 3.0 * std::sin(k++)) * 10.0, 5.0f));
        level(a, n_, 1.5, 1);
        s2_ = session("SESSION-B", "B0000002", "BOOK-S2", "GPS-B     29.12.26", "RAIN", 2, Session{});
        for (int p : {n_, b}) rows2_.push_back(row(p, (trueH_.at(p) * 1000.0 - 2.0 * std::cos(k++)) * 10.0, 8.0f));
        countParameters();
    }
    int n_ = 0, s1_ = 0, s2_ = 0;
    std::vector<int> rows1_, rows2_;
};

TEST_P(SessionPageTest, ListsThePagesByteForByte) {
    runState().linesPerPage = 20;
    network();
    adjustOnly();
    Session first = sessions_.at(s1_);
    first.shift = 1234.0;
    first.tiltX = 3001.0;
    first.scale = 1.0000123;
    setValues(s1_, first, 2.5f, 0.75f, 1.5e-6f);
    for (std::size_t k = 0; k < rows1_.size(); ++k) observeWithResidual(rows1_[k], 1.2 * std::sin(2.0 * k + 0.5));
    for (std::size_t k = 0; k < rows2_.size(); ++k) observeWithResidual(rows2_[k], -0.8 + 2.1 * k);
    res().m0AltiValid = GetParam();
    // The last row of the first session is listed after the levelling
    // station.
    AltimetricColumns& c = alti();
    ASSERT_EQ(c.processingLength, 8);
    const int order[] = {rows1_[0], rows1_[1], rows1_[2], rows1_[3], c.processingList[6], rows1_[4], rows2_[0],
                         rows2_[1]};
    for (int e = 1; e <= 8; ++e) c.processingList[e] = order[e - 1];
    listAfterAdjustment();
    const std::string rows = rowsFrom("SESS. SESSION-A");
    EXPECT_EQ(rows, sessionPages(GetParam() ? kWithMeanErrors : kWithoutMeanErrors)) << rows;

    // Every session row's residual against the session model.
    int checked = 0;
    for (const auto& [book, rowsOf] : {std::pair{std::string("BOOK-S1"), rows1_}, std::pair{std::string("BOOK-S2"), rows2_}})
        for (const std::string& line : gpsRows(book))
            for (int i : rowsOf)
                if (line.substr(8, 14) == std::string(t_.points.key(alti().pair[i].second).view())) {
                    EXPECT_NEAR(std::strtod(line.substr(40, 6).c_str(), nullptr), residualOf(i), 0.0501) << line;
                    ++checked;
                }
    EXPECT_EQ(checked, 7);

    // One station per session heading and one for the row after the
    // levelling station, each with the session's transParam.
    const std::string sessionA = "<station obsType=\"gpsSession\" name=\"SESSION-A\">";
    const std::string paramsA = GetParam()
        ? "<transParam sessID=\"A0000001\"><dh value=\"123.4\" err=\"2.5\" number=\"1\"/>"
          "<rx value=\"300.100\" err=\"0.750\" number=\"1\"/><ry value=\"na\" err=\"\" number=\"\"/>"
          "<scale value=\"12.300\" err=\"1.500\" number=\"1\"/></transParam>"
        : "<transParam sessID=\"A0000001\"><dh value=\"123.4\" err=\"indet\" number=\"1\"/>"
          "<rx value=\"300.100\" err=\"indet\" number=\"1\"/><ry value=\"na\" err=\"\" number=\"\"/>"
          "<scale value=\"12.300\" err=\"indet\" number=\"1\"/></transParam>";
    const std::string paramsB =
        "<transParam sessID=\"B0000002\"><dh value=\"na\" err=\"\" number=\"\"/><rx value=\"na\" err=\"\" "
        "number=\"\"/><ry value=\"na\" err=\"\" number=\"\"/><scale value=\"na\" err=\"\" number=\"\"/></transParam>";
    std::string xml;
    for (char ch : xml_)
        if (ch != '\r' && ch != '\n') xml += ch;
    // The writer indents; compare without the blanks between elements.
    std::string packed;
    for (std::size_t k = 0; k < xml.size(); ++k) {
        if (xml[k] == ' ' && (packed.empty() || packed.back() == '>')) continue;
        packed += xml[k];
    }
    const std::size_t opened = packed.find(sessionA + paramsA);
    ASSERT_NE(opened, std::string::npos) << packed;
    const std::size_t levelling = packed.find("<station obsType=\"heightDiff\"", opened);
    ASSERT_NE(levelling, std::string::npos);
    const std::size_t again = packed.find(sessionA + paramsA, levelling);
    ASSERT_NE(again, std::string::npos);
    EXPECT_NE(packed.find("<target name=\"D", again), std::string::npos);
    EXPECT_EQ(packed.find("<target", levelling), packed.find("<target", again));
    EXPECT_NE(packed.find("<station obsType=\"gpsSession\" name=\"SESSION-B\">" + paramsB, again), std::string::npos);
    // The continued heading after the page break writes no second station.
    EXPECT_EQ(packed.find(sessionA, opened + 1), again);
    EXPECT_EQ(std::system(("xmllint --noout " + dir_.file("job.prnx")).c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(MeanErrors, SessionPageTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Available" : "NotAvailable"; });

// One session with both tilts over four points, one of them new, tied by
// a levelled line.
class SessionGeometryTest : public SessionListingTest {
protected:
    void network() {
        const std::vector<int> q = sessionPoints(4);
        const int a = q[0], b = q[2], c = q[3];
        n_ = q[1];
        Session p;
        p.hasShift = p.hasTiltX = p.hasTiltY = true;
        s_ = session("SESSION-T", "T0000001", "BOOK-T", "", "", 1, p);
        int k = 0;
        for (int q : {a, n_, b, c}) rows_.push_back(row(q, (trueH_.at(q) * 1000.0 + 2.0 * std::sin(k++)) * 10.0, 5.0f));
        level(a, n_, 1.5, 1);
        countParameters();
    }
    int n_ = 0, s_ = 0;
    std::vector<int> rows_;
};

struct TiltCase {
    double tiltX, tiltY;
    std::vector<std::string> messages;
};

class TiltCheckTest : public SessionGeometryTest, public ::testing::WithParamInterface<TiltCase> {};

// A tilt above 3000 (1e-5 gon) raises its message with the tilt in 1e-4
// gon, truncated toward zero; a diverged tilt gives a context number held
// within its range, shown by I4 as asterisks.
TEST_P(TiltCheckTest, RaisesTheMessageAboveTheLimit) {
    const TiltCase& c = GetParam();
    network();
    adjustOnly();
    Session p = sessions_.at(s_);
    p.tiltX = c.tiltX;
    p.tiltY = c.tiltY;
    setValues(s_, p, 1.0f, 1.0f, 0.0f);
    listAfterAdjustment();
    std::vector<std::string> messages;
    for (const std::string& line : lines_)
        if (line.rfind(" &****", 0) == 0) messages.push_back(line);
    EXPECT_EQ(messages, c.messages);
    // The listing goes on with the session's rows.
    EXPECT_EQ(gpsRows("BOOK-T").size(), rows_.size());
}

INSTANTIATE_TEST_SUITE_P(
    Tilts, TiltCheckTest,
    ::testing::Values(TiltCase{3000.0, -3000.0, {}}, TiltCase{3001.0, 0.0, {" &**** 1214  *****  300"}},
                      TiltCase{-3001.0, 3009.9, {" &**** 1214  ***** -300", " &**** 1215  *****  300"}},
                      TiltCase{0.0, -4567.9, {" &**** 1215  ***** -456"}},
                      TiltCase{2.5e10, -2.5e10, {" &**** 1214  ***** ****", " &**** 1215  ***** ****"}}));

struct AxisCase {
    double d, dz;  // mm: the easting (and northing) and height of the row from the reference point
};

class SessionAngleTest : public SessionGeometryTest, public ::testing::WithParamInterface<AxisCase> {};

// The direction a1 (a2) stored for the session is that of (dy, dz) ((dx,
// dz)) in [0, 2 pi), the radius its length; the residual follows the
// session model.
TEST_P(SessionAngleTest, StoresTheDirectionOfTheLastRow) {
    const AxisCase& c = GetParam();
    network();
    adjustOnly();
    Session p = sessions_.at(s_);
    p.shift = 250.0;
    p.tiltX = 1500.0;
    p.tiltY = -2200.0;
    setValues(s_, p, 1.0f, 1.0f, 0.0f);
    const int last = rows_.back();
    const int P = alti().pair[last].second;
    alti().y0[s_] = t_.points.y[at(P)] - 10.0 * c.d;
    alti().x0[s_] = t_.points.x[at(P)] - 10.0 * c.d;
    alti().h0[s_] = t_.observations.value[at(last)] - 10.0 * c.dz;
    listAfterAdjustment();
    double expected = std::atan2(c.dz, c.d);
    if (expected < 0.0) expected += 2.0 * kPi;
    EXPECT_NEAR(alti().phiX[s_], expected, 1e-12);
    EXPECT_NEAR(alti().phiY[s_], expected, 1e-12);
    EXPECT_NEAR(alti().rhoX[s_], std::hypot(c.d, c.dz), 1e-9);
    EXPECT_NEAR(alti().rhoY[s_], std::hypot(c.d, c.dz), 1e-9);
    const std::vector<std::string> rows = gpsRows("BOOK-T");
    ASSERT_EQ(rows.size(), rows_.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_NEAR(std::strtod(rows[k].substr(40, 6).c_str(), nullptr), residualOf(rows_[k]), 0.0501) << rows[k];
}

INSTANTIATE_TEST_SUITE_P(Axes, SessionAngleTest,
                         ::testing::Values(AxisCase{3.0, 4.0}, AxisCase{-3.0, 4.0}, AxisCase{-3.0, -4.0},
                                           AxisCase{3.0, -4.0}, AxisCase{5.0, 0.0}, AxisCase{-5.0, 0.0},
                                           AxisCase{0.0, 2.0}, AxisCase{0.0, -2.0}, AxisCase{0.0, 0.0},
                                           AxisCase{-1500.0, 0.0}, AxisCase{0.0, -800.0}));

// A whole height part with a session that estimates shift, both tilts and
// scale over a few kilometres with tilts of some 1e-5 rad: the listing's
// residual of every session row against the height adjustment's own
// residual of the row (its equation times the last solution, less its
// reduced observation) and against the session model at the adjusted
// values. A tilt term entering with the other sign would differ by twice
// its size, some 100 mm here.
TEST_F(SessionListingTest, ResidualsMatchTheHeightPartsOwn) {
    struct Pt {
        double y, x, H;
        bool fixed;
    };
    const Pt pts[] = {{0, 0, 420.0, true},       {2500, 300, 455.5, true},  {-1800, 2100, 510.2, true},
                      {900, -2600, 388.7, true}, {3100, 2800, 472.9, true}, {1200, 1100, 440.0, false},
                      {-700, -900, 401.3, false}, {2000, -1500, 430.8, false}};
    std::vector<int> points, newPoints;
    for (int k = 0; k < 8; ++k) {
        points.push_back(addPoint("G" + std::to_string(k), pts[k].y, pts[k].x, pts[k].H, 0.2, pts[k].fixed));
        if (!pts[k].fixed) newPoints.push_back(points.back());
    }
    listB(newPoints);
    Session p;
    p.hasShift = p.hasTiltX = p.hasTiltY = p.hasScale = true;
    const int s = session("SESSION-W", "W0000001", "BOOK-W", "", "", 1, p);
    // Observed heights: the true heights less a shift, tilts of 3e-5 and
    // -2e-5 rad over the session and a scale of 15 ppm, with small errors.
    std::vector<int> rows;
    for (int k = 0; k < 8; ++k) {
        const double h = (pts[k].H * 1000.0 / 1.000015 - 42.0 - 3e-5 * pts[k].y * 1000.0 + 2e-5 * pts[k].x * 1000.0 +
                          2.0 * std::sin(2.1 * k));
        rows.push_back(row(points[static_cast<std::size_t>(k)], std::round(h * 10.0), 5.0f));
    }
    level(points[0], points[5], 1.5, 1);
    level(points[5], points[6], 1.5, 2);
    level(points[6], points[7], 1.5, 3);
    level(points[7], points[3], 1.5, 4);
    countParameters();
    cp().IterLimitHeight = 8;
    cp().StopLimitHeight = 0;
    RUNALTI(t_.readerTables(), t_.adjustmentTables(), store_, 1, WRABRAL);
    finishFiles();
    lines_ = splitLines(listing_);
    Session adjusted = p;
    const auto value = [&](int kind) { return t_.parameters.gpsHeightValue[at(kind)][1]; };
    adjusted.shift = value(1);
    adjusted.tiltX = value(2);
    adjusted.tiltY = value(3);
    adjusted.scale = value(4);
    sessions_[s] = adjusted;
    ASSERT_GT(std::fabs(adjusted.tiltX), 100.0);  // some 1e-5 rad
    const std::vector<std::string> listed = gpsRows("BOOK-W");
    ASSERT_EQ(listed.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int i = rows[k];
        const int j = oc().equationRowOf[i];
        ASSERT_GT(j, 0);
        double ax = 0.0;
        for (int slot = 1; slot <= 5; ++slot) {
            const auto e = static_cast<std::size_t>(equationEntry(j, slot, 5));
            const int idx = t_.equations.eqIndex[e];
            if (idx != 0) ax += static_cast<double>(t_.equations.eqCoefCopy[e]) * t_.unknowns.passSolution[at(idx)];
        }
        const double own = ax - oc().reducedObs[at(i)];
        const double shown = std::strtod(listed[k].substr(40, 6).c_str(), nullptr);
        EXPECT_NEAR(shown, own, 0.06) << listed[k];
        EXPECT_NEAR(shown, residualOf(i), 0.0501) << listed[k];
    }
}

// The systems with easting and northing list the session parameters under
// lines 204 and 205, copied over 169 and 170, in the same columns.
TEST_F(SessionGeometryTest, EastingNorthingSystemsUseTheirParameterLines) {
    network();
    adjustOnly();
    Session p = sessions_.at(s_);
    p.shift = -1234.0;
    p.tiltX = 120.0;
    p.tiltY = -80.0;
    setValues(s_, p, 1.3f, 0.5f, 0.0f);
    exchangeHeadings(listingTexts());
    listAfterAdjustment();
    std::vector<std::string> parameterLines;
    for (const std::string& line : lines_)
        if (line.find("-axis [cc]") != std::string::npos) parameterLines.push_back(line);
    ASSERT_EQ(parameterLines.size(), 2u);
    EXPECT_EQ(parameterLines[0].substr(0, 112),
              "  Height shift            dh [mm]   -123.4 +-     1.3 No.   1 Tilt N-axis [cc]      12.000 +-     0.500 "
              "No.    1");
    EXPECT_EQ(parameterLines[1].substr(0, 112),
              "  Session        T0000001 m [ppm]  not estimated              Tilt E-axis [cc]      -8.000 +-     0.250 "
              "No.    1");
}

// In a height pre-analysis a session row with an a-priori sigma takes the
// sigma as its residual: the residual field stays blank and the session's
// directions are not computed.
TEST_F(SessionGeometryTest, PreAnalysisLeavesTheSessionDirections) {
    network();
    adjustOnly();
    cp().PreAnalysisSwitch = 2;
    alti().phiX[s_] = alti().phiY[s_] = -1.0;
    listAfterAdjustment();
    EXPECT_EQ(alti().phiX[s_], -1.0);
    EXPECT_EQ(alti().phiY[s_], -1.0);
    const std::vector<std::string> rows = gpsRows("BOOK-T");
    ASSERT_EQ(rows.size(), rows_.size());
    for (const std::string& row : rows) {
        EXPECT_EQ(row.substr(40, 6), std::string(6, ' ')) << row;
        EXPECT_EQ(row.substr(46, 6), "   5.0") << row;
    }
}

}  // namespace
}  // namespace zelo::heighttest
