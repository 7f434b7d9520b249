// Text messages by number from the language file's text table.
#pragma once

#include <string_view>

namespace zelo {

// Shows text message n (231..430: text-table entry n-230) with up to three
// inserts replacing "%1", "%2", "%3". position > 0 moves the cursor first.
void MSGTXT(int n, int position, std::string_view insert1 = " ",
            std::string_view insert2 = " ", std::string_view insert3 = " ");

}  // namespace zelo
