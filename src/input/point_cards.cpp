/*
 * Reads the point cards of a job, starting with the card already in hand, and fills the point
 * lists, the pair lists and the station and observation tables. A phase that only moves forward
 * decides which cards are accepted: first the epoch and list cards, then stations, observation
 * lines and point pairs. Observation lines wait in a buffer until another station, a station card
 * or the end of the cards completes their station; eight scans over the buffer then turn them into
 * sets of one type each. Every way of ending passes through one closing routine, which closes the
 * last range, hands over the counts and finishes the epoch copies. Run-wide state such as the
 * current card, control parameters and counts is changed in place.
 */
#include "input/point_cards.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "input/control_cards.h"
#include "input/coordinate_file.h"
#include "input/epoch_copies.h"
#include "input/input_records.h"
#include "input/parameter_counts.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// One observation line of cards 43 to 47, as the station's buffer keeps it.
struct ObservationLine {
    int card = 0;
    int target = 0;
    std::array<int, 3> values{};       // angle (1e-5 gon), distance (0.1 mm), height observation
    std::array<float, 3> accuracies{};
    std::array<bool, 3> marked{};      // the accuracy field began with "F"
    // A 0 here means the line gives no group of its own; the station's default, or else 3, is
    // taken when the distance is stored.
    int distanceGroup = 0;
    int heightKind = 0;
    float zenith = 0.0f;
    float instrumentHeight = 0.0f;
    float signalHeight = 0.0f;
};

// A takes cards 30 and 35. B begins with the first card from 32 to 36, after which card 30 is out
// of place. C begins with the first number of 37 or more and is never left.
enum class Phase { A, B, C };

// The eight scans of a completed station, in their order.
enum class Scan { AZ = 1, AP, RI, DP, DS, DB, HW, DH };

// An angle must lie above this value to count. It is far below zero so that an angle of 0, which a
// blank field also gives, is still an observation.
constexpr int kNoAngle = -1000000;

class PointCardReader {
public:
    PointCardReader(PointTable& points, PointLists& lists, PointPairLists& pairs, EpochTable& epochs,
                    StationTable& stations, ObservationTable& observations, AccuracyGroupTable& groups,
                    int& jobStatus)
        : points_(points),
          lists_(lists),
          pairs_(pairs),
          epochs_(epochs),
          stations_(stations),
          obs_(observations),
          groups_(groups),
          jobStatus_(jobStatus),
          counts_(parameterCounts()),
          cp_(controlParameters()),
          rs_(runState()),
          card_(currentCard()),
          caps_(capacityLimits()),
          copies_(points, epochs),
          namesOfTwelve_(runFileForm().fromCoordinateFile()) {}

    // The reader's one loop. The first pass uses the card in hand, later passes read one. Running
    // out of input ends the job as the last one, just as card 97 does.
    void run() {
        start();
        Phase phase = Phase::A;
        bool inHand = true;  // the card the control-card reader left
        for (;;) {
            if (!inHand) {
                const ReadOutcome o = readCard(phase);
                if (o == ReadOutcome::End) {
                    end(kJobStatusLastJob, true);
                    return;
                }
                // Comment and unreadable cards leave the phase and the pending station untouched.
                if (o == ReadOutcome::Skip) continue;
            }
            inHand = false;
            const int n = card_.number();
            if (phase != Phase::C) {
                if (n < 37) {
                    phaseAorB(n, phase);
                    continue;
                }
                // The card that causes the change is not lost: it goes on to phaseC in the same
                // pass.
                phase = Phase::C;
            }
            // False means that end() has already run, so nothing may be stored or closed after it.
            if (!phaseC(n)) return;
        }
    }

private:
    enum class ReadOutcome { Card, Skip, End };

    // ---- start and end ----

    void start() {
        lists_.clear();
        pairs_.clear();
        epochs_.clear();
        stations_.setCount(0);
        obs_.setCount(0);
        counts_.reset();
        groups_.clearCounts();
        // Set k owns the observations from rangeEnd[k-1] + 1 to rangeEnd[k]. This zero gives the
        // first set its lower bound.
        stations_.rangeEnd[0] = 0;
        stationKey_.clear();
        stationRow_ = 0;
        buffer_.clear();
    }

