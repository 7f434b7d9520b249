/*
 * Reads the measurement file record by record into the station and observation tables, then
 * derives the counts and lists that depend on them. Each station row is one set, and a set is
 * opened either by an ST or SL record or by an observation whose type does not fit the open set.
 * Single observations go through RDMESOBS, which shares the state of the open set with the reader.
 * Closing a set settles its final type, and a session may be split into two rows. The work after
 * the file runs even when no file was read, and its steps build on each other's results.
 */
#include "input/measurement_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_guard.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "input/control_cards.h"
#include "input/epoch_copies.h"
#include "input/input_records.h"
#include "input/observation_records.h"
#include "input/parameter_counts.h"
#include "input/parameter_numbers.h"
#include "input/reader_characters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

// Tables here are indexed from 1. Row 0 holds no set or point, except that rangeEnd[0] marks the
// end before the first set. A negative argument would turn into a huge index, so callers test for
// it first.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool isOneOf(const Text<2>& t, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (t == c) return true;
    return false;
}

// Records of these types are accepted even when no station record is in force, for example after
// an ST record whose point was not found or after an SL record.
bool needsNoStation(const Text<2>& t) { return isOneOf(t, {"YY", "XX", "EE", "NN", "HH", "LY", "LX", "LH"}); }

// The set type a type change gives: the components of one kind share the
// type of their first one.
Text<2> setTypeOf(const Text<2>& t) {
    // XX following YY therefore still belongs to a YY set. Codes without an entry, such as LH or
    // DH, name their own set.
    if (t == "XX") return "YY";
    if (t == "DX") return "DY";
    if (t == "NN") return "EE";
    if (t == "DN") return "DE";
    if (t == "LX") return "LY";
    return t;
}

// The columns of the set that a type change closes, as the next set may
// take them over.
struct ClosedSet {
    // Taken from set_ and not from the station row, because closeSet turns RA into RI and HA or ZD
    // into HW, and openForTypeChange still has to tell these apart.
    Text<2> type;  // as RDMESOBS left it
    bool session = false;
    int stationPoint = 0;
    float centring = 0.0f, accuracy = 0.0f, instrumentHeight = 0.0f;
    Text<12> weather;
    Text<18> verdat;
    Text<8> fbuch;
};

// Rule for the whole class: the observations of set k are the rows rangeEnd[k-1]+1 to rangeEnd[k].
// The end of a set is written when the next one opens, or in afterFile for the last one, so an
// open set has no valid end yet. The open set is the last station row, with its running state in
// set_.
class MeasurementFileReader {
public:
    // The reader keeps references to the caller's tables, which must outlive it. Whether the run
    // is geographic is fixed here from the Ellipsoidal switch and decides later which coordinate
    // types are accepted and which point row comes first.
    MeasurementFileReader(PointTable& points, PointLists& lists, PointPairLists& pairs, EpochTable& epochs,
                          StationTable& stations, ObservationTable& observations, LTypeTable& lTypes,
                          const ParameterGroupTable& parameterGroups, AccuracyGroupTable& accuracyGroups,
                          SystematicParameters& parameters)
        : points_(points),
          lists_(lists),
          pairs_(pairs),
          epochs_(epochs),
          stations_(stations),
          obs_(observations),
          lTypes_(lTypes),
          parameterGroups_(parameterGroups),
          groups_(accuracyGroups),
          parameters_(parameters),
          counts_(parameterCounts()),
          cp_(controlParameters()),
          rs_(runState()),
          caps_(capacityLimits()),
          copies_(points, epochs),
          geographic_(controlParameters().Ellipsoidal != kFlagOff) {}

    // afterFile is called in every case, so the point cards' own sets are counted and given
    // coordinates added even if the file is absent or refused. parameterRowsUsed is stored last,
    // because the start of the next job uses it to know how many rows to clear.
    MeasurementFileCounts run() {
        start();
        if (runFileForm().fromCoordinateFile()) {
            epochs_.clearFileUse();
            set_.type = stations_.count() > 0 ? stations_.typeCode[at(stations_.count())] : Text<2>();
            if (!runFileNames().measurementFile.blank() && openFile()) readLoop();
        }
        afterFile();
        stations_.parameterRowsUsed = std::max(stations_.count(), 0);
        return result_;
    }

private:
    // ---- start ----

    void start() {
        // The rows that an earlier job or the point cards may have numbered.
        const int rows = std::min({caps_.MaxStations, stations_.capacity(),
                                   std::max(stations_.parameterRowsUsed, stations_.count())});
        // With 40 rows used by the earlier job and 3 station rows now, rows 1 to 40 are cleared,
        // so no old parameter number survives in a row that is filled again. The lower of limit
        // and capacity keeps the loop inside the arrays.
        for (int k = 1; k <= rows; ++k) {
            for (int n = 1; n <= kSetParameterKinds; ++n) stations_.parameterNumber[at(n)][at(k)] = 0;
            for (int n = 1; n <= kSetAffineKinds; ++n) stations_.affineNumber[at(n)][at(k)] = 0;
            stations_.affineFlag[at(k)] = 0;
            stations_.sessionFlag[at(k)] = 0;
        }
        numberCounters_.reset();
        counts_.coordinateObsCount = 0;
        counts_.coordDiffObsCount = 0;
        counts_.gpsCoordObsCount = 0;
        positionSessions_ = 0;
        heightSessions_ = 0;
        // The set the point cards left open counts as holding records.
        setOpen_ = stations_.count() > 0;
        // Remembered because closeSet must not overwrite the station accuracy of this one set.
        // openSetState resets it as soon as a set from the file opens.
        pointCardSet_ = setOpen_;
        set_ = ObservationSet{};
        // A count of 1 keeps closeSet from treating the point cards' set as empty and dropping its
        // row.
        set_.recordCount = setOpen_ ? 1 : 0;
        if (setOpen_) {
            set_.type = stations_.typeCode[at(stations_.count())];
            set_.instrumentHeight = stations_.instrumentHeight[at(stations_.count())];
        }
        // Directions already stored by the point cards are taken as the starting level, so
        // directionCountRule reacts only to those added from the file.
        notedDirections_ = counts_.directionObsCount;
        stationOpen_ = false;
        lTypes_.count = 0;
    }

