/*
 * Fills a PointTable from control cards and from the coordinate file, then derives the mean earth
 * radius from the stored rows. The origin card has to come first, because later heights are stored
 * relative to the OriginHeight it sets. storePointCard counts in the caller's variable;
 * readCoordinateFile expects such a number as rowsStored, goes on behind it in the plane form, and
 * writes the table's own count when it ends. computeMeanRadius uses that count and the row values,
 * so it belongs after the reading. Lengths are held in 0.1 mm, geographic positions in radians.
 */
#include "input/coordinate_file.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geodesy/angles.h"
#include "geodesy/projections.h"
#include "common/console.h"
#include "common/file_guard.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "common/words.h"
#include "input/control_parameters.h"
#include "input/input_records.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

bool isProgVersionWithoutClasses(int progVersion) { return progVersion == 1 || progVersion == 2; }

// Tens and units make one two-digit class: DefaultClassTens 3 and DefaultClassUnits 2 give 32.
int defaultClass(const ControlParameters& cp) {
    if (isProgVersionWithoutClasses(cp.ProgVersion)) return 0;
    return cp.DefaultClassTens * 10 + cp.DefaultClassUnits;
}

// The rows the table can take: MaxPoints, never more than it holds.
int pointLimit(const PointTable& points) {
    return std::min(capacityLimits().MaxPoints, points.capacity());
}

// One point record of the coordinate file, its columns 15-118 read in the
// layout of the file's form.
struct FileRecord {
    Text<14> key;
    Text<104> middle;
    Text<24> text;
};

struct PlaneValues {
    int classUnits = 0, classTens = 0;
    double y = 0.0, x = 0.0, H = 0.0;
    float undulation = 0.0f, eta = 0.0f, xi = 0.0f;
};

struct GeographicValues {
    int lonDegrees = 0, lonMinutes = 0;
    double lonSeconds = 0.0;
    int latDegrees = 0, latMinutes = 0;
    double latSeconds = 0.0;
    double H = 0.0;
    float undulation = 0.0f, eta = 0.0f, xi = 0.0f;
};

// Called before a record's messages are raised, so that the context holds this record and not the
// one before it.
void setRecordContext(const FileRecord& rec) {
    MessageContext& ctx = runState().context;
    ctx.recordPointKey = rec.key;
    ctx.fileContext = rec.middle;
}

// Looks at the text of a field, because the number read from "-0" is 0 and has lost its sign.
bool hasMinus(std::string_view field) { return field.find('-') != std::string_view::npos; }

bool isPlotKey(const Text<14>& key) { return textEquals(key.sub(1, 8), "PLOT"); }

}  // namespace

Text<14> cardPointKey(const Text<14>& name, bool epochRule) {
    Text<14> key(name.sub(1, 8));
    // Under the epoch rule "ABCDEF.3" becomes "ABCDEF" with ".3" in positions 11-12. "ABCDE.10"
    // stays as it is, since its point is not in position 7.
    if (epochRule && key.col(7) == '.' && key.col(8) >= '0' && key.col(8) <= '9') {
        key.col(11) = key.col(7);
        key.col(12) = key.col(8);
        key.col(7) = ' ';
        key.col(8) = ' ';
    }
    return key;
}

void storeOriginCard(PointTable& points, const Text<14>& name, const CardPointValues& v) {
    // The epoch rule is off for the origin, so a ".d" in positions 7-8 stays in its name.
    points.setKey(1, cardPointKey(name, false));
    points.y[1] = v.y;
    points.x[1] = v.x;
    points.OriginHeight = v.H;
    points.H[1] = 0.0;
    points.fileRecord[1] = 0;
}

