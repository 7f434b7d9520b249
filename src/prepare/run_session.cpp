#include "prepare/run_session.h"

#include "driver/sysserv.h"
#include "driver/main_routine.h"
#include "options/option_startup.h"

namespace zelo {

// The menus and the point-list editor of the run preparation are not part of
// this program: the option system is started (a second start-up in the same
// run does nothing) and the program ends.
void RUNSESSION(std::string_view version, Text<512>& /*runFile*/, const SessionWorkSpace& /*work*/) {
    int optionFileFlag = 0;
    INIOPT(version, mainRoutineState().defOptDir.trimmed(), "zelo11", 0, -1, optionFileFlag);
    STOPRUN();
}

}  // namespace zelo