    // The configured limit may exceed the size of the table or fall below it; the lower one holds.
    // The same goes for the observations.
    int maxStations() const { return std::min(caps_.MaxStations, stations_.capacity()); }
    int maxObservations() const { return std::min(caps_.MaxObservations, obs_.capacity()); }

    // ---- the file ----

    bool openFile() {
        unit_ = unitNumbers().measurements;
        units::OpenSpec spec;
        // The path, status and action must be complete before units::open. Old demands an existing
        // file, so a missing one ends in the message below and is not created.
        spec.path = runFileNames().measurementFile.trimmedStr();
        spec.status = units::OpenStatus::Old;
        spec.action = units::Action::Read;
        // A file that the run writes is not read as measurements (message 1050).
        if (refuseJobInput(spec.path)) return false;
        if (units::open(unit_, spec) != 0) {
            ERRMSG(msg::MeasurementFileNotOpened, kind::Number);
            return false;
        }
        std::string first;
        // This consumes the header, so readLoop starts at the second record. From here on each
        // failure has to close the unit itself, since readLoop, which closes it otherwise, is not
        // entered.
        const units::ReadResult r = readUserRecord(unit_, first);
        if (r != units::ReadResult::Ok) {
            ERRMSG(msg::MeasurementFileFirstRecordUnreadable, kind::Number);
            units::close(unit_);
            return false;
        }
        // Only the first four characters count: a longer word that begins with $$ME passes, while
        // a record of three characters cannot match. The length is limited to the record's own.
        if (first.substr(0, std::min<std::size_t>(4, first.size())) != "$$ME") {
            ERRMSG(msg::MeasurementFileHeaderInvalid, kind::Number);
            units::close(unit_);
            return false;
        }
        return true;
    }

    // Runs until the end of the file or until a handler returns false, which means a full table
    // and not a bad record. Bad records are reported and passed over. The unit is closed and a set
    // still open is finished on both ways out.
    void readLoop() {
        std::string raw;
        MeasurementRecord rec;
        bool skipping = false;
        obs_.linesRead = 0;
        for (;;) {
            const units::ReadResult r = readUserRecord(unit_, raw);
            if (r == units::ReadResult::End) break;
            // Counts the records after the header, including blank, skipped and unreadable ones.
            ++obs_.linesRead;
            rec.assign(raw);
            // The context is filled before any message below can be raised, so a message concerns
            // this record and not the one before.
            rec.toContext();
            if (r == units::ReadResult::Error) {
                ERRMSG(msg::Unreadable, kind::MeasurementRecord);
                // Going on is possible because readUserRecord reports End at the second failure in
                // a row; without that a file that keeps failing would hold the loop here.
                continue;
            }
            const Text<2> type = rec.type();
            // While the records of an undeclared epoch are passed over, only another EP record is
            // looked at. This test stands before the type checks, so skipped records raise no
            // message about their type.
            if (skipping && !(type == "EP")) continue;
            if (rec.line.blank() || type == "**") continue;
            // Coordinate types must fit the form of the run: YY, XX, DY and DX are refused in
            // geographic form, EE, NN, DE and DN in projected form. GR is refused in both.
            if (type == "GR" || (geographic_ && isOneOf(type, {"YY", "XX", "DY", "DX"})) ||
                (!geographic_ && isOneOf(type, {"EE", "NN", "DE", "DN"}))) {
                ERRMSG(msg::CardOrRecordOutOfPlace, kind::MeasurementRecord);
                continue;
            }
            if (type == "EP") {
                // An EP record does not close the open set; it only changes the epoch used for the
                // points that follow.
                skipping = !epochRecord(rec);
                continue;
            }
            const bool goOn = (type == "ST" || type == "SL") ? stationRecord(rec) : observationRecord(rec);
            if (!goOn) break;
        }
        // The end of the file (or a full table).
        units::close(unit_);
        // A handler that failed while closing a set has already cleared setOpen_, so that set is
        // not closed twice. When the observation table was full the set is still open and is
        // finished here with the rows it has.
        if (setOpen_) closeSet(false);
        directionCountRule();
    }

    // An "EP" record; false when its code is not declared (the records up
    // to the next "EP" are then skipped).
    bool epochRecord(const MeasurementRecord& rec) {
        // The code is in columns 3 to 6 and the description in columns 7 to 86. An undeclared code
        // is noted in the epoch table, so that givenEpochUsable can later give it a message of its
        // own. fileEpoch then keeps its former value, which does no harm while the records are
        // skipped.
        const Text<4> code(rec.columns(3, 6));
        const int e = epochs_.find(code);
        if (e == 0) {
            ERRMSG(msg::EpochRecordUndeclared, kind::MeasurementRecord);
            epochs_.noteUndeclared(code);
            return false;
        }
        epochs_.fileEpoch = e;
        epochs_.used[at(e)] = kFlagOn;
        epochs_.descriptions[at(e)] = rec.columns(7, 86);
        return true;
    }

