// A line of the XML result file that cannot be written (a full disk) stops
// the run with status 2, as the writer's other fatal checks do.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

TEST(XmlWriteFailureTest, ALineThatCannotBeWrittenStopsTheRun) {
    test::ScratchDir dir;
    const std::string full = dir.file("job.prnx");
    std::filesystem::create_symlink("/dev/full", full);
    resetXmlResultFile();
    int status = -1;
    try {
        XMLOPEN(full);
        xml::startElement("header");
        xml::textElement("title", "T");
        xml::endElement("header");
    } catch (const ProgramStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, kExitFatal);
    xml::closeFileAsItStands();
    resetXmlResultFile();
}

}  // namespace
}  // namespace zelo
