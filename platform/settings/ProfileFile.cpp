#include "ProfileFile.h"
#include "FileLock.h"
#include "NumberText.h"
#include "XdgDirs.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorvina::settings {
namespace fs = std::filesystem;
namespace {

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key, value;
};

std::optional<KeyLine> keyOf(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    std::string_view value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return KeyLine{trim(t.substr(0, eq)), value};
}

// The file's lines without their line ends; nothing when it is not a readable regular
// file (a directory or a pipe at that place must neither fail nor block).
std::optional<std::vector<std::string>> readLines(const fs::path &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(std::move(line));
    return lines;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new file beside target, open for writing, under a name no other file has (the process
// and a count, past any a crashed process left); its name in name. Created like any new
// file (0666 less the umask, the folder's default ACL), so that a settings file made here
// gets the permissions the user's other new files get.
int createTemporary(const fs::path &dir, const fs::path &target, std::string &name)
{
    static std::atomic<unsigned> count{0};
    const std::string prefix = target.filename().string() + "." + integerText(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (dir / (prefix + integerText(count++))).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes data next to target under a temporary name, flushes it to disk and renames it
// over target. The new file keeps the old one's permissions: a user who made the file
// private keeps it private.
bool replaceFile(const fs::path &target, const std::string &data)
{
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmp;
    const int fd = createTemporary(dir, target, tmp);
    if (fd < 0)
        return false;
    struct stat old{};
    bool ok = writeAll(fd, data);
    if (ok && ::stat(target.c_str(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Whether section, key and value can stand in the file as written: no line breaks, a key
// without '=' that does not read as a section or a comment, a section without ']'.
bool isWritableEntry(std::string_view section, std::string_view key, std::string_view value)
{
    return !section.empty() && !key.empty() && !hasLineBreak(section) && !hasLineBreak(key) &&
           !hasLineBreak(value) && key.find('=') == std::string_view::npos &&
           section.find(']') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

// The file a write replaces: through a link, the file it names, so that the link stays a link.
fs::path writeTarget(const fs::path &path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec)
            return resolved;
    }
    return path;
}

// Puts entry ("key=value") for key into section of lines: over the key's line when the
// section has it, else after the section's last key line, else in a new section at the end
// (after a blank line).
void setEntry(std::vector<std::string> &lines, std::string_view section, std::string_view key,
              const std::string &entry)
{
    bool inSection = false;
    std::optional<size_t> sectionEnd; // one past the section's last key line
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto s = sectionOf(lines[i])) {
            if (inSection)
                break; // the key was not in the section: it goes at its end
            inSection = equalNoCase(*s, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(lines[i])) {
            if (equalNoCase(k->key, key)) {
                lines[i] = entry;
                return;
            }
            sectionEnd = i + 1;
        }
    }
    if (sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    if (!lines.empty() && !trim(lines.back()).empty())
        lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
}

} // namespace

fs::path defaultSettingsPath()
{
    return xdgBaseDir("XDG_CONFIG_HOME", ".config") / "qorvina" / SettingsFileName;
}

std::optional<std::string> ProfileFile::getString(std::string_view section, std::string_view key) const
{
    const auto lines = readLines(m_path);
    if (!lines)
        return std::nullopt;
    section = trim(section);
    key = trim(key);
    bool inSection = false;
    for (const std::string &line : *lines) {
        if (const auto s = sectionOf(line)) {
            inSection = equalNoCase(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(line); k && equalNoCase(k->key, key))
            return std::string(k->value);
    }
    return std::nullopt;
}

int ProfileFile::getInt(std::string_view section, std::string_view key, int def) const
{
    const auto value = getString(section, key);
    const auto v = value ? leadingWholeNumber(*value, INT_MIN, INT_MAX) : std::nullopt;
    return v ? static_cast<int>(*v) : def;
}

bool ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    if (!isWritableEntry(section, key, value))
        return false;
    const fs::path target = writeTarget(m_path);
    std::error_code ec;
    fs::create_directories(target.has_parent_path() ? target.parent_path() : fs::path("."), ec);
    // Another running copy may be writing too: the file is read again under the lock, so
    // that this write changes this key and keeps every key the other one wrote.
    const FileLock lock(target);
    std::vector<std::string> lines;
    if (fs::exists(target, ec)) {
        // A file that is there but cannot be read is not replaced by one holding only
        // this key.
        auto existing = readLines(target);
        if (!existing)
            return false;
        lines = std::move(*existing);
    }
    setEntry(lines, section, key, std::string(key) + "=" + std::string(value));

    std::string data;
    for (const std::string &line : lines) {
        data += line;
        data += '\n';
    }
    return replaceFile(target, data);
}

bool ProfileFile::writeInt(std::string_view section, std::string_view key, int value)
{
    return writeString(section, key, integerText(value));
}

} // namespace qorvina::settings