    // The row of a record's point. Once an "EP" record has selected an
    // epoch, a blank epoch code stands for it, and a point missing in that
    // epoch is copied from its row of a blank epoch. 0 when not found (also
    // for an epoch code that no card declared); fullTable tells that the
    // copy found no room (message 201).
    int lookUp(const MeasurementRecord& rec, bool& fullTable) {
        fullTable = false;
        Text<14> key = rec.key();
        // Before the first EP record the key is searched as written, and no copy is made.
        if (epochs_.fileEpoch == 0) return FINDPT(points_, key);
        const Text<14> base = nameOf(key);
        // An epoch code written in the record wins over that of the EP record. With epoch B
        // selected, a record for point P with a blank code looks for P in B, while one that names
        // epoch A looks for P in A.
        if (epochOf(key).blank()) key = withEpoch(key, epochs_.code(epochs_.fileEpoch));
        const int row = FINDPT(points_, key);
        if (row > 0) return row;
        // Without this test a mistyped epoch code would create a new point from the blank-epoch
        // row. Returning 0 makes the caller report the point as unknown.
        if (epochs_.find(epochOf(key)) == 0) return 0;
        const int baseRow = FINDPT(points_, base);
        if (baseRow == 0) return 0;
        const int copy = copies_.insert(baseRow, key, 14);
        // Lets observationRecord tell a full table from an unknown point and so avoid a second
        // message.
        fullTable = copy == 0;
        return copy;
    }

    // When directions with an accuracy were stored since the last opening,
    // their set has one orientation.
    void directionCountRule() {
        // Compares levels and not single records: with 12 directions noted and 17 now, one
        // orientation is added, not five. With no change nothing is added, so calling it at each
        // opening is harmless. The new level is noted so that the same directions do not count
        // again.
        if (counts_.directionObsCount != notedDirections_) {
            ++counts_.orientationCount;
            set_.allDirectionsExcluded = true;
            notedDirections_ = counts_.directionObsCount;
        }
    }

    // ---- station records ----

    // False when the reading ends (a full table).
    bool stationRecord(const MeasurementRecord& rec) {
        // The order matters: the point is looked up first, then the old set is closed while it is
        // still the last station row, and only then is the new row added. Room is tested after
        // closing, because closing may drop an empty row or add one for a split session.
        const bool st = rec.type() == "ST";
        int row = 0;
        if (st) {
            bool full = false;
            row = lookUp(rec, full);
        }
        // An SL record also leaves this false, so observations that need a station are refused
        // after it until an ST record finds its point.
        stationOpen_ = st && row > 0;
        if (setOpen_ && !closeSet(false)) return false;
        directionCountRule();
        if (stations_.count() >= maxStations()) {
            ERRMSG(msg::StationTableFull, kind::MeasurementRecord);
            return false;
        }
        const int k = stations_.addRow();
        const auto r = at(k);
        stations_.clearRow(k);
        // Ends the previous set at the last observation stored so far; the new set starts at the
        // next row. For the first set this writes rangeEnd[0].
        stations_.rangeEnd[r - 1] = obs_.count();
        stations_.typeCode[r] = st ? "ST" : "SL";
        stations_.sessionFlag[r] = st ? 0 : kFlagOn;
        // Kept for emptySetMessage, as the set is found empty only when a later record or the end
        // of the file closes it.
        keptRecord_ = rec.line;
        const std::string_view line = rec.line.view();
        if (st) {
            // The row is 0 when the point was not found. closeSet uses this to tell a set with no
            // point from one that is merely empty.
            stations_.stationPoint[r] = row;
            Text<12> weather;
            float accuracy = 0.0f, instrumentHeight = 0.0f, centring = 0.0f;
            Text<4> groupField;
            Text<8> fbuch;
            Text<18> verdat;
            // The fields lie in columns 25-36, 37-42, 43-46, 47-52, 53-60, 61-78 and 85-90. Under
            // BZ blanks in the accuracy count as zeros, so its digits must be right-aligned: 15 at
            // the right end gives 1.5, at the left end 15000.0. From BN on blanks in numbers are
            // ignored. The targets must stand in the order of the layout.
            static const fmt::Format& layout = fmt::formatCache("(T17,BZ,8X,A12,F6.1,BN,A4,F6.0,A8,A18,6X,F6.0)");
            fmt::Target fields[] = {weather, accuracy, groupField, instrumentHeight, fbuch, verdat, centring};
            if (fmt::readRecord(layout, line, fields).ok()) {
                stations_.weather[r] = weather;
                stations_.stationAccuracy[r] = accuracy;
                stations_.stationGroup[r] = stationGroup(groupField);
                stations_.instrumentHeight[r] = instrumentHeight;
                stations_.fbuch[r] = fbuch;
                stations_.verdat[r] = verdat;
                stations_.stationCentring[r] = centring;
            } else {
                // The set stays open with the cleared values of its row, so the observations that
                // follow are still read under this station.
                ERRMSG(msg::Unreadable, kind::MeasurementRecord);
            }
        } else {
            stations_.stationPoint[r] = copies_.firstRow();
            float accuracy = 0.0f;
            Text<7> code(rec.columns(43, 49));
            Text<22> session(rec.key().view());
            // The key fills positions 1 to 14, so the code from columns 43 to 49 goes behind it,
            // at 15 to 21.
            session.put(15, code.view());
            stations_.sessionText[r] = session;
            if (fmt::readRecord("(T37,BZ,F6.1)", line, {accuracy}).ok()) {
                stations_.stationAccuracy[r] = accuracy;
            } else {
                ERRMSG(msg::Unreadable, kind::MeasurementRecord);
            }
        }
        // A station record whose point is missing opens a set that takes
        // no observation of its own: its type stays blank, so the records
        // that need no station open a set of their own.
        openSetState(stations_.instrumentHeight[r], !st ? Text<2>("SL") : row > 0 ? Text<2>("ST") : Text<2>());
        return true;
    }

