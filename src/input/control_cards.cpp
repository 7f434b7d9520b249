/*
 * Reads the head of one job from the run file, from its header lines to the card that ends the
 * control cards. RDCTLCARD builds a ControlCardReader for a single call; it takes the header, sets
 * the job defaults, lets each card overwrite them and then derives the values that depend on
 * several cards. The card in hand sits in the shared currentCard() block, from which the field
 * readers pick fixed columns. The order matters: defaults come after the header and before the
 * first control card is handled, and the end step comes after the last one. Most faulty cards
 * raise a message and are passed over, but an unknown coordinate system stops the reading at once.
 */
#include "input/control_cards.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "geodesy/coordinate_systems.h"
#include "geodesy/distributions.h"
#include "common/console.h"
#include "common/listing_texts.h"
#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/words.h"
#include "input/coordinate_file.h"
#include "input/input_records.h"
#include "input/reader_characters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

// Columns count from 1 and both ends are included, so columns(3, 10) covers eight characters. The
// result is a view and not a copy, so it has to be used or copied before the next card is taken.
std::string_view CurrentCard::columns(int first, int last) const {
    return line.sub(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
}

void CurrentCard::reset() {
    line.clear();
    number() = 0;
    key().clear();
    value().clear();
}

// One block serves the whole program, and its content outlives the reader. The card that ended the
// control cards can therefore still be found here after RDCTLCARD returns.
CurrentCard& currentCard() {
    static CurrentCard block;
    return block;
}

void JobTitle::setLine(int line, std::string_view columns3to80) {
    const Text<78> text(columns3to80);
    const std::size_t base = line == 2 ? 11 : 1;
    // Ten words of eight columns would need 80, but the text has 78. The last word therefore
    // starts at 73 and stops at 78, which are card columns 75 to 80.
    for (std::size_t w = 0; w < 10; ++w) words[base + w] = text.sub(w * 8 + 1, std::min<std::size_t>(w * 8 + 8, 78));
}

void JobTitle::clearLine(int line) {
    const std::size_t base = line == 2 ? 11 : 1;
    for (std::size_t w = 0; w < 10; ++w) words[base + w].clear();
}

std::string JobTitle::line(int line) const {
    const std::size_t base = line == 2 ? 11 : 1;
    std::string s;
    for (std::size_t w = 0; w < 10; ++w) s += words[base + w].view();
    return s;
}

// The form is shared by the program and reset at the start of each run(), so an IF line counts
// only for the job it precedes.
RunFileForm& runFileForm() {
    static RunFileForm block;
    return block;
}

namespace {

enum class FieldRead { Blank, Read, Unreadable };

// The integer of columns 1-2 of a line, blanks ignored (a blank pair is 0).
bool readCardNumber(std::string_view record, int& number) {
    // With BN, " 7" and "7 " both read 7. The value goes through n so that number keeps its old
    // content when the read fails.
    int n = 0;
    if (!fmt::readRecord("(BN,I2)", record.substr(0, std::min<std::size_t>(2, record.size())), {n}).ok())
        return false;
    number = n;
    return true;
}

// Clamped conversions: a card value far outside the integers must not
// overflow.
int truncatedInt(double v) {
    // NaN needs its own exit because clamp would pass it on to the cast. Otherwise the fraction is
    // dropped before clamping: -2.7 gives -2, and 3e9 gives 2147483647.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

int nearestInt(double v) {
    if (std::isnan(v)) return 0;
    return truncatedInt(std::round(v));  // halves away from zero
}

// p is a fraction, so callers divide their percentages by 100 first.
float normalQuantile(float p) {
    float z = 0.0f;
    int status = 0;
    INVNORM(p, z, status);
    return z;
}

// Any code that begins with UTM passes, whatever zone follows, so the zone is not checked here.
// Other codes must match an entry in full: "CC4" is refused although "CC42" is listed.
bool isKnownCoordinateSystem(const Text<10>& code) {
    static constexpr const char* kCodes[] = {
        "CH",   "C1",   "D2",   "D3",   "D4",   "D5",   "D6",   "HR5",  "HR6",  "HR7",  "AL",
        "F1",   "F2",   "F3",   "F4",   "F2E",  "RGF93", "LUX", "CC42", "CC43", "CC44", "CC45",
        "CC46", "CC47", "CC48", "CC49", "CC50", "1903", "1995", "LV03", "MN03", "LV95", "MN95", "LOC"};
    if (code.view().substr(0, 3) == "UTM") return true;
    for (const char* c : kCodes)
        if (code == c) return true;
    return false;
}

// The plot size factor of a card 14 "PLOT" with scale number s.
float plotSizeFactor(float s) {
    // The negated test also catches NaN. At scales of about 50000 and 500000 the general rule
    // would give 2, so these return 4 ahead of it. Elsewhere 25000 gives 4, 200000 gives 0.5 x 10
    // = 5 and 1000000 gives 0.1 x 10 x 10 = 10.
    if (!(s > 0.0f)) return 1.0f;
    if ((s > 49999.9f && s < 50000.1f) || (s > 499999.9f && s < 500000.1f)) return 4.0f;
    float f = 100000.0f / s;
    if (s > 50000.0f) f *= 10.0f;
    if (s > 500000.0f) f *= 10.0f;
    return f;
}

// Lives for one job head. It owns none of the tables: title, groups, points and job status belong
// to the caller, while the control parameters, run state and current card are program-wide blocks
// that keep their values afterwards.
class ControlCardReader {
public:
    ControlCardReader(JobTitle& title, ParameterGroupTable& parameterGroups, AccuracyGroupTable& accuracyGroups,
                      PointTable& points, int& jobStatus)
        : title_(title),
          groups_(parameterGroups),
          accuracy_(accuracyGroups),
          points_(points),
          jobStatus_(jobStatus),
          cp_(controlParameters()),
          rs_(runState()),
          card_(currentCard()),
          unit_(unitNumbers().runFile) {}

    bool run() {
        runFileForm().reset();
        bool newLineDue = true;
        if (!readHeader(newLineDue)) {
            // The run file has ended before a job's first card: there is no
            // further job, whatever the last job's point cards said.
            jobStatus_ = kJobStatusRunFileEnded;
            endStep();
            return false;
        }
        // Has to follow the header, which may already hold the first control card, and precede
        // controlLoop, whose fields keep these defaults wherever a card column is blank.
        setDefaults();
        // After an unknown coordinate system the end step is left out, yet the result is still
        // true; CoordSystem then holds "QQ". A run file that ends among the control cards does go
        // through the end step and also returns true, with the job status telling of it.
        if (controlLoop(newLineDue) == LoopEnd::CoordinateSystemUnknown) return true;
        endStep();
        return true;
    }

private:
    enum class LoopEnd { Cards, RunFileEnded, CoordinateSystemUnknown };

    // ---- reading lines ----

    // The next line of the run file for the header: an unreadable line is
    // reported (999) and passed over. False at the end of the file.
    bool readHeaderLine(std::string& record) {
        for (;;) {
            const units::ReadResult r = readUserRecord(unit_, record);
            if (r == units::ReadResult::End) return false;
            if (r == units::ReadResult::Ok) {
                if (record.size() > 1026) record.resize(1026);
                return true;
            }
            ERRMSG(msg::Unreadable, kind::Number);
        }
    }

    void takeCard(std::string_view record, int number) {
        // The line must be set first, since columns() cuts key and value out of it.
        card_.line = record;
        card_.key() = card_.columns(3, 10);
        card_.value() = card_.columns(11, 80);
        card_.number() = number;
    }

    void takeCardText(std::string_view record) {
        card_.line = record;
        card_.key() = card_.columns(3, 10);
        card_.value() = card_.columns(11, 80);
    }

    // The next card line in the card layout. False at the end of the file
    // (JobStatus 5 and message 970). Unreadable lines and lines whose
    // number is not a number give message 999 and are passed over;
    // comment lines are passed over when withComments.
    bool readCard(bool withComments) {
        for (;;) {
            std::string record;
            const units::ReadResult r = readUserRecord(unit_, record);
            if (r == units::ReadResult::End) {
                jobStatus_ = kJobStatusRunFileEnded;
                ERRMSG(msg::RunFileEndsInJobHead, kind::Number);
                return false;
            }
            if (r == units::ReadResult::Error) {
                ERRMSG(msg::Unreadable, kind::PointCard);
                continue;
            }
            // In the point section withComments is false, so a line starting with ';' is not
            // skipped here and goes on to the number check.
            if (withComments && !record.empty() && record[0] == ';') continue;
            // The text is taken before the number is checked. When the number is unreadable, the
            // block thus holds the offending line together with the number of the card before it.
            takeCardText(record);
            int number = 0;
            if (!readCardNumber(record, number)) {
                ERRMSG(msg::Unreadable, kind::PointCard);
                continue;
            }
            card_.number() = number;
            return true;
        }
    }

    // ---- the header lines ----

    // The IF and OF lines and the title cards. False when the run file ends
    // before the first control card; otherwise the card in hand is the
    // first control card (newLineDue false) or the title cards were both
    // there (newLineDue true).
    bool readHeader(bool& newLineDue) {
        std::string record;
        // The loop comes round again only when the number of the first title line is unreadable.
        // The line after it is then tested afresh for IF and OF.
        for (;;) {
            if (!readHeaderLine(record)) {
                ERRMSG(msg::RunFileEndsInJobHead, kind::Number);
                return false;
            }
            // The IF line must come before OF. Its first word names the coordinate file and its
            // second the measurement file; the next line is then fetched so that the OF test below
            // sees a new record.
            if (record.substr(0, std::min<std::size_t>(2, record.size())) == "IF") {
                runFileForm().value = RunFileForm::kCoordinateFile;
                const std::string_view rest = std::string_view(record).substr(2);
                CPYWORDS(runFileNames().coordinateFile, 1, 512, rest, 1, 1);
                CPYWORDS(runFileNames().measurementFile, 1, 512, rest, 1, 2);
                if (!readHeaderLine(record)) {
                    ERRMSG(msg::RunFileEndsInJobHead, kind::Number);
                    return false;
                }
            }
            // Nothing is taken from the OF line itself; it is only stepped over.
            if (record.substr(0, std::min<std::size_t>(2, record.size())) == "OF") {
                if (!readHeaderLine(record)) {
                    jobStatus_ = kJobStatusRunFileEnded;
                    ERRMSG(msg::RunFileEndsInJobHead, kind::Number);
                    return false;
                }
            }
            int number = 0;
            if (!readCardNumber(record, number)) {
                ERRMSG(msg::Unreadable, kind::Number);
                continue;
            }
            // A title card has number 0, and blank columns 1-2 count as 0 too. Any other number
            // means that the control cards have already begun, so the line is kept as the card in
            // hand instead of being lost.
            if (number != 0) {
                title_.clearLine(1);
                title_.clearLine(2);
                ERRMSG(msg::TitleCardMissing, kind::Number);
                takeCard(record, number);
                newLineDue = false;
                return true;
            }
            title_.setLine(1, columnsFrom3(record));
            for (;;) {
                if (!readHeaderLine(record)) {
                    jobStatus_ = kJobStatusRunFileEnded;
                    ERRMSG(msg::RunFileEndsInJobHead, kind::Number);
                    return false;
                }
                if (readCardNumber(record, number)) break;
                ERRMSG(msg::Unreadable, kind::Number);
            }
            // With lines "00Net", "00Part" and "01...", both titles are stored and the 01 card is
            // still to be read. With "00Net" and "01...", the 01 card is already in hand and
            // newLineDue becomes false.
            if (number == 0) {
                title_.setLine(2, columnsFrom3(record));
                newLineDue = true;
            } else {
                title_.clearLine(2);
                ERRMSG(msg::TitleCardMissing, kind::Number);
                takeCard(record, number);
                newLineDue = false;
            }
            return true;
        }
    }

    static std::string_view columnsFrom3(std::string_view record) {
        // A line of two columns or fewer gives an empty title; this test also keeps substr and the
        // subtraction below within range.
        if (record.size() <= 2) return {};
        return record.substr(2, std::min<std::size_t>(78, record.size() - 2));
    }

    // ---- defaults and the end step ----

    void setDefaults() {
        cp_.setJobDefaults();
        const CapacityLimits& caps = capacityLimits();
        groups_.clear(caps.MaxGroups);
        accuracy_.setJobDefaults(caps.MaxGroups);
        points_.setJobDefaults(caps.MaxPoints);
    }

    void endStep() {
        // Cards 17 and 18 may come in either order, so only here are the robust constant and the W
        // limit both final. They are compared in whole hundredths: 2.5 and 2.504 both give 250 and
        // leave Delta0Plan alone, whereas 3.0 against 2.5 derives it again from the robust
        // constant.
        if (cp_.RobustPlanOn != kFlagOff &&
            truncatedInt(cp_.RobustConstPlan * 100.0f) != truncatedInt(cp_.WLimitPlan * 100.0f))
            cp_.Delta0Plan = cp_.RobustConstPlan - normalQuantile(cp_.SignificancePlan / 100.0f);
        if (cp_.RobustHeightOn != kFlagOff &&
            truncatedInt(cp_.RobustConstHeight * 100.0f) != truncatedInt(cp_.WLimitHeight * 100.0f))
            cp_.Delta0Height = cp_.RobustConstHeight - normalQuantile(cp_.SignificanceHeight / 100.0f);
        // A negative limit means that none was set. The plan limit has to be settled first because
        // the height limit falls back on it.
        if (cp_.StopLimitPlan < 0) cp_.StopLimitPlan = (cp_.ProgVersion == 1 || cp_.ProgVersion == 2) ? 20 : 200;
        if (cp_.StopLimitHeight < 0) cp_.StopLimitHeight = cp_.StopLimitPlan;
        // Needs the final cp_: the defaults of cards 07 and 08 are read after the group rows of
        // card 06.
        accuracy_.complete(cp_);
        if (runFileForm().fromCoordinateFile()) {
            // Coordinates from the file have to be in the table before the mean radius is
            // computed; a result of 0 ends the step without that computation.
            if (readCoordinateFile(points_, points_.count()) == 0) return;
        }
        computeMeanRadius(points_);
    }

    // ---- the control-card loop ----

    LoopEnd controlLoop(bool newLineDue) {
        int lastAdvancing = 0;
        for (;;) {
            // newLineDue is false only on the first pass, when the header has left a control card
            // in hand. Reading then would drop that card.
            if (newLineDue && !readCard(true)) return LoopEnd::RunFileEnded;
            newLineDue = true;
            const int n = card_.number();
            // The ending card is not consumed: it stays in the current card block.
            if (n >= 25) return LoopEnd::Cards;
            if (n >= 20) {
                if (cp_.Ellipsoidal != kFlagOff) {
                    ERRMSG(msg::GridCardInEllipsoidalJob, kind::ControlCard);
                    continue;
                }
                return pointSection();
            }
            // lastAdvancing holds the highest card number that closed its place in the sequence.
            // After a card 07, a second 07 or a late 06 is refused. Cards that leave advances
            // false, such as 01, 06 and 14, may be repeated until a higher one advances. As the
            // count starts at 0, a card with number 0 or blank number columns is refused as well.
            if (n < lastAdvancing || (n == lastAdvancing && n != 6)) {
                ERRMSG(msg::ControlCardOutOfOrder, kind::ControlCard);
                continue;
            }
            bool advances = false;
            if (!handleCard(n, advances)) return LoopEnd::CoordinateSystemUnknown;
            if (advances) lastAdvancing = n;
        }
    }

    // One card 01 to 19. False after an unknown coordinate-system code.
    bool handleCard(int n, bool& advances) {
        switch (n) {
            case 2:
                readField(11, 17, kI7, cp_.IterLimitPlan);
                // Card 02 sets both limits, even when its field is blank. Card 03 can then change
                // the height limit alone, and the order rule keeps it behind card 02.
                cp_.IterLimitHeight = cp_.IterLimitPlan;
                advances = true;
                return true;
            case 3:
                readField(11, 17, kI7, cp_.IterLimitHeight);
                advances = true;
                return true;
            case 4:
                readStopLimit(cp_.StopLimitPlan);
                advances = true;
                return true;
            case 5:
                readStopLimit(cp_.StopLimitHeight);
                advances = true;
                return true;
            case 6:
                card06();
                return true;
            case 7:
                readField(11, 21, kF11, cp_.SigmaDirectionDefault);
                readField(23, 33, kF11, cp_.SigmaAzimuthDefault);
                advances = true;
                return true;
            case 8:
                readField(11, 21, kF11, cp_.DistADefault);
                readField(23, 29, kI7, cp_.DistReductionMode);
                readField(35, 45, kF11, cp_.DistBDefault);
                // Unlike the numeric fields, the name is taken even when blank, so a card 08
                // without a name clears the default.
                cp_.DistNameDefault = card_.columns(50, 57);
                readField(58, 63, kF6, cp_.DistCDefault);
                advances = true;
                return true;
            case 9:
                readField(11, 21, kF11, cp_.SigmaHeightDist1);
                readField(23, 33, kF11, cp_.SigmaHeightDist2);
                advances = true;
                return true;
            case 10:
                readField(11, 21, kF11, cp_.SigmaHeightAngle);
                advances = true;
                return true;
            case 11:
                readField(11, 21, kF11, cp_.SigmaInstrHeight);
                readField(23, 33, kF11, cp_.SigmaSignalHeight);
                advances = true;
                return true;
            case 12:
                readField(11, 21, kF11, cp_.RefractionCoeff);
                readField(23, 33, kF11, cp_.SigmaRefraction);
                advances = true;
                return true;
            case 13:
                readField(11, 21, kF11, cp_.ReciprocalFactor);
                readField(23, 33, kF11, cp_.ReciprocalLimit);
                readField(35, 41, kI7, cp_.ReciprocalMode);
                advances = true;
                return true;
            case 14:
                card14();
                return true;
            case 15:
                // Here a blank field counts as 0 and so overrides the default, as it does on card
                // 16.
                readField(11, 17, kI7, cp_.MatrixOption, true);
                readField(23, 29, kI7, cp_.MatrixDumpSwitch, true);
                advances = true;
                return true;
            case 16:
                readField(11, 17, kI7, cp_.PreAnalysisSwitch, true);
                advances = true;
                return true;
            case 17:
                return card17(advances);
            case 18:
                card18(advances);
                return true;
            // Only numbers 1 and 19 get here, because controlLoop has already turned away 0 and
            // negative numbers.
            default:
                card01();
                return true;
        }
    }

    // BZ turns blanks inside a field into zeros, so integers must be right-justified: a 1 in the
    // last column reads 1, but one column further left it reads 10.
    static constexpr std::string_view kI7 = "(BZ,I7)";
    // Without a decimal point the last four digits are decimals: "12345" right-justified reads
    // 1.2345. A point punched on the card takes precedence.
    static constexpr std::string_view kF11 = "(BZ,F11.4)";
    static constexpr std::string_view kF6 = "(BZ,F6.4)";
    static constexpr std::string_view kF5 = "(BZ,F5.1)";

    bool blankColumns(int first, int last) const { return trimmedLength(card_.columns(first, last)) == 0; }

    // Reads the card columns first..last with the format into target when
    // they are not blank (or always, with evenWhenBlank: a blank field then
    // reads 0). An unreadable field leaves target unchanged.
    template <typename T>
    FieldRead readField(int first, int last, std::string_view format, T& target, bool evenWhenBlank = false) {
        const std::string_view field = card_.columns(first, last);
        if (!evenWhenBlank && trimmedLength(field) == 0) return FieldRead::Blank;
        // The conversion goes into v, so a failed read cannot leave half a value in target.
        T v{};
        if (!fmt::readRecord(format, field, {v}).ok()) return FieldRead::Unreadable;
        target = v;
        return FieldRead::Read;
    }

    template <std::size_t N>
    void readText(int first, int last, Text<N>& target) {
        // A blank field keeps the default, which a plain assignment would erase.
        if (!blankColumns(first, last)) target = card_.columns(first, last);
    }

    // ---- card 01 (and 19) ----

    void card01() {
        const Text<14>& key = card_.key();
        if (key == "KOORD") {
            readField(11, 17, kI7, cp_.KoordSwitch);
            // The position value is copied to the height first, and the next read may then replace
            // the copy. With 0.02 in columns 23-33 and 35-45 blank, both become 0.02.
            if (readField(23, 33, kF11, cp_.KoordSigmaPos) == FieldRead::Read)
                cp_.KoordSigmaHeight = cp_.KoordSigmaPos;
            readField(35, 45, kF11, cp_.KoordSigmaHeight);
            // The GPS height value defaults to twice the position value, 0.005 giving 0.010,
            // unless columns 64-69 supply their own.
            if (readField(58, 63, kF6, cp_.GpsSigmaPos) == FieldRead::Read) cp_.GpsSigmaHeight = 2.0f * cp_.GpsSigmaPos;
            readField(64, 69, kF6, cp_.GpsSigmaHeight);
            readText(71, 74, cp_.KoordEpoch1);
            readText(76, 79, cp_.KoordEpoch2);
        } else if (key == "KAT") {
            readField(11, 17, kI7, cp_.DefaultClassUnits);
            readField(23, 29, kI7, cp_.DefaultClassTens);
            // The two digits must both be zero or both be nonzero. Units 3 with tens 0 raises the
            // message and resets both.
            if ((cp_.DefaultClassUnits == 0) != (cp_.DefaultClassTens == 0)) {
                ERRMSG(msg::DefaultClassDigitsInconsistent, kind::ControlCard);
                cp_.DefaultClassUnits = 0;
                cp_.DefaultClassTens = 0;
            }
        } else {
            readField(11, 17, kI7, cp_.RoundingDigits);
            readField(23, 33, kF11, cp_.CenteringDefault);
            // More than 4 digits are cut to 4 without a message. Fewer than 4 are kept, with a
            // message, and negative values become 0.
            if (cp_.RoundingDigits > 4) {
                cp_.RoundingDigits = 4;
            } else if (cp_.RoundingDigits < 4) {
                if (cp_.RoundingDigits < 0) cp_.RoundingDigits = 0;
                ERRMSG(msg::RoundingDigitsTooFew, kind::ControlCard);
            }
        }
    }

    // ---- cards 04 and 05 ----

    void readStopLimit(int& limit) {
        float v = 0.0f;
        if (readField(11, 21, kF11, v) != FieldRead::Read) return;
        // The limit is kept in tenths of the card value: 2.5 is stored as 25. A value that rounds
        // to 0 or below, such as 0.04, leaves the limit as it was, so endStep can still supply one
        // if it is negative.
        const int n = nearestInt(static_cast<double>(v * 10.0f));
        if (n > 0) limit = n;
    }

    // ---- card 06 ----

    enum class Designator { Number, Character, Rejected, Unreadable };

    // A group designator of columns first..last: a digit in the last column
    // makes the whole field an integer; another character that CHKPTCHAR
    // accepts stands for its own character code.
    Designator readDesignator(int first, int last, int& g) {
        const std::string_view field = card_.columns(first, last);
        const char c = field.empty() ? ' ' : field.back();
        // The last column decides: "     12" is group 12, while a field ending in an accepted A
        // gives its code, 65, whatever stands before it. In the two failing cases g is left
        // untouched.
        if (CHKDIGIT(c, 0)) {
            int v = 0;
            if (!fmt::readRecord(kI7, field, {v}).ok()) return Designator::Unreadable;
            g = v;
            return Designator::Number;
        }
        if (CHKPTCHAR(c, 0)) {
            g = static_cast<unsigned char>(c);
            return Designator::Character;
        }
        return Designator::Rejected;
    }

    // A one-column designator: a digit its value, an accepted character its
    // code; -1 for a rejected character.
    int columnDesignator(int column) const {
        const char c = card_.columns(column, column).empty() ? ' ' : card_.columns(column, column)[0];
        if (CHKDIGIT(c, 0)) return c - '0';
        if (CHKPTCHAR(c, 0)) return static_cast<unsigned char>(c);
        return -1;
    }

    // Group rows count from 1 and the capacity itself is a valid index, hence the tests with > and
    // not >=.
    int maxGroups() const { return accuracy_.capacity(); }

    void card06() {
        // Only the start of the key is compared, and every key that matches none of the three, a
        // blank one included, is handled as a distance row.
        const std::string_view key = card_.key().view();
        if (key.substr(0, 3) == "GPS") {
            gpsRow();
        } else if (key.substr(0, 2) == "RI") {
            directionRow();
        } else if (key.substr(0, 3) == "AZI") {
            azimuthRow();
        } else {
            distanceRow();
        }
    }

    void gpsRow() {
        if (blankColumns(14, 20)) return;
        // The capacity test has to come before appendRow, which takes up a new row.
        if (groups_.GpsGroupCount >= groups_.capacity()) {
            ERRMSG(msg::ParameterGroupTableFull, kind::ControlCard);
            return;
        }
        const int row = groups_.appendRow(Text<8>(card_.columns(14, 20)));
        auto& specs = groups_.specifications[static_cast<std::size_t>(row)];
        static constexpr int kSpecColumns[7][2] = {{26, 29}, {38, 41}, {56, 59}, {62, 65},
                                                   {67, 70}, {71, 74}, {76, 79}};
        // Blank specifications leave what the new row already holds. The eighth is a single column
        // with a table of its own.
        for (std::size_t k = 0; k < 7; ++k) readText(kSpecColumns[k][0], kSpecColumns[k][1], specs[k]);
        readText(80, 80, groups_.specification8[static_cast<std::size_t>(row)]);
    }

    // The designator of a direction or azimuth row: 0 when the card is to be
    // skipped (message 110 for a group beyond the tables).
    int groupRow(int first, int last) {
        int g = 0;
        const Designator d = readDesignator(first, last, g);
        // Groups start at 1, which leaves 0 free as the sign to skip the card. Designators that
        // are rejected, unreadable or below 1 are skipped without a message.
        if (d == Designator::Rejected || d == Designator::Unreadable || g < 1) return 0;
        if (g > maxGroups()) {
            ERRMSG(msg::GroupNumberInvalid, kind::ControlCard);
            return 0;
        }
        return g;
    }

    void directionRow() {
        const int g = groupRow(11, 17);
        if (g == 0) return;
        readField(23, 33, kF11, accuracy_.SigmaDirection[static_cast<std::size_t>(g)]);
    }

    void azimuthRow() {
        const int g = groupRow(11, 17);
        if (g == 0) return;
        int h = 0;
        const Designator d = readDesignator(23, 29, h);
        // The linked group is optional: 0 or an unusable designator keeps the present link. A
        // number beyond the tables drops the whole card, so the sigma below is not read either.
        if (d == Designator::Number || d == Designator::Character) {
            if (h > maxGroups()) {
                ERRMSG(msg::GroupNumberInvalid, kind::ControlCard);
                return;
            }
            if (h > 0) accuracy_.AziLink[static_cast<std::size_t>(g)] = h;
        }
        // A blank sigma is stored as 0 here, whereas a blank one on a direction row keeps the
        // earlier value.
        readField(35, 45, kF11, accuracy_.SigmaAzimuth[static_cast<std::size_t>(g)], true);
    }

    void distanceRow() {
        if (blankColumns(11, 17)) {
            // A distance row without a group number.
            ERRMSG(msg::GroupNumberInvalid, kind::ControlCard);
            return;
        }
        int g = 0;
        const Designator d = readDesignator(11, 17, g);
        if (d == Designator::Rejected || d == Designator::Unreadable) return;
        if (d == Designator::Number) {
            // Numbers are limited to 1-9 besides 100 and 101, so a number such as 65 cannot land
            // on the row of the character with that code.
            if (!((g >= 1 && g <= 9) || g == 100 || g == 101)) {
                ERRMSG(msg::GroupNumberInvalid, kind::ControlCard);
                return;
            }
            int h = 0;
            // Columns 28 and 29, read singly further down, are the last two of this field. Keeping
            // h within 0 to 99 means that no other column holds a nonzero digit: h = 12 is
            // addition group 1 and scale group 2.
            if (readField(23, 29, kI7, h, true) != FieldRead::Read) return;
            if (h < 0 || h > 99) {
                ERRMSGRD(msg::GroupSecondNumberInvalid, kind::ControlCard);
                return;
            }
            if (g == 100 || g == 101) {
                if (h == 0) {
                    ERRMSGRD(msg::GroupSecondNumberZero, kind::ControlCard);
                    return;
                }
                // The field ends in column 17, so the number 100 stands in columns 15-17. A 101
                // passes the range test above but is turned away here with its own message.
                if (!textEquals(card_.columns(15, 18), "100")) {
                    ERRMSG(msg::GroupCodeNot100, kind::ControlCard);
                    return;
                }
                parameterRow();
                return;
            }
        }
        if (g > maxGroups()) return;  // a character code always fits; kept for small tables
        const auto r = static_cast<std::size_t>(g);
        // A rejected character gives -1 and leaves the group's present link as it is.
        const int add = columnDesignator(28);
        if (add >= 0) accuracy_.DistAddId[r] = add;
        const int scale = columnDesignator(29);
        if (scale >= 0) accuracy_.DistScaleId[r] = scale;
        const FieldRead a = readField(35, 45, kF11, accuracy_.DistA[r]);
        // A blank field does not keep an earlier value: a second card for the same group resets it
        // to kNotGiven. An unreadable field does keep it, and if that is DistA, the name stays as
        // well.
        if (a == FieldRead::Blank) accuracy_.DistA[r] = kNotGiven;
        if (a != FieldRead::Unreadable) accuracy_.DistName[r] = card_.columns(50, 57);
        if (readField(58, 63, kF6, accuracy_.DistB[r]) == FieldRead::Blank) accuracy_.DistB[r] = kNotGiven;
        if (readField(64, 69, kF6, accuracy_.DistC[r]) == FieldRead::Blank) accuracy_.DistC[r] = kNotGiven;
    }

    void parameterRow() {
        // -1 for a rejected character becomes 0, meaning no such parameter. With columns 28-29
        // holding 12, addition value 1 comes from columns 53-63 and scale value 2 from columns
        // 35-45; a blank value counts as 0.
        const int k1 = std::max(columnDesignator(28), 0);
        const int k2 = std::max(columnDesignator(29), 0);
        if (k2 > 0 && k2 <= maxGroups())
            readField(35, 45, kF11, accuracy_.ScaleValue[static_cast<std::size_t>(k2)], true);
        if (k1 > 0 && k1 <= maxGroups())
            readField(53, 63, kF11, accuracy_.AdditionValue[static_cast<std::size_t>(k1)], true);
    }

    // ---- card 14 ----

    void card14() {
        if (card_.key() == "PLOT") {
            plotCard();
            return;
        }
        readField(11, 17, kI7, cp_.ResultFileSwitch);
        readField(23, 29, kI7, cp_.KooListMode);
        readField(35, 41, kI7, cp_.KooListOption);
        cp_.KooListText = card_.columns(50, 57);
        // BN is used here instead of BZ, so a single digit in column 58 reads as itself: "5 " is 5
        // and not 50.
        readField(58, 59, "(BN,I2)", cp_.KooListNumber1);
        readField(64, 65, "(BN,I2)", cp_.KooListNumber2);
    }

    void plotCard() {
        // Every field is read even when blank, so the only failure is an unreadable one. It
        // switches the graphics off and ends the card; fields read before it keep their new
        // values, and the size factor is not recomputed.
        auto failed = [&](FieldRead r) {
            if (r != FieldRead::Read) {
                cp_.GraphicsSwitch = 0;
                return true;
            }
            return false;
        };
        if (failed(readField(11, 17, kI7, cp_.GraphicsSwitch, true))) return;
        if (failed(readField(23, 33, kF11, cp_.PlotScale, true))) return;
        float a = 0.0f;
        if (failed(readField(35, 45, kF11, a, true))) return;
        cp_.PlotAngle = a > 0.0f ? a - 400.0f : -a;
        if (failed(readField(58, 63, kF6, cp_.PlotParam1, true))) return;
        if (failed(readField(64, 69, kF6, cp_.PlotParam2, true))) return;
        if (failed(readField(71, 75, kF5, cp_.PlotParam3, true))) return;
        float p4 = 0.0f;
        if (failed(readField(76, 80, kF5, p4, true))) return;
        cp_.PlotParam4 = p4 * 0.1f;
        cp_.PlotSizeFactor = plotSizeFactor(cp_.PlotScale);
    }

    // ---- card 17 ----

    bool card17(bool& advances) {
        const Text<14>& key = card_.key();
        if (key == "ELLIPSOI") return ellipsoidCard();
        if (key.view().substr(0, 6) == "ROBUST") {
            robustCard();
            return true;
        }
        readField(11, 17, kI7, cp_.ProgVersion);
        readField(23, 29, kI7, cp_.DeflectionMode);
        readField(35, 41, kI7, cp_.ListingLanguage);
        int lines = 0;
        const FieldRead f = readField(58, 59, "(BZ,I2)", lines);
        // Fewer than 20 lines, say 15, become 42, and 60 stays 60. A blank field changes nothing.
        if (f == FieldRead::Read) rs_.linesPerPage = lines < 20 ? 42 : lines;
        // Only this unreadable field makes the plain card 17 advance, after which further cards 17
        // are refused as out of order.
        if (f == FieldRead::Unreadable) advances = true;
        // Tests the stored mode, so it also applies when this card leaves the field blank, and it
        // overrides a list mode set by an earlier card 14.
        if (cp_.DeflectionMode > 0) cp_.KooListMode = 2;
        return true;
    }

    bool ellipsoidCard() {
        if (!blankColumns(11, 21)) {
            int flag = 0;
            // The switch is only ever turned on here; a value other than 1 does not turn it off
            // again.
            if (readField(11, 17, kI7, flag, true) == FieldRead::Read && flag == 1) cp_.Ellipsoidal = kFlagOn;
        }
        double a = 0.0;
        // The axis is held in units of 0.1 mm: 6377397.155 on the card becomes 63773971550. For e2
        // the card carries the value times 1e9, so 6674372.2 becomes 0.0066743722.
        if (readField(23, 33, kF11, a) == FieldRead::Read) cp_.EllipsoidA = a * 10000.0;
        double e2 = 0.0;
        if (readField(35, 45, kF11, e2) == FieldRead::Read) cp_.EllipsoidE2 = e2 * 1.0e-9;
        readText(49, 58, cp_.CoordSystem);
        // The stored code is tested, not the card field, so with columns 49-58 blank the code
        // already set is checked. False makes controlLoop stop at this card.
        if (!isKnownCoordinateSystem(cp_.CoordSystem)) {
            ERRMSG(msg::CoordinateSystemUnknown, kind::Number);
            cp_.CoordSystem = "QQ";
            return false;
        }
        // In a grid job, except for CH and LOC, GETELLPAR runs after the card's own a and e2 are
        // stored, so whatever it sets takes precedence over them.
        if (cp_.Ellipsoidal == kFlagOff && !(cp_.CoordSystem == "CH") && !(cp_.CoordSystem == "LOC"))
        {
            GETELLPAR(cp_.CoordSystem, cp_.EllipsoidA, cp_.EllipsoidE2);
            // The system's variant headings stand from here on.
            if (hasVariantHeadings(cp_.CoordSystem)) exchangeHeadings(listingTexts());
        }
        return true;
    }

    void robustCard() {
        if (readField(11, 21, kF11, cp_.RobustConstPlan) == FieldRead::Read) {
            if (cp_.RobustConstPlan <= 0.0f) {
                cp_.RobustPlanOn = kFlagOff;
                cp_.RobustPlanMode = 1;
            } else if (cp_.PreAnalysisSwitch == 1 || cp_.PreAnalysisSwitch == 3) {
                rs_.currentCard = 0;
                ERRMSG(msg::RobustPlanInPreAnalysis, kind::Number);
                cp_.RobustPlanOn = kFlagOff;
            } else {
                cp_.RobustPlanOn = kFlagOn;
            }
        }
        if (readField(23, 33, kF11, cp_.RobustConstHeight) == FieldRead::Read) {
            if (cp_.RobustConstHeight <= 0.0f) {
                cp_.RobustHeightOn = kFlagOff;
            } else if (cp_.PreAnalysisSwitch == 2 || cp_.PreAnalysisSwitch == 3) {
                rs_.currentCard = 0;
                ERRMSG(msg::RobustAltiInPreAnalysis, kind::Number);
                cp_.RobustHeightOn = kFlagOff;
            } else {
                cp_.RobustHeightOn = kFlagOn;
            }
        }
    }

    // ---- card 18 ----

    // The significance level in percent: outside (0, 50] it is 5.
    static float significance(float s) { return (s > 0.0f && s <= 50.0f) ? s : 5.0f; }

    void card18(bool& advances) {
        const Text<14>& key = card_.key();
        if (key == "FIAB") {
            const FieldRead m = readField(11, 17, kI7, cp_.ReliabilityMode);
            if (m == FieldRead::Read) cp_.ReliabilityMode = std::clamp(cp_.ReliabilityMode, 0, 2);
            const FieldRead v = readField(23, 33, kF11, cp_.ReliabilityValue);
            // An unreadable field closes card 18: later ones are refused as out of order.
            if (m == FieldRead::Unreadable || v == FieldRead::Unreadable) advances = true;
            return;
        }
        if (key == "KI") return;
        readField(11, 21, kF11, cp_.ReliabilityBoundPlan);
        readField(23, 33, kF11, cp_.WLimitPlan);
        const FieldRead sp = readField(35, 45, kF11, cp_.SignificancePlan);
        readField(58, 63, kF6, cp_.ReliabilityBoundHeight);
        readField(64, 69, kF6, cp_.WLimitHeight);
        const FieldRead sh = readField(71, 75, kF5, cp_.SignificanceHeight);
        readField(76, 80, kF5, cp_.LimitValue18);
        // A blank significance gets here too, because WLimitPlan may just have changed and
        // Delta0Plan depends on both. An unreadable one skips the step and leaves Delta0Plan as it
        // was. The height values follow the same rule.
        if (sp != FieldRead::Unreadable) {
            cp_.SignificancePlan = significance(cp_.SignificancePlan);
            cp_.Delta0Plan = cp_.WLimitPlan - normalQuantile(cp_.SignificancePlan / 100.0f);
        }
        if (sh != FieldRead::Unreadable) {
            cp_.SignificanceHeight = significance(cp_.SignificanceHeight);
            cp_.Delta0Height = cp_.WLimitHeight - normalQuantile(cp_.SignificanceHeight / 100.0f);
        }
    }

    // ---- cards 20 to 24 ----

    bool readCardPoint(CardPointValues& v) {
        // The value starts at card column 11, so y lies in columns 11-21, x in 23-33, H in 35-45,
        // the undulation in 46-49, the code in 50-57, and eta and xi in 71-80. Note that y
        // precedes x.
        return fmt::readRecord("(BZ,2(F11.0,1X),F11.0,F4.2,A8,2F6.4,1X,2F5.1)", card_.value().view(),
                               {v.y, v.x, v.H, v.undulation, v.code, unusedValue1_, unusedValue2_, v.eta, v.xi})
            .ok();
    }

    void pointCard21(int& count, bool firstOfSection) {
        if (card_.key().blank()) {
            ERRMSG(msg::PointNameBlank, kind::ControlCard);
            return;
        }
        CardPointValues v;
        if (!readCardPoint(v)) {
            ERRMSG(msg::Unreadable, firstOfSection ? kind::PointCard : kind::ControlCard);
            return;
        }
        // The table's count is updated only when the point was stored; a refused card leaves it as
        // it was.
        if (storePointCard(points_, count, card_.key(), v, runFileForm().fromCoordinateFile()))
            points_.setCount(count);
    }

    // The card-20/21 section, from its first card (in hand) to the card that
    // ends the control cards.
    LoopEnd pointSection() {
        // Cards 22 to 24 straight after the control cards mean that there are no point cards, and
        // the point count is not touched.
        if (card_.number() >= 22) return LoopEnd::Cards;
        // The count starts at 1 with or without a card 20; storing the origin does not change it
        // here.
        int count = 1;
        points_.setCount(1);
        if (card_.number() == 20) {
            CardPointValues v;
            if (readCardPoint(v)) {
                storeOriginCard(points_, card_.key(), v);
            } else {
                ERRMSG(msg::Unreadable, kind::PointCard);
            }
        } else {
            pointCard21(count, true);
        }
        for (;;) {
            if (!readCard(false)) return LoopEnd::RunFileEnded;
            const int n = card_.number();
            if (n >= 22) return LoopEnd::Cards;
            // A card 20 is accepted only as the first of the section; a later one is refused like
            // any lower number.
            if (n <= 20) {
                ERRMSG(msg::CardBelow21InPointSection, kind::ControlCard);
                continue;
            }
            pointCard21(count, false);
        }
    }

    JobTitle& title_;
    ParameterGroupTable& groups_;
    AccuracyGroupTable& accuracy_;
    PointTable& points_;
    int& jobStatus_;
    ControlParameters& cp_;
    RunState& rs_;
    CurrentCard& card_;
    int unit_;
    // These take the two fields in columns 58-69, so that eta and xi are read from the right
    // columns.
    float unusedValue1_ = 0.0f, unusedValue2_ = 0.0f;
};

}  // namespace

// False means that the run file ended before a job's first control card. True is also returned
// when it ended later or when the coordinate system was unknown, so the caller has to look at
// jobStatus and CoordSystem as well. jobStatus is written only when the run file ends.
bool RDCTLCARD(JobTitle& title, ParameterGroupTable& parameterGroups, AccuracyGroupTable& accuracyGroups,
               PointTable& points, int& jobStatus) {
    ControlCardReader reader(title, parameterGroups, accuracyGroups, points, jobStatus);
    return reader.run();
}

}  // namespace zelo