    // The end of the point cards: the pending station completed (unless a
    // table is full), the status, the range of the last set, the group
    // counts of the cards' directions and azimuths, the epoch copies put in
    // their places.
    void end(int status, bool setStatus, bool complete = true) {
        // Set before the station is completed, so that the card handlers, which return !ended_,
        // stop the loop also when a full table ends the reading.
        ended_ = true;
        // When a table fills up here, completeStation has called end() again through endFull with
        // complete false. That inner call did all the closing, so returning avoids finishing the
        // epoch copies twice and keeps its status.
        if (complete && !completeStation()) return;  // completing ended the reading itself
        if (setStatus) jobStatus_ = status;
        // Opening a set closes the range of the one before it; the last set has no successor and
        // is closed here. Without any set this writes 0 to entry 0 again.
        stations_.rangeEnd[at(stations_.count())] = obs_.count();
        if (groups_.capacity() >= 1) {
            groups_.DirectionCount[1] = counts_.directionObsCount;
            groups_.AzimuthCount[1] = counts_.azimuthObsCount;
        }
        PointRowTables tables;
        tables.lists = &lists_;
        tables.stations = &stations_;
        tables.observations = &obs_;
        tables.pairs = &pairs_;
        // Runs last, when no further point row can be entered in the tables handed over.
        copies_.finish(tables);
    }

    // A full station or observation table while a station is completed.
    void endFull() { end(kJobStatusLastJob, true, false); }

    // ---- reading cards ----

    // kind 5 messages show the card line as their prepared text.
    void prepareCardText() { rs_.context.preparedText = card_.line.view(); }

    // Reads one record and splits it into number, key and value. Formats applied to the value
    // therefore count from card column 11. A record that cannot be read gives a message and is
    // skipped, so one bad card does not end the reading.
    ReadOutcome readCard(Phase phase) {
        std::string record;
        const units::ReadResult r = readUserRecord(unitNumbers().runFile, record);
        if (r == units::ReadResult::End) return ReadOutcome::End;
        if (r == units::ReadResult::Ok && !record.empty() && record[0] == ';') return ReadOutcome::Skip;
        int number = 0;
        bool ok = r == units::ReadResult::Ok;
        if (ok) {
            card_.line = record;
            card_.key() = card_.columns(3, 10);
            card_.value() = card_.columns(11, 80);
            // BN ignores blanks, so "4 " and " 4" are both card 4, not 40.
            ok = fmt::readRecord("(BN,I2)", card_.columns(1, 2), {number}).ok();
        }
        if (!ok) {
            if (phase == Phase::A) {
                ERRMSG(msg::Unreadable, kind::PointCard);
            } else {
                prepareCardText();
                ERRMSG(msg::Unreadable, kind::PreparedText);
            }
            return ReadOutcome::Skip;
        }
        card_.number() = number;
        return ReadOutcome::Card;
    }

    // ---- names ----

    // The point of cards 25 to 35 and 50 to 65: columns 3-16 when the run
    // file names its points as the coordinate file does, else 3-10.
    Text<14> pointKey() const {
        return namesOfTwelve_ ? Text<14>(card_.columns(3, 16)) : Text<14>(card_.columns(3, 10));
    }
    Text<14> secondPointKey() const {
        return namesOfTwelve_ ? Text<14>(card_.columns(17, 30)) : Text<14>(card_.columns(11, 18));
    }
    // A station or target name of cards 40 to 49 (8 characters).
    Text<14> shortKey(std::string_view name) const { return cardPointKey(Text<14>(name), namesOfTwelve_); }

    // ---- phases A and B ----

    void phaseAorB(int n, Phase& phase) {
        // Cards 31 to 34 and 36 store nothing, yet 32 to 34 and 36 still move the reader to phase
        // B, as a card 35 does. Card 25 leaves the phase as it is, and card 35 may be repeated.
        switch (n) {
            case 25:
                epochCard();
                return;
            case 30:
                if (phase == Phase::A) {
                    listCard(true);
                } else {
                    ERRMSG(msg::PointCardOutOfPlace, kind::ControlCard);
                }
                return;
            case 31:
                if (phase == Phase::A) {
                    ERRMSG(msg::CardBeforeItsList, kind::Number);
                } else {
                    ERRMSG(msg::PointCardOutOfPlace, kind::ControlCard);
                }
                return;
            case 35:
                listCard(false);
                phase = Phase::B;
                return;
            case 36:
                ERRMSG(msg::CardBeforeItsList, kind::Number);
                phase = Phase::B;
                return;
            default:
                ERRMSG(msg::PointCardOutOfPlace, kind::ControlCard);
                if (n >= 32 && n <= 34) phase = Phase::B;
                return;
        }
    }