    // The group of a station record: a number when the field begins with a
    // digit or is blank, the code of a code character; 0 when neither reads
    // and for a number beyond the groups.
    int stationGroup(const Text<4>& field) const {
        // The first character alone decides how the field is read: 12 gives group 12, while the
        // letter A gives its character code, 65 in ASCII.
        const char c = GETFSTCHR(field.view());
        int g = 0;
        if (CHKDIGIT(c, 1)) {
            if (!fmt::readRecord("(BN,I4)", field.view(), {g}).ok()) g = 0;
        } else if (CHKPTCHAR(c, 0)) {
            g = static_cast<unsigned char>(c);
        }
        // The limit applies to character codes as well as to numbers: with 50 groups the letter A
        // gives 0. The result can therefore index the group table or means no group.
        if (g > std::min(caps_.MaxGroups, groups_.capacity())) g = 0;
        return g;
    }

    void openSetState(float instrumentHeight, const Text<2>& type) {
        // Replaces the whole state of the set, so the record count starts from its default and
        // nothing of the former set is carried on. Call it only after closeSet, which still needs
        // the old state.
        set_ = ObservationSet{};
        set_.type = type;
        set_.instrumentHeight = instrumentHeight;
        // closeSession rewrites the rows listed in this work list, so entries of an earlier
        // session must not remain in it.
        lTypes_.count = 0;
        setOpen_ = true;
        pointCardSet_ = false;
    }

    // ---- observation records ----

    bool observationRecord(const MeasurementRecord& rec) {
        // Returns false only when a table or the session numbering is full; a bad record is
        // reported and reading goes on. The checks run in a fixed order, target, free row,
        // station, so a record with several faults gets the first message only.
        bool full = false;
        const int row = lookUp(rec, full);
        if (row == 0) {
            if (!full) ERRMSG(msg::TargetUnknown, kind::MeasurementRecord);
            return true;
        }
        if (obs_.count() >= maxObservations()) {
            ERRMSG(msg::ObservationTableFull, kind::MeasurementRecord);
            return false;
        }
        if (!stationOpen_ && !needsNoStation(rec.type())) {
            ERRMSG(msg::StationUnknown, kind::MeasurementRecord);
            return true;
        }
        // The row is added before the call because RDMESOBS receives the table but no row number.
        // Every later way out that does not keep the record has to drop this row again.
        const int i = obs_.addRow();
        obs_.clearRow(i);
        obs_.target[at(i)] = row;
        int result = RDMESOBS(rec, stations_, obs_, lTypes_, set_, groups_, counts_);
        if (result == kRecordOtherSet) {
            // Copied before closeSet, which may change the type code of the row or remove the row
            // altogether.
            const ClosedSet closed = closedSet();
            if (setOpen_ && !closeSet(true)) {
                // Removes the row of the record in hand, which would otherwise count towards the
                // last set when afterFile sets its end.
                obs_.dropLastRow();
                return false;
            }
            directionCountRule();
            if (stations_.count() >= maxStations()) {
                ERRMSG(msg::StationTableFull, kind::MeasurementRecord);
                obs_.dropLastRow();
                return false;
            }
            openForTypeChange(rec, closed);
            // The same record is read a second time into the same row, now under the set just
            // opened for its type.
            result = RDMESOBS(rec, stations_, obs_, lTypes_, set_, groups_, counts_);
        }
        // An unreadable or refused record loses only its own row. The set stays open, even when it
        // was opened for this very record; it is then dropped as empty unless later records fill
        // it.
        if (result == kRecordUnreadable) {
            obs_.dropLastRow();
            ERRMSG(msg::Unreadable, kind::MeasurementRecord);
        } else if (result == kRecordRefused) {
            obs_.dropLastRow();
            ERRMSG(msg::CardOrRecordOutOfPlace, kind::MeasurementRecord);
        }
        return true;
    }

    ClosedSet closedSet() const {
        ClosedSet c;
        c.type = set_.type;
        // With no open set only the type is known; the defaults for the rest keep values of an
        // older row from being passed on.
        if (!setOpen_ || stations_.count() < 1) return c;
        const auto r = at(stations_.count());
        c.session = stations_.sessionFlag[r] != 0;
        c.stationPoint = stations_.stationPoint[r];
        c.centring = stations_.stationCentring[r];
        c.accuracy = stations_.stationAccuracy[r];
        c.instrumentHeight = stations_.instrumentHeight[r];
        c.weather = stations_.weather[r];
        c.verdat = stations_.verdat[r];
        c.fbuch = stations_.fbuch[r];
        return c;
    }