bool storePointCard(PointTable& points, int& count, const Text<14>& name, CardPointValues v,
                    bool epochRule) {
    const ControlParameters& cp = controlParameters();
    // Tested before a column is written, so a refused card leaves the table and the count as they
    // were.
    if (count >= pointLimit(points)) {
        ERRMSG(msg::PointTableFull, kind::ControlCard);
        return false;
    }
    const int row = count + 1;
    const auto r = static_cast<std::size_t>(row);
    points.y[r] = v.y;
    points.x[r] = v.x;
    // With an OriginHeight of 4000000, a card height of 4500000 is stored as 500000.
    points.H[r] = v.H - points.OriginHeight;
    points.pointClass[r] = defaultClass(cp);
    if (cp.DeflectionMode != 0) {
        // Two more decimals of the undulation may stand in front of the code.
        float extra = 0.0f;
        const std::string_view firstTwo = v.code.sub(1, 2);
        // An undulation of 12.34 and a code starting with "56" give 12.3456; copysign turns -12.34
        // into -12.3456, not -12.3344. BZ reads blanks as zeros, so two blank columns add nothing
        // but still shift the code. Letters fail the read and leave both values alone.
        if (fmt::readRecord("(BZ,F2.0)", firstTwo, {extra}).ok()) {
            v.undulation += std::copysign(extra * 0.0001f, v.undulation);
            Text<8> moved = v.code;
            moved.put(1, v.code.sub(3, 8));
            v.code = moved;
        }
    }
    points.undulation[r] = v.undulation;
    points.eta[r] = v.eta;
    points.xi[r] = v.xi;
    points.pointCode[r] = v.code;
    points.text[r].clear();
    points.fileRecord[r] = 0;
    const Text<14> key = cardPointKey(name, epochRule);
    points.setKey(row, key);
    count = row;
    // Tests the undulation with its extra decimals included. The point stays stored and counted
    // after the message.
    if (cp.DeflectionMode > 0 && std::abs(v.undulation) <= 0.0001f && std::abs(v.eta) <= 0.001f &&
        std::abs(v.xi) <= 0.001f && !(key == "PLOT"))
        ERRMSG(msg::PointWithoutGeoidData, kind::ControlCard);
    return true;
}