    // The code is in columns 3-6. It is looked up before it is declared, so repeating a card only
    // makes that epoch current again. It applies to the list cards that follow, until the next
    // card 25; if no further code fits, the former epoch stays current.
    void epochCard() {
        const Text<4> code(card_.key().sub(1, 4));
        const int e = epochs_.find(code);
        if (e > 0) {
            epochs_.cardEpoch = e;
            return;
        }
        const int added = epochs_.declare(code);
        if (added > 0) {
            epochs_.cardEpoch = added;
            return;
        }
        // Kind 14 shows the card as a record: columns 1-2, 3-16 and the rest.
        MessageContext& c = rs_.context;
        c.recordCode = card_.columns(1, 2);
        c.recordPointKey = card_.columns(3, 16);
        c.fileContext = card_.columns(17, 104);
        ERRMSG(msg::EpochCodesFull, kind::MeasurementRecord);
    }

    // Cards 30 (list A) and 35 (list B).
    void listCard(bool listA) {
        Text<14> key = pointKey();
        const bool withEpochs = epochs_.cardEpoch > 0;
        Text<14> base;
        if (withEpochs) {
            base = nameOf(key);
            // An epoch written in the name itself takes precedence over that of the last card 25.
            if (epochOf(key).blank()) key = withEpoch(key, epochs_.code(epochs_.cardEpoch));
        }
        int row = FINDPT(points_, key);
        // The point is known by its base name but not yet in this epoch, so a copy of the base row
        // is inserted and listed. An undeclared epoch gets no copy and falls through to the
        // unknown-point message.
        if (row == 0 && withEpochs && epochs_.find(epochOf(key)) > 0) {
            const int baseRow = FINDPT(points_, base);
            if (baseRow > 0) {
                row = copies_.insert(baseRow, key, 2);
                if (row == 0) return;  // the table is full: 201
            }
        }
        if (row > 0) {
            appendToList(listA, row);
            return;
        }
        if (!key.blank()) {
            ERRMSG(msg::PointCardPointUnknown, kind::ControlCard);
            return;
        }
        // From here the name is blank: the card names no point but sets the flag of its whole list
        // and switches the matching robust option off. Pre-analysis forbids this by kind: 1 blocks
        // it for card 30, 2 for card 35 and 3 for both.
        const int p = cp_.PreAnalysisSwitch;
        if (listA) {
            if (p == 1 || p == 3) {
                ERRMSG(msg::PointCardNameBlankInPreAnalysis, kind::Number);
                return;
            }
            lists_.positionFlag = 1;
            cp_.RobustPlanOn = kFlagOff;
            cp_.RobustPlanMode = 2;
        } else {
            if (p == 2 || p == 3) {
                ERRMSG(msg::HeightCardNameBlankInPreAnalysis, kind::Number);
                return;
            }
            lists_.heightFlag = 1;
            cp_.RobustHeightOn = kFlagOff;
        }
    }

    // Lists count from 1, with the length as the index of the last entry. The smaller of the run's
    // limit and the table's own capacity applies; a point beyond it is dropped with a message and
    // reading continues.
    void appendToList(bool listA, int row) {
        int& length = listA ? lists_.listALength : lists_.listBLength;
        const int limit = listA ? std::min(caps_.MaxNewPoints, lists_.listACapacity())
                                : std::min(caps_.MaxListB, lists_.listBCapacity());
        if (length >= limit) {
            ERRMSG(msg::PointListFull, kind::ControlCard);
            return;
        }
        (listA ? lists_.listA : lists_.listB)[at(++length)] = row;
    }

    // ---- phase C ----

