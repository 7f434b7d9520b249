#include "driver/mainprog.h"

#include "runtime/program_stop.h"

namespace zelo {

int MAINPROG(int /*argc*/, char** /*argv*/) { return kExitNormal; }

}  // namespace zelo
