// Numbered messages: every error and warning of the program is raised by
// number with a context kind; the context comes from RunState::context and
// the current card number (RunState::currentCard).
#pragma once

#include <string_view>

namespace zelo {

// Raises message `number` with the context text of `kind`.
void ERRMSG(int number, int kind);
// The same machinery for the control-card and measurement-file readers.
void ERRMSGRD(int number, int kind);
// Writes message `number` with a context text to the XML result file, the
// screen or log, and the listing.
void ERROUT(int number, std::string_view text);

}  // namespace zelo