int readCoordinateFile(PointTable& points, int rowsStored) {
    const ControlParameters& cp = controlParameters();
    const bool geographic = cp.Ellipsoidal != kFlagOff;
    const int unit = unitNumbers().coordinates;
    int n = rowsStored;

    const std::string_view name = runFileNames().coordinateFile.view();
    const std::string path(name.substr(0, static_cast<std::size_t>(TRIMLEN(name))));
    units::OpenSpec spec;
    spec.path = path;
    spec.status = units::OpenStatus::Old;
    spec.action = units::Action::Read;

    // The common exit: n becomes the table's count and the unit is closed. Exits ahead of the
    // header still carry n = rowsStored.
    auto finish = [&]() {
        points.setCount(n);
        units::close(unit, units::CloseStatus::Keep);
        if (n == 0) ERRMSG(msg::NoPoint, kind::ControlCard);
        return n;
    };

    // A file that the run writes is not read as coordinates (message 1050).
    if (!path.empty() && refuseJobInput(path)) return finish();
    if (path.empty() || units::open(unit, spec) != 0) {
        ERRMSG(msg::CoordinateFileNotOpened, kind::Number);
        return finish();
    }

    std::string record;
    const units::ReadResult first = readUserRecord(unit, record);
    if (first == units::ReadResult::Error) {
        ERRMSG(msg::CoordinateFileFirstRecordUnreadable, kind::Number);
        return finish();
    }
    Text<4> head;
    if (first == units::ReadResult::Ok) head = std::string_view(record).substr(0, std::min<std::size_t>(4, record.size()));
    // Geographic points start at row 1, over rows stored before. The plane form keeps row 1 for
    // the origin even when nothing is stored: rowsStored 0 puts the first file point in row 2,
    // rowsStored 5 in row 6. This is settled before the header test, so after a wrong header the
    // geographic form ends with no point.
    if (geographic) {
        points.KooOffset = 0;
        n = 0;
    } else {
        n = std::max(rowsStored, 1);
        points.KooOffset = n;
    }
    // An empty file counts as a wrong header. The form wanted follows from Ellipsoidal, not from
    // the file.
    if (first == units::ReadResult::End || !(head == (geographic ? "$$EL" : "$$PK"))) {
        ERRMSG(msg::CoordinateFileHeaderInvalid, kind::Number);
        return finish();
    }

    const int limit = pointLimit(points);
    int recordNumber = 0;  // records behind the header, comments included
    for (;;) {
        const units::ReadResult got = readUserRecord(unit, record);
        if (got == units::ReadResult::End) break;
        // Counted ahead of the rejections below, so that fileRecord gives a place in the file: a
        // point behind the header and one comment gets 2.
        ++recordNumber;
        FileRecord rec;
        if (got == units::ReadResult::Error) {
            setRecordContext(rec);
            ERRMSG(msg::Unreadable, kind::FileRecord);
            continue;
        }
        if (!record.empty() && record[0] == ';') continue;
        if (!fmt::readRecord("(A14,A104,22X,A24)", record, {rec.key, rec.middle, rec.text}).ok()) {
            setRecordContext(rec);
            ERRMSG(msg::Unreadable, kind::FileRecord);
            continue;
        }
        setRecordContext(rec);
        if (rec.key.blank()) {
            ERRMSG(msg::PointNameBlank, kind::FileRecord);
            continue;
        }

        PlaneValues p;
        GeographicValues g;
        // Columns count from the start of middle, so its column 9 is record column 23. F12.0 takes
        // digits without a point as whole metres, while F10.4 takes the last four as decimals:
        // 12345678 reads as 1234.5678.
        const fmt::ReadStatus values =
            geographic
                ? fmt::readRecord("(18X,I5,I3,F10.6,I5,I3,F10.6,4X,F10.4,6X,F8.4,6X,2F6.2)", rec.middle.view(),
                                  {g.lonDegrees, g.lonMinutes, g.lonSeconds, g.latDegrees, g.latMinutes,
                                   g.latSeconds, g.H, g.undulation, g.eta, g.xi})
                : fmt::readRecord("(8X,I1,I1,8X,2F12.0,4X,F10.0,6X,F8.0,6X,2F6.0)", rec.middle.view(),
                                  {p.classUnits, p.classTens, p.y, p.x, p.H, p.undulation, p.eta, p.xi});
        if (!values.ok()) {
            ERRMSG(msg::Unreadable, kind::FileRecord);
            continue;
        }
        // Checked once a record has parsed, so comments or faulty records behind the last point
        // that fits do not raise the message. The points stored so far are kept.
        if (n >= limit) {
            ERRMSG(msg::PointTableFull, kind::FileRecord);
            break;
        }

        const int row = n + 1;
        const auto r = static_cast<std::size_t>(row);
        float undulation = 0.0f, eta = 0.0f, xi = 0.0f;
        if (geographic) {
            // A "-" in a degrees field is the angle's sign, also where
            // the degrees are 0 ("-0 30" is half a degree west or south).
            points.y[r] = sexagesimalToRadians(g.lonDegrees, g.lonMinutes, g.lonSeconds,
                                               hasMinus(rec.middle.sub(19, 23)));
            // Columns 37-41 are the I5 latitude degrees of the read format, as 19-23 are the
            // longitude degrees; a changed format needs changed ranges here.
            points.x[r] = sexagesimalToRadians(g.latDegrees, g.latMinutes, g.latSeconds,
                                               hasMinus(rec.middle.sub(37, 41)));
            points.H[r] = g.H * 10000.0 - points.OriginHeight;
            // A geographic file carries no classes: its points get none.
            points.pointClass[r] = 0;
            undulation = g.undulation;
            eta = g.eta;
            xi = g.xi;
        } else {
            // From metres to 0.1 mm: 600000.1234 becomes 6000001234.
            points.y[r] = p.y * 10000.0;
            points.x[r] = p.x * 10000.0;
            points.H[r] = p.H * 10000.0 - points.OriginHeight;
            int cls = 0;
            // Both digits must be given: units 7 and tens 2 make class 25, the units being capped
            // at 5. A zero or blank in either one brings the default class.
            if (p.classUnits >= 1 && p.classTens >= 1) {
                cls = std::min(p.classUnits, 5) + p.classTens * 10;
            } else {
                cls = cp.DefaultClassTens * 10 + cp.DefaultClassUnits;
            }
            points.pointClass[r] = isProgVersionWithoutClasses(cp.ProgVersion) ? 0 : cls;
            undulation = p.undulation;
            eta = p.eta;
            xi = p.xi;
        }
        points.undulation[r] = undulation;
        points.eta[r] = eta;
        points.xi[r] = xi;
        points.pointCode[r].clear();
        points.text[r] = rec.text;
        points.fileRecord[r] = recordNumber;
        points.setKey(row, rec.key);
        n = row;
        // Asked from mode 2 up here, whereas storePointCard asks from mode 1.
        if (cp.DeflectionMode >= 2 && std::abs(undulation) < 0.0001f && std::abs(eta) < 0.001f &&
            std::abs(xi) < 0.001f && !isPlotKey(rec.key))
            ERRMSG(msg::PointWithoutGeoidData, kind::FileRecord);
    }
    return finish();
}

