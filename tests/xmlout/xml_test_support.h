// Helpers of the XML result file tests: a scratch file opened through
// XMLOPEN, lines joined with CR LF, the xmllint check of a closed file, and
// scripted call sequences of the element operations.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/program_stop.h"
#include "test_support.h"
#include "xmlout/xml_file.h"
#include "xmlout/xml_writer.h"

namespace zelo::test {

// The bytes of a file of these lines, each ended by CR LF.
inline std::string crlfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

inline const std::string kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
inline const std::string kRootStart = R"(<zelo prnxVersion="2023.1.0">)";

// The bytes of a whole file whose root holds these lines.
inline std::string xmlFileOf(const std::vector<std::string>& body) {
    std::vector<std::string> all{kXmlDeclaration, kRootStart};
    all.insert(all.end(), body.begin(), body.end());
    all.push_back("</zelo>");
    return crlfLines(all);
}

// The xmllint that the build found (ZELO_XMLLINT, empty when libxml2-utils
// is not installed; CI requires it).
inline bool haveXmllint() { return std::string(ZELO_XMLLINT).size() > 0; }

// Checks that xmllint accepts the file as well-formed XML (skipped where
// xmllint is not installed).
inline void expectWellFormed(const std::string& path) {
    if (!haveXmllint()) return;
    const std::string command = std::string(ZELO_XMLLINT) + " --noout '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint rejects " << path << ":\n" << slurp(path);
}

// One call of the element operations.
struct XmlCall {
    enum Kind { Start, Attribute, Text, End } kind;
    std::string name;
    std::string value;
};
inline XmlCall start(std::string name) { return {XmlCall::Start, std::move(name), {}}; }
inline XmlCall attribute(std::string name, std::string value) {
    return {XmlCall::Attribute, std::move(name), std::move(value)};
}
inline XmlCall text(std::string value) { return {XmlCall::Text, {}, std::move(value)}; }
inline XmlCall end(std::string name) { return {XmlCall::End, std::move(name), {}}; }

inline void play(const std::vector<XmlCall>& calls) {
    for (const XmlCall& c : calls) {
        switch (c.kind) {
            case XmlCall::Start: xml::startElement(c.name); break;
            case XmlCall::Attribute: xml::addAttribute(c.name, c.value); break;
            case XmlCall::Text: xml::addText(c.value); break;
            case XmlCall::End: xml::endElement(c.name); break;
        }
    }
}

// What a sequence of writer calls that must stop the run left behind: the
// status of the stop (-1 when it did not stop) and the screen lines.
struct XmlStop {
    int status = -1;
    std::string screen;
};

template <class Calls>
XmlStop stopOf(Calls&& calls) {
    XmlStop stop;
    ScreenCapture screen;
    try {
        calls();
    } catch (const ProgramStop& s) {
        stop.status = s.status;
    }
    stop.screen = screen.text();
    return stop;
}

// A test with an XML result file job.prnx in its scratch folder; the writer
// state is discarded before and after.
class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override { resetXmlResultFile(); }
    void TearDown() override { resetXmlResultFile(); }

    std::string path() const { return dir_.file("job.prnx"); }
    void open() { XMLOPEN(path()); }
    // Closes the file normally, checks it with xmllint and returns its bytes.
    std::string closeAndRead() {
        XMLCLOSE();
        expectWellFormed(path());
        return slurp(path());
    }
    // After a fatal stop: the file holds exactly these finished lines, and
    // closing it as the stop leaves it adds nothing.
    void expectStoppedFile(const std::vector<std::string>& lines) {
        EXPECT_EQ(slurp(path()), crlfLines(lines));
        xml::closeFileAsItStands();
        EXPECT_EQ(slurp(path()), crlfLines(lines));
    }
    // The bytes of a file whose root holds these lines.
    static std::string fileOf(const std::vector<std::string>& body) { return xmlFileOf(body); }

    ScratchDir dir_;
};

}  // namespace zelo::test
