// The program unit and the XML result file: a stop of the run leaves the
// file as far as its lines were written, without end tags.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console.h"
#include "driver/mainprog.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_test_support.h"
#include "xmlout/xml_writer.h"

namespace zelo {
namespace {

TEST(ProgramStopXml, StopKeepsTheFinishedLinesWithoutEndTags) {
    test::ScratchDir dir;
    resetXmlResultFile();
    const std::string path = dir.file("job.prnx");
    XMLOPEN(path);
    xml::startElement("header");
    xml::textElement("title", "T");  // pending when the run stops

    test::ScreenCapture screen;
    std::vector<std::string> args{"zelo", "-h"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(MAINPROG(static_cast<int>(argv.size()), argv.data()), 1);

    EXPECT_FALSE(XMLISOPN());
    EXPECT_EQ(test::slurp(path), test::crlfLines({test::kXmlDeclaration, test::kRootStart, "  <header>"}));
    resetXmlResultFile();
    unitNumbers().reset();
}

}  // namespace
}  // namespace zelo