    // Opens a set without a station record. Three cases: an L type starts a session of its own, an
    // absolute or first difference type or an unsuitable predecessor starts from
    // copies_.firstRow(), and otherwise the new set goes on at the station of the closed one.
    void openForTypeChange(const MeasurementRecord& rec, const ClosedSet& closed) {
        const int k = stations_.addRow();
        const auto r = at(k);
        stations_.clearRow(k);
        // The observation that caused the change is already in the table and belongs to the new
        // set. With 20 older rows the count is 21, so the closed set ends at 20 and the new one
        // begins at 21.
        stations_.rangeEnd[r - 1] = obs_.count() - 1;
        const Text<2> type = rec.type();
        if (isOneOf(type, {"LY", "LX", "LH"})) {
            stations_.sessionFlag[r] = kFlagOn;
            Text<22> session;
            // No SL record supplied a code, so this fixed text stands at positions 15 to 22, and
            // the key in front of it stays blank.
            session.put(15, "++00+000");
            stations_.sessionText[r] = session;
            stations_.stationPoint[r] = copies_.firstRow();
        } else if (isOneOf(type, {"YY", "DY", "EE", "DE"}) || isOneOf(closed.type, {"ST", "SL"}) ||
                   closed.type.blank() || k == 1 || closed.session) {
            // A blank type is the set of a station record whose point is
            // missing: it is still a station record's set, as "ST" is.
            stations_.stationPoint[r] = copies_.firstRow();
        } else {
            // Reached only if the closed set had an observation type, was no session and was not
            // missing. A DH set opened after an RA set at one station thus keeps point, centring,
            // accuracy, instrument height and the texts.
            stations_.stationPoint[r] = closed.stationPoint;
            stations_.stationCentring[r] = closed.centring;
            stations_.stationAccuracy[r] = closed.accuracy;
            stations_.instrumentHeight[r] = closed.instrumentHeight;
            stations_.weather[r] = closed.weather;
            stations_.verdat[r] = closed.verdat;
            // The fbuch of these three types is not passed on. The test works because closed.type
            // still holds the code from before closeSet changed it.
            if (!isOneOf(closed.type, {"RA", "HA", "ZD"})) stations_.fbuch[r] = closed.fbuch;
        }
        stations_.typeCode[r] = setTypeOf(type);
        keptRecord_ = rec.line;
        openSetState(stations_.instrumentHeight[r], setTypeOf(type));
    }

    // ---- closing a set ----

    // Closes the open set. False when a GPS session finds no room (message
    // 454): the reading ends.
    bool closeSet(bool atTypeChange) {
        // Cleared before anything can fail, so that readLoop does not try to close the same set
        // again after a full session table.
        setOpen_ = false;
        const int k = stations_.count();
        if (k < 1) return true;
        const auto r = at(k);
        // A set without records is handled in three ways. With a session or a point it is reported
        // and dropped. With neither, its station was already unknown: it is dropped silently at a
        // type change, and otherwise its row stays as ST.
        if (set_.recordCount == 0) {
            const bool session = stations_.sessionFlag[r] != 0;
            const bool atPoint = stations_.stationPoint[r] > 0;
            if (session || atPoint) {
                // The message must come before the drop, since its text is built from this row.
                emptySetMessage(k);
                stations_.dropLastRow();
            } else if (atTypeChange) {
                stations_.dropLastRow();
            } else {
                stations_.typeCode[r] = "ST";
            }
            return true;
        }
        if (stations_.sessionFlag[r] == 0) {
            // The final type comes from set_, which RDMESOBS has updated, and not from the row,
            // where a station record only left ST. RA is stored as RI, HA and ZD as HW;
            // countPointObservations relies on these final codes.
            Text<2> type = set_.type;
            if (type == "RA") type = "RI";
            if (type == "HA" || type == "ZD") type = "HW";
            stations_.typeCode[r] = type;
            // The point cards settled the accuracy of their own last set.
            if (type == "RI" && set_.allDirectionsExcluded && !pointCardSet_) stations_.stationAccuracy[r] = -1.0f;
            return true;
        }
        return closeSession(k);
    }

    // Joins the set type, the point or session key and the record that opened the set into the
    // prepared text that this kind of message shows. Row k must still exist.
    void emptySetMessage(int k) {
        const auto r = at(k);
        const Text<14> key = stations_.sessionFlag[r] != 0 ? stations_.sessionKey(k)
                             : stations_.stationPoint[r] > 0 ? points_.key(stations_.stationPoint[r])
                                                             : Text<14>();
        std::string text(set_.type.view());
        text += key.view();
        text += keptRecord_.view();
        rs_.context.preparedText = text;
        ERRMSG(msg::MeasurementSetEmpty, kind::PreparedText);
    }

    // Puts the collected L observations back into their rows with positions first and heights
    // last, then splits the set when it has both. Types LY, LH, LX from row 11 on become LY in 11,
    // LX in 12 and LH in 13; the set before ends at 10, set k at 12, and the new height set begins
    // at 13.
    bool closeSession(int k) {
        const auto r = at(k);
        const int limit = std::min(caps_.MaxParamNumber, kParameterNumberLimit);
        // Room for one more station row is required in advance, even if the session turns out to
        // need no split.
        if (positionSessions_ >= limit || heightSessions_ >= limit || stations_.count() >= maxStations()) {
            ERRMSG(msg::GpsSessionsFull, kind::MeasurementRecord);
            return false;
        }
        const int n = lTypes_.count;
        int first = 0;
        // Finds the lowest row used; 0 means none yet, which is possible because rows begin at 1.
        for (int e = 1; e <= n; ++e) first = first == 0 ? lTypes_.row[at(e)] : std::min(first, lTypes_.row[at(e)]);
        bool positions = false, heights = false;
        int lastPosition = 0;
        if (n > 0) {
            int w = first;
            // Writes from the work list and not from the observation rows, so a row can be
            // overwritten before its old content has been placed elsewhere.
            auto write = [&](int e) {
                const auto i = at(w);
                obs_.target[i] = lTypes_.target[at(e)];
                obs_.value[i] = lTypes_.value[at(e)];
                obs_.accuracy[i] = lTypes_.accuracy[at(e)];
                obs_.auxiliary2[i] = lTypes_.sign[at(e)];
                obs_.fMark[i] = lTypes_.mark[at(e)];
                ++w;
            };
            for (int e = 1; e <= n; ++e) {
                if (lTypes_.type[at(e)] == "LH") continue;
                write(e);
                positions = true;
                lastPosition = w - 1;
            }
            for (int e = 1; e <= n; ++e) {
                if (!(lTypes_.type[at(e)] == "LH")) continue;
                write(e);
                heights = true;
            }
            stations_.rangeEnd[r - 1] = first - 1;
        }
        // Called once per session and before the split, while the session is still one row.
        numberSessionSet(stations_, k, parameterGroups_, numberCounters_);
        if (positions) ++positionSessions_;
        if (heights) ++heightSessions_;
        // A session with positions, or with no observations at all, is LY; only one made of
        // heights alone is LH.
        stations_.typeCode[r] = positions || !heights ? "LY" : "LH";
        if (positions && heights) {
            // The copy keeps the session's data for the heights. Its own end is not set here; the
            // next opening or afterFile writes it.
            stations_.copyRow(k, k + 1);
            stations_.typeCode[r + 1] = "LH";
            stations_.rangeEnd[r] = lastPosition;
            stations_.addRow();
        }
        return true;
    }

