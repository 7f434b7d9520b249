// Numbered messages: every error and warning of the program is raised by
// number with a context kind. The caller fills the message context first
// (RunState::context, and the context number RunState::currentCard); the
// message is then shown as its number and a context text on the screen or in
// the log, written to the listing (once the listing is open) and, while the
// XML result file is open, written to it as a ZELOError element.
#pragma once

#include <string_view>

namespace zelo {

// Raises message number with the context text of kind and counts it in
// RunState::messageCount (also for kinds that show nothing):
//   1, 11  context number (I4)
//   2, 4   context number (I4), card point key (A8), card line
//   3      context number (I4), card point key (A8)
//   5      the prepared text
//   12     record point key (A14), file context
//   13     blank
//   14     record code (A2), record point key (A14), file context
//   15     the file context; the message goes out as number -1
//   other  nothing is shown
// Card line and file context are taken without their trailing blanks.
void ERRMSG(int number, int kind);
// The same machinery for the control-card and measurement-file readers and
// the parameter numbering.
void ERRMSGRD(int number, int kind);
// Writes message number with its context text to the XML result file, the
// screen or log and the listing. number > 0 gives a number line and a context
// line on the screen or log and one listing line
// " &****" + I5 + "  ***** " + context; number 0 gives " *****  " + context;
// number < 0 gives the number and the context on one line.
void ERROUT(int number, std::string_view text);

}  // namespace zelo
