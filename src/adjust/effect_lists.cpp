#include "adjust/effect_lists.h"

#include "common/console.h"
#include "runtime/format.h"
#include "runtime/units.h"
#include "adjust/normal_matrix.h"
#include "input/control_parameters.h"

namespace zelo {

void writeGraphicsEnd(int unit) { units::writeRecord(unit, fmt::writeRecord("(56X,'ENDE')", {})); }

namespace {
// The effects themselves are not computed yet; the part's graphics records
// still end as the file's readers expect.
void endGraphicsPart(int graphicsSwitch, int ownSwitch) {
    if (graphicsSwitch == ownSwitch || graphicsSwitch == 3) writeGraphicsEnd(unitNumbers().graphics);
}
}  // namespace

void WREFFPLAN(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/, NormalMatrixStore& /*matrix*/,
               int /*startIndex*/) {
    endGraphicsPart(controlParameters().GraphicsSwitch, 1);
}

void WREFFALTI(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/, NormalMatrixStore& /*matrix*/,
               int /*startIndex*/) {
    endGraphicsPart(controlParameters().GraphicsSwitch, 2);
}

}  // namespace zelo