    // ---- after the file ----

    void afterFile() {
        // All tables that hold point rows are handed to copies_.finish first. The point count is
        // read only afterwards, so the steps below work with the final rows.
        PointRowTables tables;
        tables.lists = &lists_;
        tables.stations = &stations_;
        tables.observations = &obs_;
        tables.pairs = &pairs_;
        tables.workList = &lTypes_;
        copies_.finish(tables);

        const int count = points_.count();
        // 1. and 2. The observations of each point that take part.
        for (int i = 1; i <= count; ++i) {
            points_.positionObsCount[at(i)] = 0;
            points_.heightObsCount[at(i)] = 0;
        }
        // Gives the last set its end, which no later opening has written. countPointObservations
        // needs it to see that set's observations.
        stations_.rangeEnd[at(stations_.count())] = obs_.count();
        countPointObservations();

        // 3. The points of epochs that no "EP" record used.
        for (int e = 1; e <= epochs_.count; ++e)
            if (epochs_.used[at(e)] == 0) DELEPOPT(points_, epochs_.code(e), lists_);

        // 4. List A within the unknowns.
        const int excess = 2 * lists_.listALength + counts_.orientationCount - caps_.MaxUnknowns;
        // Each point of list A takes two unknowns, so half the excess, rounded up, must go. With
        // 50 points, 6 orientations and a limit of 100 the excess is 6; 3 points go, and 47 points
        // with 6 orientations make exactly 100. The lower bound of 0 covers orientations that
        // alone exceed the limit.
        if (excess > 0) {
            const int n = (excess + 1) / 2;
            rs_.currentCard = n;
            ERRMSG(msg::ListATooManyUnknowns, kind::Number);
            const int kept = std::max(lists_.listALength - n, 0);
            for (int p = kept + 1; p <= lists_.listALength; ++p) lists_.listA[at(p)] = 0;
            lists_.listALength = kept;
        }

        // 5. to 8. The points determined, with the given coordinates.
        positionPoints_ = lists_.listALength;
        // givenPositions reduces this by two per point and the numbering of the systematic
        // parameters gets what is left, so the order of these steps decides who obtains the last
        // unknowns. It can be negative, and then no position is added.
        freeUnknowns_ = caps_.MaxUnknowns - (2 * lists_.listALength + counts_.orientationCount);
        // Switch 1 adds positions, 2 heights and 3 both. The points are appended behind the list's
        // own length and counted in positionPoints_ and heightPoints_.
        if (cp_.KoordSwitch == 1 || cp_.KoordSwitch == 3) givenPositions();
        heightPoints_ = lists_.listBLength;
        if (cp_.KoordSwitch == 2 || cp_.KoordSwitch == 3) givenHeights();

        // 9. The systematic parameters.
        numberSystematicParameters(stations_, groups_, parameters_, counts_, freeUnknowns_);

        // 10. The points of the final lists.
        countListedPoints();

        // 11. The lengths the lists record; the lists of a blank card 30 or
        // 35 are empty.
        lists_.recordedListALength = lists_.listALength;
        // Both lengths are recorded before the flags below may set them to 0, so the original
        // lengths remain available.
        lists_.recordedListBLength = lists_.listBLength;
        if (lists_.positionFlag != 0) lists_.listALength = 0;
        if (lists_.heightFlag != 0) lists_.listBLength = 0;

        counts_.pointCount = positionPoints_;
        counts_.localGroupCount = positionSessions_;
        cp_.HeightUnknownCount = heightPoints_;
        cp_.HeightSessionCount = heightSessions_;
        cp_.HeightShiftCount = counts_.gpsCount[GpsHeightShift];
        cp_.HeightRotXCount = counts_.gpsCount[GpsHeightRotationX];
        cp_.HeightRotYCount = counts_.gpsCount[GpsHeightRotationY];
        cp_.HeightScaleCount = counts_.gpsCount[GpsHeightScale];
    }

    // Adds each usable observation to its target and, for types that link two points, to its
    // station. A DH observation from point 5 to point 9 raises the height count of both, an HH
    // observation on point 9 only that of 9. The counts must have been set to 0 before.
    void countPointObservations() {
        const int sets = stations_.count();
        const int count = points_.count();
        auto valid = [&](int p) { return p >= 1 && p <= count; };
        for (int k = 1; k <= sets; ++k) {
            const int station = stations_.stationPoint[at(k)];
            // Sets of a missing station have point 0 and are left out completely, with all their
            // observations.
            if (station <= 0) continue;
            const Text<2>& type = stations_.typeCode[at(k)];
            const bool height = isOneOf(type, {"HW", "DH", "HH", "LH"});
            const bool targetOnly = isOneOf(type, {"HH", "LH", "YY", "XX", "EE", "NN", "LY", "LX"});
            for (int i = stations_.rangeEnd[at(k - 1)] + 1; i <= stations_.rangeEnd[at(k)]; ++i) {
                // A negative accuracy marks an observation that takes no part. Written with a
                // negation, the test also leaves out a value that is not a number.
                if (!(obs_.accuracy[at(i)] >= 0.0f)) continue;
                const int target = obs_.target[at(i)];
                std::vector<int>& column = height ? points_.heightObsCount : points_.positionObsCount;
                if (valid(target)) ++column[at(target)];
                if (!targetOnly && valid(station)) ++column[at(station)];
            }
        }
    }