void computeMeanRadius(PointTable& points) {
    const ControlParameters& cp = controlParameters();
    // These two systems use a fixed radius and do not look at the points, so an empty table does
    // not matter.
    if (cp.CoordSystem == "CH" || cp.CoordSystem == "LOC") {
        points.MeanRadius = kSwissMeanRadius;
        points.MeanLatitude = 0.0;
        return;
    }
    const double a = cp.EllipsoidA;
    const double e2 = cp.EllipsoidE2;
    const double ep2 = e2 / (1.0 - e2);
    // c is the polar radius of curvature. Dividing it by 1 + ep2 * cos² of the latitude at the end
    // gives the Gaussian mean radius: c itself at a pole, and a at every latitude when e2 is 0.
    const double c = a * std::sqrt(1.0 + ep2);
    const int n = std::min(points.count(), points.capacity());
    // In the ellipsoidal case row 1's x is already a latitude in radians and is used as it stands.
    double phi = points.capacity() >= 1 ? points.x[1] : 0.0;
    if (cp.Ellipsoidal == kFlagOff && n >= 1) {
        // Plane coordinates: the latitude of the network's mean point (the
        // points behind the origin, or the origin alone). A job without any
        // point has no network; it keeps row 1's value.
        const int first = n >= 2 ? 2 : 1;
        double sumY = 0.0, sumX = 0.0;
        for (int r = first; r <= n; ++r) {
            sumY += points.y[static_cast<std::size_t>(r)];
            sumX += points.x[static_cast<std::size_t>(r)];
        }
        const double count = n - first + 1;
        Text<10> code = cp.CoordSystem;
        double latitude = 0.0, longitude = 0.0, convergence = 0.0, ca = 0.0, ce2 = 0.0;
        // The mean goes in as x before y and in metres; with n = 5 it covers rows 2 to 5, four
        // points. Without convergence the message is raised and the latitude handed back is still
        // used.
        const GridConversion status = CNVGRDGEO(code, sumX / count / 10000.0, sumY / count / 10000.0, latitude,
                                                longitude, convergence, ca, ce2);
        if (status != GridConversion::Converged) ERRMSG(msg::GridToGeographicNoConvergence, kind::Blank);
        phi = latitude * kPi / 180.0;
    }
    points.MeanLatitude = phi;
    const double cosPhi = std::cos(phi);
    points.MeanRadius = c / (1.0 + ep2 * cosPhi * cosPhi);
}

}  // namespace zelo
