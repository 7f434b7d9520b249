#include "common/file_guard.h"

#include <filesystem>
#include <system_error>

#include "common/message_numbers.h"
#include "common/messages.h"
#include "common/run_state.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace zelo {

FileGuard& fileGuard() {
    static FileGuard block;
    return block;
}

namespace {

// The path that a name leads to: the existing part resolved (links
// followed), the rest made normal. A symbolic link whose target does not
// exist yet leads to that target, since opening the link creates it.
std::filesystem::path normalPath(const std::string& name, bool& ok) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(name, ec);
    for (int depth = 0; depth < 16 && !ec && fs::is_symlink(p, ec); ++depth) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    ec.clear();
    p = fs::weakly_canonical(p, ec);
    ok = !ec;
    return p;
}

bool exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(name, ec);
}

}  // namespace

bool sameFileName(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    if (exists(a) && exists(b)) return units::sameFile(a, b);
    bool okA = false, okB = false;
    const std::filesystem::path pa = normalPath(a, okA);
    const std::filesystem::path pb = normalPath(b, okB);
    return okA && okB && pa == pb;
}

bool sameFileAsAny(const std::string& name, const std::vector<std::string>& list) {
    for (const std::string& other : list)
        if (sameFileName(name, other)) return true;
    return false;
}

std::string writtenByRun(const std::string& name) {
    const FileGuard& g = fileGuard();
    for (const auto* list : {&g.outputs, &g.workFiles})
        for (const std::string& other : *list)
            if (sameFileName(name, other)) return other;
    return {};
}

std::string readByRun(const std::string& name) {
    for (const std::string& other : fileGuard().inputs)
        if (sameFileName(name, other)) return other;
    return {};
}

namespace {
// The prepared context of messages 1050 and 1051: the name and, where it
// differs, the name of the run's file that it is, or the open status.
void prepareContext(const std::string& name, const std::string& detail) {
    runState().context.preparedText = detail.empty() ? name : name + " = " + detail;
}
}  // namespace

bool refuseJobInput(const std::string& name) {
    const std::string other = writtenByRun(name);
    if (other.empty()) return false;
    prepareContext(name, other == name ? std::string() : other);
    ERRMSG(msg::JobInputWrittenByRun, kind::PreparedText);
    FileGuard& g = fileGuard();
    g.jobInputRefused = true;
    g.runFailed = true;
    return true;
}

bool refuseWorkFile(const std::string& name) {
    const std::string other = readByRun(name);
    if (other.empty()) return false;
    prepareContext(name, other == name ? std::string() : other);
    ERRMSG(msg::WorkFileNotWritten, kind::PreparedText);
    fileGuard().runFailed = true;
    return true;
}

void reportWorkFileNotWritten(const std::string& name, int status) {
    runState().context.preparedText = name + "  IOSTAT=" + fmt::writeRecord("(I6)", {status});
    ERRMSG(msg::WorkFileNotWritten, kind::PreparedText);
    fileGuard().runFailed = true;
}

}  // namespace zelo