    // The epoch code that the given coordinates of a kind must name: a
    // declared epoch that an "EP" record used. Otherwise one of the three
    // messages (the code as the context's point key) and false.
    bool givenEpochUsable(const Text<4>& code, int undeclared, int unused, int unknown, int kind) {
        // Without declared epochs there is nothing to check. Otherwise the order decides the
        // message: a code noted from an EP record comes first, then a declared but unused one, and
        // last a code found nowhere.
        if (epochs_.count == 0) return true;
        int number = 0;
        if (epochs_.isUndeclaredNoted(code)) {
            number = undeclared;
        } else if (const int e = epochs_.find(code); e > 0) {
            if (epochs_.used[at(e)] != 0) return true;
            number = unused;
        } else {
            number = unknown;
        }
        rs_.context.recordPointKey = code.view();
        ERRMSG(number, kind);
        return false;
    }

    // The first row that given coordinates may take: row 1 is the origin
    // in projected form and a point of the file in geographic form.
    int firstPointRow() const { return geographic_ ? 1 : 2; }

    // Opens a set that belongs to no station, marked by point -1. Its end stays unset until
    // closeGivenSet, so the two calls must always come in a pair.
    int openGivenSet(const char* type) {
        const int k = stations_.addRow();
        stations_.clearRow(k);
        stations_.typeCode[at(k)] = type;
        stations_.stationPoint[at(k)] = -1;
        stations_.rangeEnd[at(k - 1)] = obs_.count();
        return k;
    }

    // If all points were refused the row is removed again, so no empty set is left behind.
    void closeGivenSet(int k, int added) {
        if (added == 0) {
            stations_.dropLastRow();
        } else {
            stations_.rangeEnd[at(k)] = obs_.count();
        }
    }

    void addGivenRow(int point, double value, float accuracy, float sign) {
        const int i = obs_.addRow();
        obs_.clearRow(i);
        obs_.target[at(i)] = point;
        obs_.value[at(i)] = value;
        obs_.accuracy[at(i)] = accuracy;
        obs_.fMark[at(i)] = 0;
        obs_.auxiliary2[at(i)] = sign;
    }

    // Gives each point that has position observations but is not in list A two observations of its
    // own coordinates, and adds it to the list. Needs the counts from countPointObservations, so
    // it runs after them.
    void givenPositions() {
        if (stations_.count() >= maxStations()) {
            ERRMSG(msg::GivenCoordinatesStationTableFull, kind::Number);
            return;
        }
        if (maxObservations() - obs_.count() < 2) {
            ERRMSG(msg::GivenCoordinatesObservationRowsFull, kind::Number);
            return;
        }
        if (!givenEpochUsable(cp_.KoordEpoch1, 1032, 1034, 1036, 12)) return;
        // A sigma that is zero or negative is replaced by 20.0 in the control parameters
        // themselves, so later users see the replaced value too.
        if (cp_.KoordSigmaPos <= 0.0f) cp_.KoordSigmaPos = 20.0f;
        const int k = openGivenSet(geographic_ ? "EE" : "YY");
        const int count = points_.count();
        // One mark per point row, with index 0 unused, avoids a search through list A for each
        // point. Entries outside the point table are ignored.
        std::vector<char> inList(static_cast<std::size_t>(count) + 1, 0);
        for (int p = 1; p <= lists_.listALength; ++p) {
            const int v = lists_.listA[at(p)];
            if (v >= 1 && v <= count) inList[at(v)] = 1;
        }
        const int listLimit = std::min(caps_.MaxNewPoints, lists_.listACapacity());
        int added = 0;
        for (int i = firstPointRow(); i <= count; ++i) {
            if (points_.positionObsCount[at(i)] <= 0 || inList[at(i)] != 0) continue;
            if (obs_.count() >= maxObservations() - 2) {
                ERRMSG(msg::GivenCoordinatesObservationRowsFull, kind::Number);
                continue;
            }
            if (positionPoints_ >= listLimit) {
                rs_.currentCard = i;
                ERRMSG(msg::GivenCoordinatesListAFull, kind::Number);
                // The loop goes on after a refusal, so each further point that finds no room gets
                // its own message with its row in currentCard.
                continue;
            }
            if (freeUnknowns_ < 2) {
                rs_.currentCard = i;
                ERRMSG(msg::GivenCoordinatesUnknownsFull, kind::Number);
                continue;
            }
            lists_.listA[at(++positionPoints_)] = i;
            // The two rows of a point differ by the sign in auxiliary2: 1 for the first coordinate
            // and -1 for the second.
            addGivenRow(i, points_.y[at(i)], cp_.KoordSigmaPos, 1.0f);
            addGivenRow(i, points_.x[at(i)], cp_.KoordSigmaPos, -1.0f);
            freeUnknowns_ -= 2;
            counts_.coordinateObsCount += 2;
            ++added;
        }
        closeGivenSet(k, added);
    }

