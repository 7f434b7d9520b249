// The writer layer of the XML result file: the one open file of the run, the
// open flags of its container elements, and the four element operations that
// every element writer is built from.
//
// The layer owns the bytes of the file. libxml2 carries them to disk, but the
// layout is this layer's own: it keeps the pending line, the stack of open
// element names and the attributes of the start tag that is still open, and
// writes each finished line whole, with CR LF, flushing it at once, so that a
// fatal stop leaves every finished line on disk.
//
// Layout, applied to the calls in order:
//  - startElement closes the parent's start tag with ">" if it is still open,
//    writes out the pending line and begins a new one: two blanks per open
//    element, "<" and the name.
//  - addAttribute stores name and value with the open start tag; they are
//    appended, in call order, as ` name="value"` when the tag is closed.
//  - addText closes the start tag with ">" and appends the text to the line.
//  - endElement ends the innermost element: `<name .../>` when its start tag
//    is still open, `</name>` on the same line after text, and `</name>` on a
//    line of its own, indented like the start tag, after children.
//  - Values and texts are escaped byte by byte: " & ' < > as entities, 127
//    and above as decimal references (128 and above with a warning on the
//    error output); tab passes; LF and CR end the line (the rest of the value
//    continues at column 1); other control bytes stop the run.
//  - A line never grows past 1024 characters: it is cut after the last blank
//    or tab among its first 1024 characters and continues at column 1 (a
//    warning when the cut falls into a value or text); without such a blank
//    the run stops.
//
// Every fatal check writes its lines to the console (never to the log file or
// the listing) and throws ProgramStop{kExitFatal}; the lines already written
// stay, the pending line and the end tags are lost.
//
// The element operations take their names and values exactly as passed: the
// value rule of the element writers (left-adjusted and trimmed) is valueOf.
// An element writer is a short sequence of these calls, for example:
//
//   void XMLVPT(std::string_view name, std::string_view type) {
//       xml::startElement("variablePoint");
//       xml::addValue("name", name);   // value rule; a blank value gives name=""
//       xml::addValue("type", type);
//       xml::endElement("variablePoint");
//   }
//
// A container writer pair sets and clears its flag of XmlResultFile:
//
//   void XMLAPXO() { xml::startElement("approxCoords"); xmlResultFile().approxCoords = true; }
//   void XMLAPXC() { xml::endElement("approxCoords"); xmlResultFile().approxCoords = false; }
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelo {

// The XML result file of the run: whether it is open, and one open flag per
// container element that is opened and closed by separate writer calls. The
// flags are plain booleans kept by the writers that own them; nothing checks
// them against the element stack.
struct XmlResultFile {
    bool file = false;                      // XMLOPEN .. XMLCLOSE
    bool approxCoords = false;              // approxCoords container
    bool finalCoords = false;               // finalCoords container
    bool distanceReduction = false;         // distanceReduction container
    bool distanceReductionStation = false;  // its station element
    bool distanceReductionTarget = false;   // its target element
    bool meanErrors = false;                // meanErrors of either observation listing
    bool station = false;                   // station of an observation listing
    bool target = false;                    // target of an observation listing
    bool statistics = false;                // statistics of an observation listing
    bool listWi = false;                    // listWi inside statistics

    // Clears the flags; the file itself is left to resetXmlResultFile.
    void clearFlags() { *this = XmlResultFile{}; }
};
XmlResultFile& xmlResultFile();

// An optional argument of an element writer: a passed value (even a blank
// one) is written, a missing one (std::nullopt) is left out.
using OptionalText = std::optional<std::string_view>;

namespace xml {

// Longest line of the file, without its CR LF.
inline constexpr std::size_t kMaxLineLength = 1024;

// Creates the file under its literal name (replacing one of that name) and
// makes line 1 the XML declaration. A file that cannot be created stops the
// run with the system's open-error report. Used by XMLOPEN.
void openFile(std::string_view name);
// Writes out the pending line and closes the file. Used by XMLCLOSE once the
// root is ended.
void closeFile();
// Closes the file as it stands, as a fatal stop leaves it: the finished lines
// stay, the pending line is dropped and no end tag is added. Clears the file
// flag. Nothing happens when no file is open.
void closeFileAsItStands();
// True between openFile and closeFile / closeFileAsItStands.
bool fileOpen();
// The name the file was created under (empty when none is open).
const std::string& fileName();

// Number of open elements (the root counts) and the innermost one's name
// (empty at depth 0).
int depth();
std::string_view innermostElement();

// Starts element name as a child of the innermost element.
void startElement(std::string_view name);
// Adds an attribute to the start tag that is still open; value as passed.
// A second attribute of the same name on one tag stops the run.
void addAttribute(std::string_view name, std::string_view value);
// Adds character content to the innermost element; text as passed.
void addText(std::string_view text);
// Ends the innermost element, which must be name.
void endElement(std::string_view name);

// The value rule of the element writers: the text left-adjusted and trimmed
// (only blanks count; a blank text gives the empty value).
std::string_view valueOf(std::string_view text);
// addAttribute with the value rule.
void addValue(std::string_view name, std::string_view text);
// addValue when the argument was passed, nothing when it was not.
void addOptionalValue(std::string_view name, const OptionalText& text);
// A whole element holding text: start, text under the value rule, end.
void textElement(std::string_view name, std::string_view text);

}  // namespace xml

// Discards the writer state without writing anything more (the file is closed
// as it stands) and clears every open flag; for tests.
void resetXmlResultFile();

}  // namespace zelo
