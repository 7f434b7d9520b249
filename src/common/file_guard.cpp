#include "common/file_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// What decides whether two names are the same file: the device and inode
// of an existing file, else the normal path (formed only when needed).
struct Identity {
    std::string name;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool pathFormed = false;
    bool pathOk = false;
    std::filesystem::path path;

    explicit Identity(const std::string& n) : name(n) {
        struct stat st {};
        exists = !n.empty() && ::stat(n.c_str(), &st) == 0;
        device = st.st_dev;
        inode = st.st_ino;
    }
    // The normal path of a name changes only with the links along it, which
    // the run does not make: each absolute name's path is formed once.
    const std::filesystem::path& normal() {
        if (!pathFormed) {
            static std::unordered_map<std::string, std::pair<std::filesystem::path, bool>> formed;
            std::error_code ec;
            const std::string key = std::filesystem::absolute(name, ec).string();
            auto it = formed.find(key);
            if (it == formed.end()) {
                bool ok = false;
                std::filesystem::path p = normalPath(name, ok);
                it = formed.emplace(key, std::make_pair(std::move(p), ok)).first;
            }
            path = it->second.first;
            pathOk = it->second.second;
            pathFormed = true;
        }
        return path;
    }
};

bool same(Identity& a, Identity& b) {
    if (a.name.empty() || b.name.empty()) return false;
    if (a.name == b.name) return true;
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    const std::filesystem::path& pa = a.normal();
    const std::filesystem::path& pb = b.normal();
    return a.pathOk && b.pathOk && pa == pb;
}

}  // namespace

std::vector<std::string> distinctNames(std::vector<std::string> names) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (std::string& name : names)
        if (seen.insert(name).second) out.push_back(std::move(name));
    return out;
}

bool sameFileName(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (a == b) return true;
    Identity ia(a), ib(b);
    return same(ia, ib);
}

namespace {
// The first name of the lists that is the same file as name, else empty.
std::string firstSame(const std::string& name, std::initializer_list<const std::vector<std::string>*> lists) {
    Identity id(name);
    for (const auto* list : lists)
        for (const std::string& other : *list) {
            Identity io(other);
            if (same(id, io)) return other;
        }
    return {};
}
}  // namespace

bool sameFileAsAny(const std::string& name, const std::vector<std::string>& list) {
    return !firstSame(name, {&list}).empty();
}

std::string writtenByRun(const std::string& name) {
    const FileGuard& g = fileGuard();
    return firstSame(name, {&g.outputs, &g.workFiles});
}

std::string readByRun(const std::string& name) { return firstSame(name, {&fileGuard().inputs}); }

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