    // Works like givenPositions, but with one row per point and list B. Heights take nothing from
    // freeUnknowns_; the length of list B is their only limit besides the observation rows.
    void givenHeights() {
        if (stations_.count() >= maxStations()) {
            ERRMSG(msg::GivenCoordinatesStationTableFull, kind::Number);
            return;
        }
        if (maxObservations() - obs_.count() < 1) {
            ERRMSG(msg::GivenCoordinatesObservationRowsFull, kind::Number);
            return;
        }
        if (!givenEpochUsable(cp_.KoordEpoch2, 1033, 1035, 1037, 13)) return;
        if (cp_.KoordSigmaHeight <= 0.0f) cp_.KoordSigmaHeight = 20.0f;
        const int k = openGivenSet("HH");
        const int count = points_.count();
        std::vector<char> inList(static_cast<std::size_t>(count) + 1, 0);
        for (int p = 1; p <= lists_.listBLength; ++p) {
            const int v = lists_.listB[at(p)];
            if (v >= 1 && v <= count) inList[at(v)] = 1;
        }
        const int listLimit = std::min(caps_.MaxUnknowns, lists_.listBCapacity());
        const bool byEpoch = epochs_.count > 0;
        int added = 0;
        for (int i = firstPointRow(); i <= count; ++i) {
            if (points_.heightObsCount[at(i)] <= 0 || inList[at(i)] != 0) continue;
            // When epochs are declared, only points of the epoch named for the heights are taken.
            if (byEpoch && !(epochOf(points_.key(i)) == cp_.KoordEpoch2)) continue;
            if (obs_.count() >= maxObservations()) {
                ERRMSG(msg::GivenCoordinatesObservationRowsFull, kind::Number);
                continue;
            }
            if (heightPoints_ >= listLimit) {
                rs_.currentCard = i;
                ERRMSG(msg::GivenHeightsListBFull, kind::Number);
                continue;
            }
            lists_.listB[at(++heightPoints_)] = i;
            // The origin height is added to the stored value: 12.5 with an origin height of 400.0
            // enters as 412.5.
            addGivenRow(i, points_.H[at(i)] + points_.OriginHeight, cp_.KoordSigmaHeight, 0.0f);
            ++added;
        }
        closeGivenSet(k, added);
    }

    // Counts the points to be listed and the points determined. In projected form the origin in
    // row 1 is counted without a test, as the loop starts at row 2.
    void countListedPoints() {
        const int count = points_.count();
        if (cp_.KooListMode < 1) {
            result_.listedPointCount = count;
        } else {
            int listed = geographic_ ? 0 : 1;
            for (int i = firstPointRow(); i <= count; ++i)
                if (points_.positionObsCount[at(i)] > 0 || points_.heightObsCount[at(i)] > 0) ++listed;
            result_.listedPointCount = listed;
        }
        std::vector<char> determined(static_cast<std::size_t>(count) + 1, 0);
        int n = 0;
        auto note = [&](int v) {
            // The mark keeps a point in both lists from counting twice: rows 3 and 5 in list A
            // with 5 and 7 in list B give 3 points.
            if (v >= 1 && v <= count && determined[at(v)] == 0) {
                determined[at(v)] = 1;
                ++n;
            }
        };
        // Uses the extended lengths, so points added from given coordinates are included, although
        // listALength and listBLength do not cover them.
        for (int p = 1; p <= positionPoints_; ++p) note(lists_.listA[at(p)]);
        for (int p = 1; p <= heightPoints_; ++p) note(lists_.listB[at(p)]);
        result_.determinedPointCount = n;
    }

    PointTable& points_;
    PointLists& lists_;
    PointPairLists& pairs_;
    EpochTable& epochs_;
    StationTable& stations_;
    ObservationTable& obs_;
    LTypeTable& lTypes_;
    const ParameterGroupTable& parameterGroups_;
    AccuracyGroupTable& groups_;
    SystematicParameters& parameters_;
    ParameterCounts& counts_;
    ControlParameters& cp_;
    RunState& rs_;
    const CapacityLimits& caps_;
    EpochCopies copies_;
    const bool geographic_;

    int unit_ = 0;
    // Shared with RDMESOBS, which can change the type; closeSet reads the result.
    ObservationSet set_;
    bool setOpen_ = false;      // a set is open (the last station row)
    bool pointCardSet_ = false; // the open set is the point cards' last one
    bool stationOpen_ = false;  // the last station record found its point
    int notedDirections_ = 0;   // the direction accuracy count at the last opening
    Text<120> keptRecord_;      // the record that opened the set
    ParameterNumberCounters numberCounters_;
    // Both counters run per session, not per observation; a session with positions and heights
    // raises each by one.
    int positionSessions_ = 0;
    int heightSessions_ = 0;
    // Lengths of the two lists including the points added from given coordinates.
    int positionPoints_ = 0;
    int heightPoints_ = 0;
    int freeUnknowns_ = 0;
    MeasurementFileCounts result_;
};

}  // namespace

// A new reader is made for each call, so nothing of its own state passes from one job to the next;
// what carries over lives in the tables and the shared run data.
MeasurementFileCounts RDMESFILE(PointTable& points, PointLists& lists, PointPairLists& pairs, EpochTable& epochs,
                                StationTable& stations, ObservationTable& observations, LTypeTable& lTypes,
                                const ParameterGroupTable& parameterGroups, AccuracyGroupTable& accuracyGroups,
                                SystematicParameters& parameters) {
    MeasurementFileReader reader(points, lists, pairs, epochs, stations, observations, lTypes, parameterGroups,
                                 accuracyGroups, parameters);
    return reader.run();
}

}  // namespace zelo