    // False when the point cards end.
    bool phaseC(int n) {
        if (n <= 39 || n == 41 || n == 42) {
            ERRMSG(msg::CardOrRecordOutOfPlace, kind::PointCard);
            return true;
        }
        switch (n) {
            case 40:
                stationCard();
                // Completing the previous station can fill a table and end the reading, hence the
                // test of ended_ instead of a plain true.
                return !ended_;
            case 43: case 44: case 45: case 46: case 47:
                observationLine(n);
                return !ended_;
            case 48: case 49:
                ERRMSG(msg::CardNotUsed, kind::PointCard);
                return true;
            case 50: case 55: case 60: case 65:
                // A pair card does not complete the pending station, so lines of the same station
                // may continue after it.
                pairCard(n);
                return true;
            case 94:
                end(kJobStatusNextJob, true);
                return false;
            case 97:
                end(kJobStatusLastJob, true);
                return false;
            default:
                // Any other number ends the point cards and leaves the job status as it was. Only
                // some of them bring a message: 70 does, 98 does not. The card stays the current
                // card.
                if ((n >= 61 && n <= 93) || n == 95 || n == 96) ERRMSG(msg::PointCardsEnded, kind::PointCard);
                end(0, false);
                return false;
        }
    }

    void stationCard() {
        // Must come before the fields are read: completing uses the text, accuracy, group and
        // height defaults of the old station, which are overwritten below.
        if (!completeStation()) return;
        Text<8> text;
        float accuracy = 0.0f;
        int group = 0;
        int heightKind = 0;
        float instrumentHeight = 0.0f;
        // The skips place each default in the card columns where an observation line has the same
        // item: accuracy 27-32, group 33, height kind 54, instrument height 69-74. BZ reads blanks
        // as zeros, so a blank group gives 0.
        if (!fmt::readRecord("(BZ,A8,8X,F6.2,I1,9X,11X,I1,14X,F6.4)", card_.value().view(),
                             {text, accuracy, group, heightKind, instrumentHeight})
                 .ok()) {
            prepareCardText();
            ERRMSG(msg::Unreadable, kind::PreparedText);
            return;
        }
        stationText_ = text;
        stationAccuracy_ = accuracy;
        defaultGroup_ = group;
        defaultHeightKind_ = heightKind;
        defaultInstrumentHeight_ = instrumentHeight;
        const Text<14> key = shortKey(card_.columns(3, 10));
        const int row = FINDPT(points_, key);
        if (row == 0) {
            ERRMSG(msg::StationUnknown, kind::PointCard);
            return;
        }
        // A full table found here only rejects this card, and reading goes on. Found while a
        // station is being completed, it ends the point cards.
        if (obs_.count() >= maxObservations()) {
            ERRMSG(msg::ObservationTableFull, kind::PointCard);
            return;
        }
        if (stations_.count() >= maxStations()) {
            ERRMSG(msg::StationTableFull, kind::PointCard);
            return;
        }
        stationKey_ = key;
        stationRow_ = row;
        buffer_.clear();
    }

    void observationLine(int n) {
        const Text<14> key = shortKey(card_.columns(3, 10));
        // A line that names another station than the current one opens that station without a
        // station card, with the fixed defaults set below. The old station is completed first,
        // while its own defaults are still in place.
        if (stationRow_ == 0 || !(key == stationKey_)) {
            if (!completeStation()) return;
            const int row = FINDPT(points_, key);
            if (row == 0) {
                ERRMSG(msg::StationUnknown, kind::PointCard);
                return;
            }
            stationKey_ = key;
            stationRow_ = row;
            stationText_.clear();
            stationAccuracy_ = 0.0f;
            defaultGroup_ = 3;
            defaultHeightKind_ = 1;
            defaultInstrumentHeight_ = 0.0f;
            buffer_.clear();
        } else if (static_cast<int>(buffer_.size()) >= kStationLineLimit) {
            // The line is dropped, but those already in the buffer are kept and completed
            // normally.
            ERRMSG(msg::TooManyObservationsOfStation, kind::PointCard);
            return;
        }
        ObservationLine line;
        line.card = n;
        Text<8> target;
        std::array<Text<6>, 3> fields;
        if (!fmt::readRecord("(BZ,A8,I8,A6,I1,I9,A6,F5.3,I1,I8,A6,2F6.4)", card_.value().view(),
                             {target, line.values[0], fields[0], line.distanceGroup, line.values[1], fields[1],
                              line.zenith, line.heightKind, line.values[2], fields[2], line.instrumentHeight,
                              line.signalHeight})
                 .ok()) {
            prepareCardText();
            ERRMSG(msg::Unreadable, kind::PreparedText);
            return;
        }
        // Column 75 is the first column of the signal height field. After the message the line is
        // kept with a signal height of 0.
        const char c75 = card_.line.col(75);
        if (c75 == '8' || c75 == '9') {
            ERRMSG(msg::SignalHeightCodeInvalid, kind::PointCard);
            line.signalHeight = 0.0f;
        }
        // Index k runs alike through values, accuracies and marks: 0 angle, 1 distance, 2 height.
        for (std::size_t k = 0; k < 3; ++k) {
            if (!readAccuracyField(fields[k], line.accuracies[k], line.marked[k])) {
                prepareCardText();
                ERRMSG(msg::Unreadable, kind::PreparedText);
                return;
            }
        }
        line.target = FINDPT(points_, shortKey(target.view()));
        if (line.target == 0) {
            ERRMSG(msg::TargetUnknown, kind::PointCard);
            return;
        }
        // Only lines that were read in full and whose target is known get here, so completing a
        // station needs no further check of either.
        buffer_.push_back(line);
    }

