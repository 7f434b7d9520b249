#include "xmlout/xml_writer.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlwriter.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "runtime/format.h"
#include "runtime/program_stop.h"
#include "runtime/units.h"

namespace zelo {

XmlResultFile& xmlResultFile() {
    static XmlResultFile block;
    return block;
}

namespace {

// What the innermost element has received so far: nothing behind its name
// (the start tag is still open), text on its line, or child elements.
enum class Content { None, Text, Children };

struct OpenElement {
    std::string name;
    Content content = Content::None;
};

struct Attribute {
    std::string name;
    std::string escaped;  // the value after escaping, line breaks still in it
};

struct Writer {
    std::FILE* file = nullptr;
    xmlTextWriterPtr library = nullptr;  // owns the output buffer over file
    std::string name;
    std::string pending;                 // the current line, not yet written
    std::vector<OpenElement> stack;      // innermost last
    // The attributes of the start tag still open: the first attributeCount
    // entries (the entries are reused from tag to tag).
    std::vector<Attribute> attributes;
    std::size_t attributeCount = 0;
    std::string textBuffer;  // the escaped text being added
};

Writer theWriter;

Writer& writer() { return theWriter; }

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// ----- console reports --------------------------------------------------

void toErrorOutput(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void warn(std::string_view text) {
    toErrorOutput("XML writer: warning");
    toErrorOutput(text);
}

// A fatal check reported on the error output.
[[noreturn]] void stopWithError(std::string_view text) {
    toErrorOutput("XML writer: error");
    toErrorOutput(text);
    throw ProgramStop{kExitFatal};
}

// A fatal check of the element structure, reported on the screen after a
// line naming the file.
[[noreturn]] void stopOnScreen(std::string_view text) {
    units::writeRecord(units::kScreenUnit, "XML file: " + writer().name);
    units::writeRecord(units::kScreenUnit, std::string("XML writer error: ") + std::string(text));
    throw ProgramStop{kExitFatal};
}

std::string quoted(std::string_view s) {
    std::string text;
    text.reserve(s.size() + 2);
    text += '\'';
    text += s;
    text += '\'';
    return text;
}

// The byte's value for a report: three digits cover every byte in question.
std::string byteValue(unsigned char c) {
    return std::string(xml::valueOf(fmt::writeRecord("(I3)", {static_cast<int>(c)})));
}

void requireOpen() {
    if (writer().library == nullptr) stopWithError("the XML file is not open.");
}

// ----- escapes ------------------------------------------------------------

enum class Place { AttributeValue, CharacterContent };

// The value or text with every byte escaped, into out; LF and CR are kept
// for the line rules. A byte that XML cannot hold stops the run.
bool needsEscape(unsigned char c) {
    return c < 32 || c >= 127 || c == '"' || c == '&' || c == '\'' || c == '<' || c == '>';
}

void escapeInto(std::string_view s, Place place, std::string& out) {
    out.clear();
    // Most values are plain: numbers, names, codes.
    if (std::none_of(s.begin(), s.end(), [](char ch) { return needsEscape(static_cast<unsigned char>(ch)); })) {
        out.assign(s);
        return;
    }
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "&quot;"; continue;
            case '&': out += "&amp;"; continue;
            case '\'': out += "&apos;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '\t': case '\n': case '\r': out += ch; continue;
            default: break;
        }
        if (c >= 127) {
            out += "&#";
            out += byteValue(c);
            out += ';';
            if (c >= 128) warn("emitting non-ASCII character. Platform-dependent result!");
        } else if (c == 0 || c == 8 || c == 11 || c == 12) {
            stopWithError(std::string(place == Place::AttributeValue ? "attribute value" : "character content") +
                          " holds an invalid character (byte " + byteValue(c) + ").");
        } else if (c < 32) {
            stopWithError("a character invalid under XML 1.0 was to be written (byte " + byteValue(c) + ").");
        } else {
            out += ch;
        }
    }
}

// ----- lines ----------------------------------------------------------------

void writeLine(std::string_view line) {
    if (line.empty()) return;  // no line is ever empty
    Writer& w = writer();
    std::string record(line);
    record += "\r\n";
    errno = 0;
    const bool written = xmlTextWriterWriteRaw(w.library, reinterpret_cast<const xmlChar*>(record.c_str())) >= 0 &&
                         xmlTextWriterFlush(w.library) >= 0 && std::fflush(w.file) == 0 && !std::ferror(w.file);
    if (!written) {
        const int error = errno;
        stopWithError("cannot write the XML file " + w.name + ": " + std::strerror(error ? error : EIO));
    }
}

void writePending() {
    Writer& w = writer();
    writeLine(w.pending);
    w.pending.clear();
}

// Appends one piece to the pending line and cuts the line while it is longer
// than the limit. A cut inside a value or text is warned about once per piece.
void appendPiece(std::string_view piece, bool valueOrText, bool& warned) {
    Writer& w = writer();
    w.pending.append(piece);
    while (w.pending.size() > xml::kMaxLineLength) {
        const std::size_t cut = w.pending.find_last_of(" \t", xml::kMaxLineLength - 1);
        if (cut == std::string::npos)
            stopWithError("line cannot be broken: no blank or tab among its first 1024 characters.");
        if (valueOrText && !warned) {
            warn("line break inserted into a value or text; whitespace may have been significant.");
            warned = true;
        }
        writeLine(std::string_view(w.pending).substr(0, cut + 1));
        w.pending.erase(0, cut + 1);
    }
}

// The writer's own punctuation and indentation.
void appendMarkup(std::string_view markup) {
    bool warned = false;
    appendPiece(markup, false, warned);
}

// An escaped value or text: LF and CR end the line, the rest continues at
// column 1 of the next one.
void appendEscaped(std::string_view escaped) {
    bool warned = false;
    if (std::none_of(escaped.begin(), escaped.end(), [](char c) { return c == '\n' || c == '\r'; })) {
        appendPiece(escaped, true, warned);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t lineEnd = escaped.find_first_of("\r\n", start);
        appendPiece(escaped.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start),
                    true, warned);
        if (lineEnd == std::string_view::npos) break;
        writePending();
        start = lineEnd + 1;
    }
}

