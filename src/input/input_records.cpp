#include "input/input_records.h"

#include "runtime/user_records.h"

namespace zelo {

units::ReadResult readUserRecord(int unit, std::string& record) {
    const units::ReadResult r = units::readRecord(unit, record);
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