    // An accuracy field: "F" and the value in the next five columns
    // (marked), else the value in all six.
    static bool readAccuracyField(const Text<6>& field, float& accuracy, bool& marked) {
        // Both forms imply two decimals when no point is written: "001250" gives 12.50 unmarked,
        // "F01250" gives 12.50 marked.
        marked = field.col(1) == 'F';
        float a = 0.0f;
        const bool ok = marked ? fmt::readRecord("(BZ,F5.2)", field.sub(2, 6), {a}).ok()
                               : fmt::readRecord("(BZ,F6.2)", field.view(), {a}).ok();
        accuracy = a;
        return ok;
    }

    void pairCard(int n) {
        const int first = FINDPT(points_, pointKey());
        const int second = FINDPT(points_, secondPointKey());
        const bool plan = n == 50 || n == 55;
        // Both points must be known; a pair with one unknown name is dropped whole.
        if (first == 0 || second == 0) {
            ERRMSG(plan ? msg::PositionPairPointUnknown : msg::HeightPairPointUnknown, kind::PointCard);
            return;
        }
        PointPairList& list = n == 50 ? pairs_.plan1 : n == 55 ? pairs_.height1 : n == 60 ? pairs_.plan2 : pairs_.height2;
        if (list.count >= std::min(caps_.MaxPoints, list.capacity()) || !list.append({first, second})) {
            ERRMSG(plan ? msg::PositionPairListFull : msg::HeightPairListFull, kind::PointCard);
            return;
        }
    }

    // ---- completing a station ----

    int maxStations() const { return std::min(caps_.MaxStations, stations_.capacity()); }
    int maxObservations() const { return std::min(caps_.MaxObservations, obs_.capacity()); }

    // Decides whether a line gives an observation to a scan. One line can serve several: a card 45
    // with angle, distance and height gives RI, DP and HW. Directions come from cards 45 to 47,
    // whose distances go to three separate types.
    static bool selects(Scan scan, const ObservationLine& l, int stationHeightKind) {
        // The line's own height kind comes first and 0 falls back to the station's. With a station
        // default of 2, a line with 1 is therefore not DH. A DH line is taken even when its value
        // is 0, while HW needs a value other than 0.
        const bool dh = l.heightKind == 2 || (l.heightKind == 0 && stationHeightKind == 2);
        switch (scan) {
            case Scan::AZ: return l.card == 43 && l.values[0] > kNoAngle;
            case Scan::AP: return l.card == 44 && l.values[0] > kNoAngle;
            case Scan::RI: return l.card >= 45 && l.values[0] > kNoAngle;
            case Scan::DP: return l.card == 45 && l.values[1] > 0;
            case Scan::DS: return l.card == 46 && l.values[1] > 0;
            case Scan::DB: return l.card == 47 && l.values[1] > 0;
            case Scan::HW: return l.values[2] != 0 && !dh;
            case Scan::DH: return dh;
        }
        return false;
    }

