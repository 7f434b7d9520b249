/*
 * Holds the process's single text table, constructed on the first call.
 */
#include "common/text_table.h"

namespace zelo {

TextTable& textTable() {
    static TextTable table;
    return table;
}

}  // namespace zelo
