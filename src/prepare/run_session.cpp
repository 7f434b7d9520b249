#include "prepare/run_session.h"

#include "common/sysserv.h"
#include "options/option_startup.h"

namespace zelo {

// The menus and the point-list editor of the run preparation are not part of
// this program: the option system is started (a second start-up in the same
// run does nothing) and the program ends.
void RUNSESSION(std::string_view version, std::string_view defOptDir, Text<512>& /*runFile*/,
                const SessionWorkSpace& /*work*/) {
    int optionFileFlag = 0;
    INIOPT(version, defOptDir, "zelo11", 0, -1, optionFileFlag);
    STOPRUN();
}

}  // namespace zelo
