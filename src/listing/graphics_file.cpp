#include "listing/graphics_file.h"

#include "input/control_cards.h"
#include "input/control_parameters.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

void writeGraphicsHeader(int unit, GraphicsPart part, const JobTitle& title, const ListingTextTable& texts,
                         std::string_view date, const ControlParameters& cp, bool listBEmpty) {
    const fmt::Value titleWords[] = {title.words[1], title.words[2], title.words[3], title.words[4], title.words[5],
                                     title.words[11], title.words[12], title.words[13], title.words[14]};
    for (const std::string& r : fmt::writeRecords(fmt::formatCache("(5A8,/,4A8)"), titleWords))
        units::writeRecord(unit, r);
    Text<133> dateLine = texts.line(part == GraphicsPart::Planimetric ? 113 : 114);
    dateLine.put(18, Text<63>(date).view());
    units::writeRecord(unit, dateLine.sub(1, 80));
    const bool zeroed = part == GraphicsPart::Altimetric && listBEmpty;
    const float param2 = zeroed ? 0.0f : cp.PlotParam2;
    const float param3 = zeroed ? 0.0f : cp.PlotParam3;
    const float reliabilityValue = zeroed ? 0.0f : cp.ReliabilityValue;
    const int mode = part == GraphicsPart::Planimetric ? cp.ReliabilityMode : 2;
    const fmt::Value values[] = {cp.PlotScale, cp.PlotSizeFactor, cp.PlotAngle, param2,          param3,
                                 cp.PlotParam1, mode,             reliabilityValue, cp.PlotParam4};
    const fmt::Format& form = fmt::formatCache(
        "(2F10.2,10X,F10.2,/,'        1.        1.        1.        1.',/,2F10.4,'        1.',F10.4,I10,F10.4,/,"
        "'        2.        5.        2.',F10.2)");
    for (const std::string& r : fmt::writeRecords(form, values)) units::writeRecord(unit, r);
}

// The planimetric graphics records are not built yet; the file keeps its header lines.
void WRIPL(const ReaderTables& /*job*/, const AdjustmentTables& /*adjustment*/) {}

}  // namespace zelo