// Two blanks for each open element.
void appendIndentation(std::size_t openElements) {
    static const std::string blanks(400, ' ');
    for (std::size_t n = 2 * openElements; n > 0;) {
        const std::size_t part = std::min(n, blanks.size());
        appendMarkup(std::string_view(blanks).substr(0, part));
        n -= part;
    }
}

// Appends the stored attributes and ends the start tag with ending. The cut
// of a long line does not depend on how the markup is split into pieces.
void closeStartTag(std::string_view ending) {
    Writer& w = writer();
    for (std::size_t i = 0; i < w.attributeCount; ++i) {
        const Attribute& a = w.attributes[i];
        appendMarkup(" ");
        appendMarkup(a.name);
        appendMarkup("=\"");
        appendEscaped(a.escaped);
        appendMarkup("\"");
    }
    w.attributeCount = 0;
    appendMarkup(ending);
}

void discard() {
    Writer& w = writer();
    if (w.library != nullptr) xmlFreeTextWriter(w.library);  // closes the output buffer, not the file
    if (w.file != nullptr) std::fclose(w.file);
    w = Writer{};
}

}  // namespace

namespace xml {

void openFile(std::string_view name) {
    discard();
    Writer& w = writer();
    const std::string path(name);
    errno = 0;
    // The name is taken literally: the library would read it as a URI.
    w.file = std::fopen(path.c_str(), "wb");
    if (w.file == nullptr) {
        const int error = errno;
        stopWithError("cannot create the XML file " + path + ": " + std::strerror(error ? error : EIO));
    }
    xmlOutputBufferPtr out = xmlOutputBufferCreateFile(w.file, nullptr);
    if (out != nullptr) w.library = xmlNewTextWriter(out);
    if (w.library == nullptr) {
        if (out != nullptr) xmlOutputBufferClose(out);
        discard();
        stopWithError("cannot create the XML file " + path + ": the XML library has no writer for it.");
    }
    w.name = path;
    w.pending = kDeclaration;
}

void closeFile() {
    Writer& w = writer();
    if (w.library == nullptr) return;
    writePending();
    discard();
}

void closeFileAsItStands() {
    writer().pending.clear();
    discard();
    xmlResultFile().file = false;
}

bool fileOpen() { return writer().library != nullptr; }

const std::string& fileName() { return writer().name; }

int depth() { return static_cast<int>(writer().stack.size()); }

std::string_view innermostElement() {
    const Writer& w = writer();
    return w.stack.empty() ? std::string_view() : std::string_view(w.stack.back().name);
}

void startElement(std::string_view name) {
    requireOpen();
    Writer& w = writer();
    if (!w.stack.empty()) {
        OpenElement& parent = w.stack.back();
        if (parent.content == Content::None) closeStartTag(">");
        parent.content = Content::Children;
    }
    writePending();
    appendIndentation(w.stack.size());
    appendMarkup("<");
    appendMarkup(name);
    w.stack.push_back(OpenElement{std::string(name), Content::None});
}

void addAttribute(std::string_view name, std::string_view value) {
    requireOpen();
    Writer& w = writer();
    if (w.stack.empty() || w.stack.back().content != Content::None)
        stopWithError("attribute " + quoted(name) + " added while no start tag is open.");
    for (std::size_t i = 0; i < w.attributeCount; ++i)
        if (w.attributes[i].name == name)
            stopOnScreen("attribute " + quoted(name) + " added twice to element " + quoted(w.stack.back().name) + ".");
    if (w.attributeCount == w.attributes.size()) w.attributes.emplace_back();
    Attribute& a = w.attributes[w.attributeCount];
    a.name.assign(name);
    escapeInto(value, Place::AttributeValue, a.escaped);
    ++w.attributeCount;
}

void addText(std::string_view text) {
    requireOpen();
    Writer& w = writer();
    if (w.stack.empty()) stopWithError("text " + quoted(text.substr(0, 60)) + " added outside the root element.");
    std::string& escaped = w.textBuffer;
    escapeInto(text, Place::CharacterContent, escaped);
    OpenElement& e = w.stack.back();
    if (e.content == Content::None) closeStartTag(">");
    e.content = Content::Text;
    appendEscaped(escaped);
}

void endElement(std::string_view name) {
    requireOpen();
    Writer& w = writer();
    if (w.stack.empty()) stopOnScreen("end of element " + quoted(name) + " while no element is open.");
    if (w.stack.back().name != name)
        stopOnScreen("end of element " + quoted(name) + " while " + quoted(w.stack.back().name) +
                     " is the innermost open element.");
    const OpenElement e = std::move(w.stack.back());
    w.stack.pop_back();
    switch (e.content) {
        case Content::None:
            closeStartTag("/>");
            break;
        case Content::Text:
            appendMarkup("</");
            appendMarkup(e.name);
            appendMarkup(">");
            break;
        case Content::Children:
            writePending();
            appendIndentation(w.stack.size());
            appendMarkup("</");
            appendMarkup(e.name);
            appendMarkup(">");
            break;
    }
}

std::string_view valueOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return trimRight(text.substr(first));
}

void addValue(std::string_view name, std::string_view text) { addAttribute(name, valueOf(text)); }

void addOptionalValue(std::string_view name, const OptionalText& text) {
    if (text) addValue(name, *text);
}

void textElement(std::string_view name, std::string_view text) {
    startElement(name);
    addText(valueOf(text));
    endElement(name);
}

}  // namespace xml

void resetXmlResultFile() {
    xml::closeFileAsItStands();
    xmlResultFile().clearFlags();
}

}  // namespace zelo