    static const char* typeOf(Scan scan) {
        static constexpr const char* kTypes[] = {"", "AZ", "AP", "RI", "DP", "DS", "DB", "HW", "DH"};
        return kTypes[static_cast<int>(scan)];
    }

    // The card a message of the scan names.
    static int cardOf(Scan scan, const ObservationLine& l) {
        switch (scan) {
            case Scan::AZ: return 43;
            case Scan::AP: return 44;
            case Scan::DP: return 45;
            case Scan::DS: return 46;
            case Scan::DB: return 47;
            default: return l.card;
        }
    }

    // Completes the pending station: each scan that selects lines opens a
    // set of its type with one observation per line. False when a table
    // is full (message 452 or 453; the point cards end with status 5).
    bool completeStation() {
        // A station without observation lines leaves no set behind.
        if (buffer_.empty()) return true;
        // The lines are taken out of the buffer before anything is stored, so no later completion
        // can store them again.
        const std::vector<ObservationLine> lines = std::move(buffer_);
        buffer_.clear();
        // The scan order fixes the order of the sets in the table. With 10 observations stored and
        // three lines of card 45 that all have angles, two with distances and none with heights,
        // RI gets rows 11-13 and DP rows 14-15.
        for (int s = 1; s <= 8; ++s) {
            const Scan scan = static_cast<Scan>(s);
            bool opened = false;
            int storedWithAccuracy = 0;
            for (const ObservationLine& l : lines) {
                if (!selects(scan, l, defaultHeightKind_)) continue;
                // The set is opened by the first line selected, so a scan that selects nothing
                // adds no empty set.
                if (!opened) {
                    if (!openStation(scan, cardOf(scan, l))) return false;
                    opened = true;
                }
                if (!addObservation(scan, l, storedWithAccuracy)) return false;
            }
            // A direction set in which no line has a usable accuracy does not count as an
            // orientation, so the count made at opening is taken back. The set and its
            // observations stay, marked by -1. The station count still points to this set, since
            // the next scan has not begun.
            if (scan == Scan::RI && opened && storedWithAccuracy == 0) {
                --counts_.orientationCount;
                stations_.stationAccuracy[at(stations_.count())] = -1.0f;
            }
        }
        return true;
    }

    bool openStation(Scan scan, int card) {
        if (stations_.count() >= maxStations()) {
            // The card being read by now may belong to the next station, so the message is given
            // the number of the card that the stored line came from.
            rs_.currentCard = card;
            ERRMSG(msg::StationTableFull, kind::Number);
            endFull();
            return false;
        }
        const int k = stations_.addRow();
        const auto r = at(k);
        // Closes the range of the set before this one, so it must run before the new set's first
        // observation is added.
        stations_.rangeEnd[r - 1] = obs_.count();
        stations_.clearRow(k);
        stations_.typeCode[r] = typeOf(scan);
        stations_.stationPoint[r] = stationRow_;
        stations_.fbuch[r] = stationText_;
        switch (scan) {
            case Scan::AZ: case Scan::AP: case Scan::RI:
                stations_.stationAccuracy[r] = stationAccuracy_;
                if (scan == Scan::RI) ++counts_.orientationCount;
                break;
            case Scan::DP: case Scan::DS: case Scan::DB:
                stations_.stationGroup[r] = defaultGroup_;
                break;
            case Scan::HW: case Scan::DH:
                stations_.stationGroup[r] = defaultHeightKind_;
                stations_.instrumentHeight[r] = defaultInstrumentHeight_;
                break;
        }
        return true;
    }

