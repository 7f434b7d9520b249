/*
 * Prints a paged list of coordinate points, plane or geographic, and passes the same points to
 * whichever XML container is open. WRKOOR builds a CoordinateList for one call; run() writes the
 * first heading, chooses the rows, breaks the pages and hands a row to projectedPoint() or
 * geographicPoint(). Both take their XML texts from values(), send the point element first and
 * then write the listing line. The caller must have set the final-list flag, started the first
 * page and opened the container before the call.
 */
#include "listing/coordinate_lists.h"

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/run_state.h"
#include "geodesy/angles.h"
#include "listing/list_positions.h"
#include "listing/listing_lines.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "xmlout/xml_coordinates.h"

namespace zelo {

namespace {

constexpr int kProjectedHeading = 111;
constexpr int kProjectedColumns = 112;
constexpr int kGeographicHeading = 128;
constexpr int kGeographicColumns = 129;

bool fourDecimals(int progVersion) { return progVersion == 1 || progVersion == 2 || progVersion == 5; }

// Where a coordinate point element goes: approxCoords when it is open,
// else finalCoords when that is open, else nowhere.
enum class Container { None, Approximate, Final };
Container openContainer() {
    if (XMLAPXQ()) return Container::Approximate;
    if (XMLFINQ()) return Container::Final;
    return Container::None;
}

class CoordinateList {
public:
    // The final-list flag is read once, here, so changing it during the run has no effect. Marks
    // need the final list, plane coordinates and a mode with three decimals.
    explicit CoordinateList(const CoordinateListInputs& in)
        : in_(in),
          unit_(unitNumbers().listing),
          finalList_(runState().finalListFlag == 1),
          marks_(finalList_ && !in.geographic && !fourDecimals(in.progVersion)),
          line_(lines::blank(133)) {}

    void run() {
        // Rows beyond the table's capacity are not visited, even if the count is larger.
        const int n = std::min(in_.points.count(), in_.points.capacity());
        firstHeading();
        // Both vectors are indexed by table row, from 1. A 0 is read below as "not in this list",
        // a positive value as the point's position in it.
        const std::vector<int> inA = firstPositions(in_.lists.listA, in_.lists.listALength, n);
        const std::vector<int> inB = firstPositions(in_.lists.listB, in_.lists.listBLength, n);
        // WRRESUL stores the tolerance flags under positions counted within the unknowns, so a
        // list position is used as a flag index only when the list is exactly as long as the
        // unknown count. Otherwise 0 is passed on and the point gets no marks: with 12 entries in
        // list A and 10 new points, pA becomes 0.
        const bool listAExact = in_.lists.listALength == in_.newPointCount;
        const bool listBExact = in_.lists.listBLength == in_.heightUnknownCount;
        for (int row = 1; row <= n; ++row) {
            const int pA = inA[static_cast<std::size_t>(row)];
            const int pB = inB[static_cast<std::size_t>(row)];
            // Skipping comes before the page check, so a row that is left out cannot start a new
            // page.
            if (!finalList_ && pA == 0 && pB == 0) continue;
            // Checking before the point rather than after it avoids a last page with headings
            // alone. With 60 lines per page the first page takes 53 points (7 + 53 = 60) and a
            // following page 55.
            if (count_ >= in_.linesPerPage) continuationHeading();
            if (in_.geographic) {
                geographicPoint(row);
            } else {
                projectedPoint(row, listAExact ? pA : 0, listBExact ? pB : 0);
            }
            ++count_;
        }
    }

private:
    void write(std::string_view text) { units::writeRecord(unit_, text); }

    void firstHeading() {
        if (in_.geographic) {
            lines::writeTrimmed(unit_, lines::text(kGeographicHeading));
            lines::writeTrimmed(unit_, lines::text(kGeographicColumns));
        } else if (finalList_) {
            write(lines::text(kProjectedHeading, 1, 110));
            write(lines::text(kProjectedColumns, 1, 112));
        } else {
            write(lines::text(kProjectedHeading, 1, 79));
            write(lines::text(kProjectedColumns, 1, 79));
        }
        // The caller's page header and heading lines and these two.
        count_ = 7;
    }

