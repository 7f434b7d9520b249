/*
 * Turns one fixed-column observation record into the stored row that the caller has already
 * appended. The type code is looked up first, because it decides which sets may take the record,
 * how its columns are laid out and which conversions and defaults follow. RDMESOBS then runs
 * numbered steps in a fixed order: joining the set, reading fields, settling accuracy, value and
 * group, counting, and finally ordering component pairs. Step 8 counts rely on the validity and
 * group settled before them, and the session table copies values only once the row is complete.
 * The open set, the tables and the counts belong to the caller and carry over between records.
 */
#include "input/observation_records.h"

#include <array>
#include <cmath>

#include "common/message_numbers.h"
#include "common/messages.h"
#include "geodesy/angles.h"
#include "common/run_state.h"
#include "input/reader_characters.h"
#include "runtime/format.h"

namespace zelo {

namespace {

// The enumerators index kCodes, so both lists must keep the same order and Unknown must stay last.
enum class Kind {
    AZ, AP, RI, RA, DS, DP, DB, DW, HW, HA, ZD, DH,
    YY, XX, EE, NN, HH, DY, DX, DE, DN, LY, LX, LH,
    Unknown
};

constexpr std::array<const char*, 24> kCodes = {"AZ", "AP", "RI", "RA", "DS", "DP", "DB", "DW",
                                                "HW", "HA", "ZD", "DH", "YY", "XX", "EE", "NN",
                                                "HH", "DY", "DX", "DE", "DN", "LY", "LX", "LH"};

// The position found in kCodes is cast straight to Kind: "RI" stands at index 2 and gives
// Kind::RI. The match is exact, so a code in small letters is Unknown.
Kind kindOf(const Text<2>& code) {
    for (std::size_t k = 0; k < kCodes.size(); ++k)
        if (code[0] == kCodes[k][0] && code[1] == kCodes[k][1]) return static_cast<Kind>(k);
    return Kind::Unknown;
}

bool isAngle(Kind k) { return k == Kind::AZ || k == Kind::AP || k == Kind::RI || k == Kind::RA; }
bool isDistance(Kind k) { return k == Kind::DS || k == Kind::DP || k == Kind::DB; }
bool isHeightAngle(Kind k) { return k == Kind::HW || k == Kind::HA || k == Kind::ZD; }
bool isCoordinate(Kind k) { return k == Kind::YY || k == Kind::XX || k == Kind::EE || k == Kind::NN; }
bool isCoordDiff(Kind k) { return k == Kind::DY || k == Kind::DX || k == Kind::DE || k == Kind::DN; }
bool isGeographic(Kind k) { return k == Kind::EE || k == Kind::NN || k == Kind::DE || k == Kind::DN; }
bool isSession(Kind k) { return k == Kind::LY || k == Kind::LX || k == Kind::LH; }
// The types that take the accuracy of their station, else a card-01 default.
bool takesCoordinateDefault(Kind k) { return isCoordinate(k) || isCoordDiff(k) || isSession(k) || k == Kind::HH; }
// The types whose sets hold at most 500 records.
bool hasRecordLimit(Kind k) {
    return isAngle(k) || isDistance(k) || isHeightAngle(k) || k == Kind::DH || isCoordDiff(k);
}

// The set types a record of kind k joins, and the set's type afterwards.
bool acceptsSet(Kind k, const Text<2>& set, Text<2>& after) {
    // The length is given explicitly so that exactly two characters are compared.
    auto is = [&](const char* c) { return set.view() == std::string_view(c, 2); };
    switch (k) {
        case Kind::HH: after = "HH"; return is("HH") || is("ST");
        case Kind::YY: after = "YY"; return is("YY") || is("XX") || is("ST");
        // An "XX" record that opens a set types it "YY", so the "YY" record that follows joins the
        // same set. The EE/NN, DY/DX and DE/DN pairs work the same way.
        case Kind::XX: after = "YY"; return is("YY") || is("ST");
        case Kind::EE: after = "EE"; return is("EE") || is("NN") || is("ST");
        case Kind::NN: after = "EE"; return is("EE") || is("ST");
        case Kind::DY: after = "DY"; return is("DY") || is("DX") || is("ST");
        case Kind::DX: after = "DY"; return is("DY") || is("ST");
        case Kind::DE: after = "DE"; return is("DE") || is("DN") || is("ST");
        case Kind::DN: after = "DE"; return is("DE") || is("ST");
        case Kind::LY:
        case Kind::LX: after = "LY"; return is("LY") || is("LH") || is("SL");
        // Position and height components share one session set, whose type follows the latest
        // record: "LY", "LX", "LH" in turn leave it at "LH", and a further "LY" record turns it
        // back.
        case Kind::LH: after = "LH"; return is("LY") || is("LH") || is("SL");
        default: {
            // These kinds mix with no other: a "DS" record that meets an "RI" set is refused here,
            // and the caller has to open a new set for it.
            const Text<2> own(kCodes[static_cast<std::size_t>(k)]);
            after = own;
            return set == own || is("ST");
        }
    }
}

// +1 for y and east components, -1 for x and north, 0 for the others.
float componentSign(Kind k) {
    switch (k) {
        case Kind::YY: case Kind::EE: case Kind::DY: case Kind::DE: case Kind::LY: return 1.0f;
        case Kind::XX: case Kind::NN: case Kind::DX: case Kind::DN: case Kind::LX: return -1.0f;
        default: return 0.0f;
    }
}

// The fields of a record as its layout reads them.
struct Fields {
    double value = 0.0;
    Text<6> accuracyField;
    // Directions, azimuths and distances keep the group as text for readGroupField, since it may
    // be a letter. Height angles and "DH" read it directly into groupNumber. Fields that a layout
    // lacks stay zero.
    Text<4> groupField;
    int groupNumber = 0;
    float instrumentHeight = 0.0f;
    float signalHeight = 0.0f;
    float centring = 0.0f;
    int degrees = 0, minutes = 0;
    double seconds = 0.0;
};

// The layouts below keep the returned reference in static locals, so each is looked up once and
// relies on the cache leaving its entries in place.
const fmt::Format& cached(std::string_view text) { return fmt::formatCache(text); }

// Under BZ, blanks inside a numeric field count as zeros, and a number without a decimal point
// takes its decimals from the format: 123456 at the right end of an F12.4 field reads as 12.3456.
bool readFields(Kind k, const MeasurementRecord& rec, Fields& f) {
    const std::string_view line = rec.line.view();
    auto read = [&](const fmt::Format& format, std::initializer_list<fmt::Target> targets) {
        // An initializer list offers only const elements while the reader wants a mutable span,
        // hence the cast. The list lives until the call has ended.
        return fmt::readRecord(format, line,
                               std::span<fmt::Target>(const_cast<fmt::Target*>(targets.begin()), targets.size()))
            .ok();
    };
    if (isAngle(k)) {
        static const fmt::Format& format = cached("(BZ,T25,F12.5,A6,A4,T85,F6.0)");
        return read(format, {f.value, f.accuracyField, f.groupField, f.centring});
    }
    if (isDistance(k)) {
        static const fmt::Format& format = cached("(BZ,T25,F12.4,A6,A4,F6.4,F6.4,T85,F6.0)");
        return read(format, {f.value, f.accuracyField, f.groupField, f.instrumentHeight, f.signalHeight, f.centring});
    }
    if (isHeightAngle(k)) {
        // BN applies to the group field alone, so that "12  " reads as 12 and not as 1200; BZ is
        // restored for the heights behind it.
        static const fmt::Format& format = cached("(BZ,T25,F12.5,A6,BN,I4,BZ,F6.4,F6.4)");
        return read(format, {f.value, f.accuracyField, f.groupNumber, f.instrumentHeight, f.signalHeight});
    }
    if (k == Kind::DH) {
        static const fmt::Format& format = cached("(BZ,T25,F12.4,A6,BN,I4,BZ,F6.4,F6.4)");
        return read(format, {f.value, f.accuracyField, f.groupNumber, f.instrumentHeight, f.signalHeight});
    }
    if (isGeographic(k)) {
        // Degrees stand in columns 20-23, minutes in 24-27 and seconds in 28-36, so the value
        // starts five columns earlier than in the other layouts. The accuracy still begins in
        // column 37.
        static const fmt::Format& format = cached("(BZ,T20,I4,I4,F9.5,A6)");
        return read(format, {f.degrees, f.minutes, f.seconds, f.accuracyField});
    }
    static const fmt::Format& format = cached("(BZ,T25,F12.4,A6)");
    return read(format, {f.value, f.accuracyField});
}

// The group field of a direction, azimuth or distance record: a number
// when it begins with a digit or is blank, the code of a code character
// otherwise. False when neither reads.
bool readGroupField(const MeasurementRecord& rec, const Text<4>& field, int& group) {
    const char c = GETFSTCHR(field.view());
    if (CHKDIGIT(c, 1)) {
        // The number is read again from columns 43-46 of the whole record, with blanks ignored. A
        // blank field gives 0, which step 7 of RDMESOBS replaces by a default.
        static const fmt::Format& format = cached("(BN,T43,I4)");
        int n = 0;
        fmt::Target t(n);
        if (!fmt::readRecord(format, rec.line.view(), std::span<fmt::Target>(&t, 1)).ok()) return false;
        group = n;
        return true;
    }
    if (CHKPTCHAR(c, 0)) {
        // The character's own code becomes the group number, so "A" is group 65 and shares its
        // counts with a group written as 65. The unsigned cast keeps the number from being
        // negative.
        group = static_cast<unsigned char>(c);
        return true;
    }
    return false;
}

// The accuracy field: "F" in its first column marks the record and the
// next five columns hold the value (F5.2), else all six do (F6.2).
bool readAccuracy(const Text<6>& field, float& accuracy, bool& marked) {
    // With "F 2.50" the mark is set and the accuracy is 2.50; a field holding only "F" reads as 0
    // and is still marked.
    marked = field.col(1) == 'F';
    float a = 0.0f;
    fmt::Target t(a);
    static const fmt::Format& markedFormat = cached("(BZ,F5.2)");
    static const fmt::Format& plainFormat = cached("(BZ,F6.2)");
    const bool ok = marked ? fmt::readRecord(markedFormat, field.sub(2, 6), std::span<fmt::Target>(&t, 1)).ok()
                           : fmt::readRecord(plainFormat, field.view(), std::span<fmt::Target>(&t, 1)).ok();
    accuracy = a;
    return ok;
}

// Values within half a unit of 9999 exclude the observation, as do negative and huge ones. Zero is
// valid.
bool validAccuracy(float a) { return a >= 0.0f && std::abs(a - 9999.0f) >= 0.5f && a < 1.0e9f; }

float coordinateDefault(Kind k, const ControlParameters& cp) {
    if (k == Kind::HH) return cp.KoordSigmaHeight;
    if (k == Kind::LY || k == Kind::LX) return cp.GpsSigmaPos;
    if (k == Kind::LH) return cp.GpsSigmaHeight;
    return cp.KoordSigmaPos;
}

void raiseForRecord(const MeasurementRecord& rec, int number) {
    rec.toContext();
    ERRMSG(number, kind::MeasurementRecord);
}

}  // namespace

void MeasurementRecord::toContext() const {
    MessageContext& c = runState().context;
    c.recordCode = type();
    c.recordPointKey = key();
    c.fileContext = rest();
}

// The row's target must be filled in before the call, because the pairing in step 10 compares
// targets. kRecordOtherSet is returned before the set, the row or a count has changed, so the same
// record can be passed again once a new set is open. The kRecordUnreadable returns come after the
// set's type and record count were updated, but before this row is written.
int RDMESOBS(const MeasurementRecord& record, StationTable& stations, ObservationTable& observations,
             LTypeTable& lTypes, ObservationSet& set, AccuracyGroupTable& groups, ParameterCounts& counts) {
    const Kind k = kindOf(record.type());

    // 1. Type and set.
    if (k == Kind::Unknown) {
        raiseForRecord(record, 1025);
        observations.dropLastRow();
        return kRecordTaken;
    }
    if (k == Kind::DW) return kRecordRefused;
    Text<2> after;
    if (!acceptsSet(k, set.type, after)) return kRecordOtherSet;

    // 2. Record count.
    set.type = after;
    // The test precedes the increment, so the 500th record is still taken and the 501st raises the
    // message.
    if (hasRecordLimit(k) && set.recordCount >= kSetRecordLimit) {
        raiseForRecord(record, 451);
        observations.dropLastRow();
        return kRecordSetFull;
    }
    ++set.recordCount;

    // 3. and 4. The fields and the group.
    Fields f;
    if (!readFields(k, record, f)) return kRecordUnreadable;
    int group = f.groupNumber;
    if (isAngle(k) || isDistance(k)) {
        if (!readGroupField(record, f.groupField, group)) return kRecordUnreadable;
    }
    // The group later indexes the per-group counts, so it must lie within the table. "DH" is not
    // tested because its row gets the fixed group 2 and it counts in no group.
    if ((isAngle(k) || isDistance(k) || isHeightAngle(k)) && group > groups.capacity()) return kRecordUnreadable;

    const int row = observations.count();
    const int station = stations.count();
    const auto r = static_cast<std::size_t>(row);
    const auto s = static_cast<std::size_t>(station);
    const float stationAccuracy = stations.stationAccuracy[s];
    const int stationGroup = stations.stationGroup[s];

    // 5. Accuracy.
    float accuracy = 0.0f;
    bool marked = false;
    if (!readAccuracy(f.accuracyField, accuracy, marked)) return kRecordUnreadable;
    const bool accuracyBlank = f.accuracyField.blank();
    if (k == Kind::DH && accuracyBlank) accuracy = stationAccuracy;
    if (takesCoordinateDefault(k)) {
        if (accuracyBlank) accuracy = stationAccuracy;
        // The default also replaces a written zero. With a blank field, a station accuracy of 0
        // and a KoordSigmaPos of 5, a "YY" record gets 5.
        if (!(accuracy > 0.0f)) accuracy = coordinateDefault(k, controlParameters());
    }
    const float accuracyRead = accuracy;
    const bool valid = validAccuracy(accuracy);
    // An excluded observation keeps its row, marked by -1, and loses its "F" mark. A written 9999
    // therefore stores accuracy -1 and fMark 0.
    observations.accuracy[r] = valid ? accuracy : -1.0f;
    observations.fMark[r] = valid && marked ? -1 : 0;

    // 6. Value.
    double value = 0.0;
    switch (k) {
        case Kind::AZ: case Kind::AP: case Kind::RI: case Kind::HW:
            // Gon become units of 1e-5 gon: 123.45678 is stored as 12345678.
            value = f.value * 1.0e5;
            break;
        case Kind::RA: case Kind::HA:
            value = sexagesimalDegreesToGon5(f.value);
            break;
        case Kind::ZD:
            // Zenith distances become height angles, and readings from 200 gon up are taken as
            // second-face readings. Both 95 and 305 gon give 5 gon, stored as 500000.
            value = (f.value < 200.0 ? 100.0 - f.value : f.value - 300.0) * 1.0e5;
            break;
        case Kind::EE: case Kind::NN: case Kind::DE: case Kind::DN:
            // A "-" in the degrees field (columns 20-23) is the angle's
            // sign, also where the degrees are 0: "-0 1 13.5" is a small
            // difference to the west or south, as the coordinate file reads it.
            value = sexagesimalToRadians(f.degrees, f.minutes, f.seconds,
                                         record.columns(20, 23).find('-') != std::string_view::npos);
            break;
        default:
            value = f.value * 1.0e4;
            break;
    }
    observations.value[r] = value;
    if (k == Kind::RA) stations.fbuch[s] = "RA -> RI";
    if (k == Kind::HA) stations.fbuch[s] = "HA -> HW";
    if (k == Kind::ZD) stations.fbuch[s] = "ZD -> HW";

    // 7. Group.
    int stored = 0;
    if (isAngle(k)) {
        // The record's own group comes first, then the station's, then a fixed one: 1 for angles,
        // 3 for distances. Height angles have no fixed fallback and may keep 0.
        if (group <= 0) group = std::max(stationGroup, 1);
        stored = group;
        if (k == Kind::RA && (stationAccuracy > 1.0e-16f || accuracyRead != 0.0f)) stored = 1;
    } else if (isDistance(k)) {
        if (group <= 0) group = stationGroup > 0 ? stationGroup : 3;
        stored = group;
    } else if (isHeightAngle(k)) {
        if (group <= 0) group = stationGroup;
        stored = group;
    } else if (k == Kind::DH) {
        stored = 2;
    }
    observations.group[r] = stored;

    // 8. Counts.
    const auto g = static_cast<std::size_t>(group);
    // Excluded rows are left out here because numberSystematicParameters later treats a group
    // without counted distances or azimuths as unobserved. The job's distance total is not kept
    // here; that function sums it from the groups.
    if (valid) {
        if (k == Kind::AZ || k == Kind::AP) {
            ++groups.AzimuthCount[g];
            ++counts.azimuthObsCount;
        } else if (k == Kind::RI || k == Kind::RA) {
            ++groups.DirectionCount[g];
            ++counts.directionObsCount;
            set.allDirectionsExcluded = false;
        } else if (isDistance(k)) {
            ++groups.DistanceCount[g];
        } else if (accuracy > 0.0f && isCoordinate(k)) {
            // A coordinate, coordinate-difference or session row of
            // accuracy 0 builds no equation: it is no observation of the
            // adjustment and counts in none of its totals.
            ++counts.coordinateObsCount;
        } else if (accuracy > 0.0f && isCoordDiff(k)) {
            ++counts.coordDiffObsCount;
        } else if (accuracy > 0.0f && (k == Kind::LY || k == Kind::LX)) {
            ++counts.gpsCoordObsCount;
        }
    }
    if (k == Kind::DS || k == Kind::DB) ++counts.dsDbDistanceCount;

    // 9. Heights and centring.
    if (k == Kind::DS || isHeightAngle(k)) {
        // The columns themselves are tested, since a blank field and a written zero both read as
        // 0. Only a blank takes the station's height; a written 0 stands.
        observations.auxiliary1[r] = record.blankColumns(47, 52) ? set.instrumentHeight : f.instrumentHeight;
        observations.auxiliary2[r] = f.signalHeight;
    } else if (k == Kind::DH) {
        observations.auxiliary2[r] = f.signalHeight;
    }
    if (isAngle(k) || isDistance(k)) {
        set.centring = f.centring;
        observations.centringError[r] = f.centring;
    }
    if (k == Kind::DS || k == Kind::DB) observations.rawDistance[r] = static_cast<float>(value);

    // 10. Component sign, and a y or east component behind the x or north
    // component of the same point moves in front of it.
    const float sign = componentSign(k);
    // The sign shares its column with the signal height. No kind uses both, as heights belong to
    // distances, height angles and "DH", which have sign 0.
    if (sign != 0.0f) observations.auxiliary2[r] = sign;
    // recordCount already includes this record, so a count above 1 means that the row before
    // belongs to the same set. A negative sign there marks an x or north component.
    auto followsItsPartner = [&] {
        return row > 1 && set.recordCount > 1 && observations.auxiliary2[r - 1] < 0.0f &&
               observations.target[r - 1] == observations.target[r];
    };
    if ((k == Kind::YY || k == Kind::EE || k == Kind::DY || k == Kind::DE) && followsItsPartner()) {
        // With x in row 7 and y in row 8 of one point, row 7 ends with the y value and sign +1,
        // row 8 with the x value and sign -1. The signs are set by hand because the exchange
        // leaves them alone.
        observations.swapMeasurement(row - 1, row);
        observations.auxiliary2[r - 1] = 1.0f;
        observations.auxiliary2[r] = -1.0f;
    }

    // 11. The GPS-session components.
    if (isSession(k)) {
        // The test comes before the count is raised, so entries stay within 1 to the smaller of
        // the two capacities.
        if (lTypes.count >= std::min(lTypes.capacity(), capacityLimits().MaxLTypeRows)) {
            raiseForRecord(record, 456);
            return kRecordTaken;
        }
        const auto e = static_cast<std::size_t>(++lTypes.count);
        lTypes.type[e] = record.type();
        lTypes.row[e] = row;
        lTypes.target[e] = observations.target[r];
        lTypes.value[e] = observations.value[r];
        lTypes.accuracy[e] = observations.accuracy[r];
        lTypes.sign[e] = observations.auxiliary2[r];
        lTypes.mark[e] = observations.fMark[r];
        // Session pairs are put in order in this table only. The observation rows keep the order
        // read, which is why the same partner test still works here; the reader rewrites them from
        // the table on closing the set.
        if (k == Kind::LY && e >= 2 && followsItsPartner()) {
            std::swap(lTypes.value[e - 1], lTypes.value[e]);
            std::swap(lTypes.accuracy[e - 1], lTypes.accuracy[e]);
            std::swap(lTypes.mark[e - 1], lTypes.mark[e]);
            lTypes.sign[e - 1] = 1.0f;
            lTypes.sign[e] = -1.0f;
            lTypes.type[e - 1] = "LY";
            lTypes.type[e] = "LX";
        }
    }
    return kRecordTaken;
}

}  // namespace zelo