    bool addObservation(Scan scan, const ObservationLine& l, int& storedWithAccuracy) {
        if (obs_.count() >= maxObservations()) {
            rs_.currentCard = cardOf(scan, l);
            ERRMSG(msg::ObservationTableFull, kind::Number);
            endFull();
            return false;
        }
        const int i = obs_.addRow();
        const auto r = at(i);
        obs_.clearRow(i);
        obs_.target[r] = l.target;
        // Relies on the order of the Scan values: up to RI the angle, up to DB the distance, then
        // the height.
        const std::size_t field = scan <= Scan::RI ? 0 : scan <= Scan::DB ? 1 : 2;
        obs_.value[r] = static_cast<double>(l.values[field]);
        // Heights are read to four decimals, so less than half of the last place counts as not
        // given. A written 0 therefore cannot replace the station's instrument height.
        const float ih = std::abs(l.instrumentHeight) < 0.00005f ? defaultInstrumentHeight_ : l.instrumentHeight;
        // Angles stay in group 1, the entry in which end() puts the direction and azimuth counts.
        int group = 1;
        switch (scan) {
            case Scan::DP: case Scan::DS: case Scan::DB:
                group = l.distanceGroup >= 1 ? l.distanceGroup : defaultGroup_ >= 1 ? defaultGroup_ : 3;
                // At a zenith angle of 90 the height difference of instrument and signal is kept
                // instead: 1.6000 and 1.4000 give 0.2000. Any other angle is stored itself.
                if (scan == Scan::DS)
                    obs_.auxiliary1[r] = std::abs(l.zenith - 90.0f) <= 0.00005f ? ih - l.signalHeight : l.zenith;
                break;
            case Scan::HW:
                group = l.heightKind >= 1 ? l.heightKind : defaultHeightKind_;
                obs_.auxiliary1[r] = ih;
                obs_.auxiliary2[r] = l.signalHeight;
                break;
            case Scan::DH:
                group = 2;
                obs_.auxiliary1[r] = ih;
                obs_.auxiliary2[r] = l.signalHeight;
                break;
            default:
                break;
        }
        obs_.group[r] = group;
        const float a = std::abs(l.accuracies[field]);
        // An accuracy of about 9999, or a huge one, means none: the observation is stored with -1
        // and left out of the accuracy-based counts. A blank field reads as 0 and does count.
        if (std::abs(a - 9999.0f) < 0.5f || a >= 1.0e9f) {
            obs_.accuracy[r] = -1.0f;
            obs_.fMark[r] = 0;
        } else {
            obs_.accuracy[r] = a;
            obs_.fMark[r] = l.marked[field] ? -1 : 0;
            switch (scan) {
                case Scan::AZ: case Scan::AP:
                    ++counts_.azimuthObsCount;
                    break;
                case Scan::RI:
                    ++counts_.directionObsCount;
                    ++storedWithAccuracy;
                    break;
                case Scan::DP: case Scan::DS: case Scan::DB:
                    // A group beyond the table is not counted, though its observation is stored.
                    if (group <= groups_.capacity()) ++groups_.DistanceCount[at(group)];
                    break;
                default:
                    break;
            }
        }
        // Counted with or without an accuracy, unlike the counts above.
        if (scan == Scan::DS || scan == Scan::DB) ++counts_.dsDbDistanceCount;
        return true;
    }

    // The references are to the caller's tables and to run-wide state; the reader owns only the
    // epoch copies and the pending station.
    PointTable& points_;
    PointLists& lists_;
    PointPairLists& pairs_;
    EpochTable& epochs_;
    StationTable& stations_;
    ObservationTable& obs_;
    AccuracyGroupTable& groups_;
    int& jobStatus_;
    ParameterCounts& counts_;
    ControlParameters& cp_;
    RunState& rs_;
    CurrentCard& card_;
    const CapacityLimits& caps_;
    EpochCopies copies_;
    const bool namesOfTwelve_;

    // The station of the observation lines.
    Text<14> stationKey_;
    // 0 until a first station is accepted, which makes the first observation line look up its
    // station itself.
    int stationRow_ = 0;
    Text<8> stationText_;
    float stationAccuracy_ = 0.0f;
    int defaultGroup_ = 3;
    int defaultHeightKind_ = 1;
    float defaultInstrumentHeight_ = 0.0f;
    std::vector<ObservationLine> buffer_;
    bool ended_ = false;
};

}  // namespace

// The reader lives for one call, so no pending station passes from one job to the next. The job
// status is written only when card 94 or 97, the end of the input or a full table ends the
// reading.
void RDPTCARD(PointTable& points, PointLists& lists, PointPairLists& pairs, EpochTable& epochs,
              StationTable& stations, ObservationTable& observations, AccuracyGroupTable& groups, int& jobStatus) {
    PointCardReader reader(points, lists, pairs, epochs, stations, observations, groups, jobStatus);
    reader.run();
}

}  // namespace zelo
