#include "SetList.h"

#include "TextDecoding.h"

#include <strings.h>
#include <system_error>

namespace fs = std::filesystem;

namespace qorvina::shell {
namespace {

constexpr std::string_view kHeader = "#EXTM3U";
constexpr std::string_view kSettingsTag = "#QORVINA:";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool holdsControlCharacters(std::string_view line)
{
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F)
            return true;
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The path of a file:// address ("file:///a%20b.mid", "file://localhost/a.mid"), or
/// nothing when the line is no such address.
std::optional<std::string> fileUrlPath(std::string_view line)
{
    if (!startsWithNoCase(line, "file://"))
        return std::nullopt;
    std::string_view rest = line.substr(7);
    if (startsWithNoCase(rest, "localhost/"))
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexDigit(rest[i + 1]) >= 0 &&
            hexDigit(rest[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(rest[i + 1]) * 16 + hexDigit(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

/// An address of another kind (http://, smb:// ...): kept as written, never a file here.
bool isForeignAddress(std::string_view line)
{
    const auto colon = line.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (char c : line.substr(0, colon))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

/// Whether a name written on a line as it is would read back as another: one with a
/// control character (a line break would start an entry of its own, a NUL would make the
/// list unreadable), a blank at either end (reading drops them) or bytes that are not
/// UTF-8 (the text of a list is UTF-8, and other players read it so).
bool needsFileUrl(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char end : {name.front(), name.back()})
        if (end == ' ' || end == '\t')
            return true;
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return true;
    return midifile::decodeText(name.data(), name.size()) != name;
}

/// A full path as a file:// address, every byte but letters, digits, "-._~" and '/' as %XX.
std::string fileUrl(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string resolve(std::string_view line, const fs::path &folder)
{
    if (auto p = fileUrlPath(line))
        return fs::path(*p).lexically_normal().string();
    if (isForeignAddress(line))
        return std::string(line);
    fs::path p(std::string{line});
    if (p.is_relative())
        p = folder / p;
    return p.lexically_normal().string();
}

} // namespace

bool isSetListName(const std::string &path)
{
    const std::string ext = fs::path(path).extension().string();
    return strcasecmp(ext.c_str(), ".m3u") == 0 || strcasecmp(ext.c_str(), ".m3u8") == 0;
}

SetListReader::SetListReader(fs::path folder, int capacity) : m_folder(std::move(folder)), m_capacity(capacity) {}

bool SetListReader::addLine(std::string_view raw)
{
    if (m_list.error != SetListError::None)
        return false;
    if (++m_lineNumber == 1 && raw.substr(0, kBom.size()) == kBom)
        raw.remove_prefix(kBom.size());
    if (raw.size() > kLongestSetListLine || holdsControlCharacters(raw)) {
        m_list = ParsedSetList{};
        m_list.error = SetListError::NotAPlaylist;
        m_list.badLine = m_lineNumber;
        return false;
    }
    const std::string_view line = trim(raw);
    if (line.empty())
        return true;
    if (line.front() == '#') {
        if (m_lineNumber == 1 && startsWithNoCase(line, kHeader))
            m_list.hasHeader = true;
        else if (startsWithNoCase(line, kSettingsTag))
            m_pending = parseSongSettings(line.substr(kSettingsTag.size()));
        return true; // #EXTINF and every other comment
    }
    if (static_cast<int>(m_list.entries.size()) >= m_capacity) {
        ++m_list.droppedEntries;
    } else {
        SetListEntry e;
        e.path = resolve(line, m_folder);
        e.settings = m_pending;
        m_list.entries.push_back(std::move(e));
    }
    m_pending.reset();
    return true;
}

ParsedSetList SetListReader::finish()
{
    if (m_list.error == SetListError::None && m_list.entries.empty())
        m_list.error = SetListError::Empty;
    return std::move(m_list);
}

ParsedSetList parseSetList(std::string_view text, const fs::path &folder, int capacity)
{
    SetListReader reader(folder, capacity);
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!reader.addLine(raw))
            break;
    }
    return reader.finish();
}

int markMissingSongs(std::vector<SetListEntry> &entries)
{
    int missing = 0;
    for (SetListEntry &e : entries) {
        std::error_code ec;
        e.missing = isForeignAddress(e.path) || !fs::is_regular_file(e.path, ec);
        missing += e.missing ? 1 : 0;
    }
    return missing;
}

std::string pathInList(const std::string &path, const fs::path &folder)
{
    if (isForeignAddress(path))
        return path;
    // A relative name means the working folder's file: as it stands it would be read
    // back against the list's folder.
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    if (ec || path.empty())
        return path;
    const std::string full = p.lexically_normal().string();
    const fs::path rel = p.lexically_normal().lexically_relative(folder.lexically_normal());
    std::string written = full;
    if (!rel.empty() && rel.begin()->string() != "..")
        // A name starting with '#' would read as a comment line.
        written = rel.string().front() == '#' ? "./" + rel.string() : rel.string();
    return needsFileUrl(written) ? fileUrl(full) : written;
}

std::string formatSetList(const std::vector<SetListEntry> &entries, const fs::path &folder)
{
    std::string out(kHeader);
    out += '\n';
    for (const SetListEntry &e : entries) {
        if (e.settings) {
            out += kSettingsTag;
            out += formatSongSettings(*e.settings);
            out += '\n';
        }
        out += pathInList(e.path, folder);
        out += '\n';
    }
    return out;
}

} // namespace qorvina::shell