    // The count restarts at 5, two less than on the first page, because the caller's two title
    // lines are not repeated.
    void continuationHeading() {
        NEWPAGE();
        if (in_.geographic) {
            lines::writeTrimmed(unit_, lines::text(kGeographicHeading));
            lines::writeTrimmed(unit_, lines::text(kGeographicColumns));
        } else {
            write(lines::text(kProjectedHeading, 1, 109));
            lines::writeTrimmed(unit_, lines::text(kProjectedColumns));
        }
        count_ = 5;
    }

    // Texts of the XML point element and the values of the line.
    struct Values {
        std::string name, type, y, x, h, undulation, eta, xi;
    };
    // Coordinates and heights are stored in 0.1 mm, so the factor 1e-4 gives metres: 12345678
    // becomes 1234.56780. The height is stored relative to the origin height, which is added back
    // first.
    Values values(int row) const {
        const PointTable& p = in_.points;
        const auto r = static_cast<std::size_t>(row);
        Values v;
        v.name = std::string(p.key(row).sub(1, 10));
        v.type = std::string(p.key(row).sub(11, 14));
        double y = p.y[r], x = p.x[r];
        // WRRESUL may have replaced the coordinates of row 1 by the false origin of the coordinate
        // system. The final XML takes the values from before that, while the printed line keeps
        // those of the table.
        if (row == 1 && openContainer() == Container::Final) {
            y = in_.originY;
            x = in_.originX;
        }
        v.y = fmt::writeRecord("(F13.5)", {y * 1e-4});
        v.x = fmt::writeRecord("(F13.5)", {x * 1e-4});
        v.h = fmt::writeRecord("(F13.5)", {(p.H[r] + in_.originHeight) * 1e-4});
        v.undulation = fmt::writeRecord("(F8.2)", {p.undulation[r]});
        v.eta = fmt::writeRecord("(F8.2)", {p.eta[r]});
        v.xi = fmt::writeRecord("(F8.2)", {p.xi[r]});
        return v;
    }

    void projectedPoint(int row, int pA, int pB) {
        const PointTable& p = in_.points;
        const auto r = static_cast<std::size_t>(row);
        const Values v = values(row);
        switch (openContainer()) {
            case Container::Approximate:
                XMLPNTAP(v.name, v.type, v.y, v.x, v.h, v.undulation, v.eta, v.xi);
                break;
            case Container::Final:
                XMLPNTFP(v.name, v.type, v.y, v.x, v.h, v.undulation, v.eta, v.xi);
                break;
            case Container::None: break;
        }
        const double y = p.y[r] * 1e-4, x = p.x[r] * 1e-4, h = (p.H[r] + in_.originHeight) * 1e-4;
        // These modes end here, without class digits, marks or an av93 element.
        if (fourDecimals(in_.progVersion)) {
            write(fmt::writeRecord("(2X,A14,4X,2F12.4,F10.4,F10.4,2F8.1)",
                                   {p.key(row), y, x, h, p.undulation[r], p.eta[r], p.xi[r]}));
            return;
        }
        // The buffer is reused from point to point and must be blanked, or the marks of the
        // previous point would show through.
        line_.assign(133, ' ');
        lines::put(line_, 1,
                   fmt::writeRecord("(2X,A14,4X,F11.3,F12.3,F10.3,F10.3,F9.1,F8.1)",
                                    {p.key(row), y, x, h, p.undulation[r], p.eta[r], p.xi[r]}));
        // The base record fills columns 1-80 and leaves 17-20 blank. The class digits go into that
        // gap and the marks behind column 80, so they have to be put after it.
        if (marks_) av93Marks(row, pA, pB, v);
        lines::writeTrimmed(unit_, line_);
    }

