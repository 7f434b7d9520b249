#include "adjust/effect_lists.h"

#include "driver/console.h"
#include "driver/job_steps.h"
#include "driver/job_tables.h"
#include "driver/normal_store.h"
#include "input/control_parameters.h"

namespace zelo {

namespace {
// The effects themselves are not computed yet; the part's graphics records
// still end as the file's readers expect.
void endGraphicsPart(int graphicsSwitch, int ownSwitch) {
    if (graphicsSwitch == ownSwitch || graphicsSwitch == 3) writeGraphicsEnd(unitNumbers().graphics);
}
}  // namespace

void WREFFPLAN(JobTables& /*tables*/, NormalMatrixStore& /*matrix*/, int /*startIndex*/) {
    endGraphicsPart(controlParameters().GraphicsSwitch, 1);
}

void WREFFALTI(JobTables& /*tables*/, NormalMatrixStore& /*matrix*/, int /*startIndex*/) {
    endGraphicsPart(controlParameters().GraphicsSwitch, 2);
}

}  // namespace zelo
