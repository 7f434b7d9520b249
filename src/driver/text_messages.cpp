// Provisional: the text table and its output replace this.
#include "driver/text_messages.h"

namespace zelo {

void MSGTXT(int, int, std::string_view, std::string_view, std::string_view) {}

}  // namespace zelo