    // The class digits and the tolerance marks of a point of the final
    // list, and its av93 element.
    void av93Marks(int row, int pA, int pB, const Values& v) {
        // The tens digit is the category and the units digit the level, and they are printed in
        // reverse order: class 37 gives c = 3, l = 7 and the text "73".
        const int k = in_.points.pointClass[static_cast<std::size_t>(row)];
        const int c = k / 10;
        const int l = k % 10;
        if (k > 0) lines::put(line_, 18, fmt::writeRecord("(2I1)", {l, c}));
        if (ToleranceTables::namesElement(k)) {
            const ToleranceTables& t = toleranceTables();
            // Plan marks stop at category 5, the same limit under which WRRESUL classifies
            // positions. Height marks have no such limit.
            if (pA > 0 && c <= 5 && in_.flags != nullptr) {
                mark(85, ToleranceTables::of(t.planReliability, k),
                     ToleranceFlags::at(in_.flags->planReliability, pA));
                mark(99, ToleranceTables::of(t.planAccuracy, k), ToleranceFlags::at(in_.flags->planAccuracy, pA));
            }
            if (pB > 0 && in_.flags != nullptr) {
                mark(91, ToleranceTables::of(t.altiReliability, k),
                     ToleranceFlags::at(in_.flags->altiReliability, pB));
                mark(105, ToleranceTables::of(t.altiAccuracy, k), ToleranceFlags::at(in_.flags->altiAccuracy, pB));
            }
        }
        if (openContainer() == Container::Final) {
            const std::string cat = fmt::writeRecord("(I4)", {c});
            const std::string tol = fmt::writeRecord("(I4)", {l});
            // The substr offsets count from 0, so 84 is column 85, where mark() wrote. The marks
            // must therefore be in line_ already; a mark that was not set reaches the XML as
            // blanks.
            const std::string_view image(line_);
            XMLAV93(v.name, v.type, cat, tol, image.substr(84, 4), image.substr(90, 4), image.substr(98, 4),
                    image.substr(104, 4));
        }
    }

    // The kept or the exceeded mark of line 111 into columns column..+3,
    // where the point's category and level have a tolerance and the point
    // was classified.
    void mark(int column, float tolerance, ToleranceFlag flag) {
        // A point without a tolerance stays unmarked even though its flag may say Kept, since the
        // classification starts from Kept.
        if (tolerance <= ToleranceTables::kNone || flag == ToleranceFlag::NotClassified) return;
        lines::put(line_, column,
                   flag == ToleranceFlag::Kept ? lines::text(kProjectedHeading, 110, 113)
                                               : lines::text(kProjectedHeading, 114, 117));
    }

    void geographicPoint(int row) {
        const PointTable& p = in_.points;
        const auto r = static_cast<std::size_t>(row);
        const SexagesimalAngle lon = toSexagesimal(p.y[r]);
        const SexagesimalAngle lat = toSexagesimal(p.x[r]);
        // values() scales y and x as lengths, which is wrong for radians, so both texts are
        // replaced by degrees here. The stored origin is therefore not used for geographic points.
        Values v = values(row);
        // The signed longitude and latitude in degrees.
        v.y = fmt::writeRecord("(F15.10)", {p.y[r] * (180.0 / 3.14159265358979323846)});
        v.x = fmt::writeRecord("(F15.10)", {p.x[r] * (180.0 / 3.14159265358979323846)});
        const std::string lonDeg = signedDegreesText(lon), latDeg = signedDegreesText(lat);
        const std::string lonMin = std::to_string(lon.minutes), latMin = std::to_string(lat.minutes);
        const std::string lonSec = fmt::writeRecord("(F13.5)", {lon.seconds});
        const std::string latSec = fmt::writeRecord("(F13.5)", {lat.seconds});
        const AngleTexts lonTexts{lonDeg, lonMin, lonSec}, latTexts{latDeg, latMin, latSec};
        switch (openContainer()) {
            case Container::Approximate:
                XMLPNTAG(v.name, v.type, v.y, v.x, v.h, lonTexts, latTexts, v.undulation, v.eta, v.xi);
                break;
            case Container::Final:
                XMLPNTFG(v.name, v.type, v.y, v.x, v.h, lonTexts, latTexts, v.undulation, v.eta, v.xi);
                break;
            case Container::None: break;
        }
        write(fmt::writeRecord("(2X,A14,A6,I3,F9.5,A6,I3,F9.5,F12.4,F10.4,2F8.1)",
                               {p.key(row), signedDegreesField(lon, 6), lon.minutes, lon.seconds,
                                signedDegreesField(lat, 6), lat.minutes, lat.seconds,
                                (p.H[r] + in_.originHeight) * 1e-4, p.undulation[r], p.eta[r], p.xi[r]}));
    }

    // Held by reference, so the inputs must outlive the object; WRKOOR uses it within one
    // expression.
    const CoordinateListInputs& in_;
    int unit_;
    // Must stay declared before marks_, whose initializer reads it, because members are
    // initialized in declaration order.
    bool finalList_;
    bool marks_;
    // Lines used on the current page, headings included.
    int count_ = 0;
    std::string line_;
};

}  // namespace

void WRKOOR(const CoordinateListInputs& inputs) { CoordinateList(inputs).run(); }

}  // namespace zelo
