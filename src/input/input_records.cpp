#include "input/input_records.h"

#include <map>

#include "runtime/user_records.h"

namespace zelo {

namespace {

// The units whose last read failed. A unit whose read fails again right
// after a failure counts as ended, so that a reader that reports a bad
// record and goes on with the next one cannot loop on a file that keeps
// failing (a directory, a broken device).
std::map<int, bool>& failedUnits() {
    static std::map<int, bool> units;
    return units;
}

}  // namespace

units::ReadResult readUserRecord(int unit, std::string& record) {
    const units::ReadResult r = units::readRecord(unit, record);
    bool& failedBefore = failedUnits()[unit];
    if (r == units::ReadResult::Error) {
        if (failedBefore) {
            failedBefore = false;
            record.clear();
            return units::ReadResult::End;
        }
        failedBefore = true;
        cleanUserRecord(record);
        return r;
    }
    failedBefore = false;
    if (r == units::ReadResult::Ok && isFinalCtrlZ(record)) {
        // The end mark of a DOS editor: the end of the file when nothing
        // follows it; otherwise an ordinary (blank) record.
        std::string next;
        const units::ReadResult after = units::readRecord(unit, next);
        if (after == units::ReadResult::End) return units::ReadResult::End;
        if (after == units::ReadResult::Ok) units::backspace(unit);
    }
    cleanUserRecord(record);
    return r;
}

}  // namespace zelo
