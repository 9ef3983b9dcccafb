#include "SongImport.h"

#include "AbcImport.h"
#include "MusicXmlImport.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvina::import {
namespace {

std::string extensionOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view withoutBom(std::string_view s)
{
    if (startsWith(s, "\xEF\xBB\xBF"))
        s.remove_prefix(3);
    return s;
}

// An ABC file: "X:" or "%abc" at its start, after blank lines and % comments.
bool looksLikeAbc(std::string_view s)
{
    s = withoutBom(s);
    if (startsWith(s, "%abc"))
        return true;
    while (!s.empty()) {
        const std::size_t end = std::min(s.find('\n'), s.size());
        std::string_view line = s.substr(0, end);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (startsWith(line, "X:"))
            return true;
        if (!line.empty() && line != "\r" && line.front() != '%')
            return false;
        s.remove_prefix(std::min(end + 1, s.size()));
    }
    return false;
}

// XML whose root element is a MusicXML score: the first element after the prolog, comments and
// the document type.
bool looksLikeMusicXml(std::string_view s)
{
    s = withoutBom(s);
    std::size_t at = 0;
    while ((at = s.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = s.substr(at);
        if (startsWith(rest, "<?") || startsWith(rest, "<!")) {
            const std::size_t end = startsWith(rest, "<!--") ? s.find("-->", at) : s.find('>', at);
            if (end == std::string_view::npos)
                return false;
            at = end + 1;
            continue;
        }
        return startsWith(rest, "<score-partwise") || startsWith(rest, "<score-timewise");
    }
    return false;
}

// A zip archive naming META-INF/container.xml in its directory: a compressed MusicXML file.
bool looksLikeMxl(std::string_view s)
{
    return startsWith(s, "PK\x03\x04") && s.find("META-INF/container.xml") != std::string_view::npos;
}

// Text: no control characters but line ends, tabs and form feeds.
bool looksLikeText(std::string_view s)
{
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') || c == 0x7F;
    });
}

ImportResult readTab(std::string_view content, const ImportOptions &options)
{
    ImportResult result;
    result.format = SongFormat::TextTab;
    const TabReading reading = readTextTab(content, options.harp, options.notation);
    if (reading.noteCount == 0) {
        result.error = reading.problems.empty()
                           ? std::string("no harmonica tab found in it")
                           : "no note could be read:\n" + describeProblems(reading.problems);
        return result;
    }
    result.warnings = describeProblems(reading.problems);
    result.midi = writeSmf(reading.song);
    return result;
}

} // namespace

bool readWholeFile(const std::string &path, std::string &content, std::string &error)
{
    constexpr off_t kLargest = 256L * 1024 * 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargest) {
        if (fd >= 0)
            ::close(fd);
        error = "the file cannot be opened";
        return false;
    }
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(got);
    return true;
}


const char *songFormatName(SongFormat format)
{
    switch (format) {
    case SongFormat::Abc: return "ABC tune";
    case SongFormat::MusicXml: return "MusicXML score";
    case SongFormat::TextTab: return "text tab";
    default: return "MIDI file";
    }
}

SongFormat detectSongFormat(std::string_view head, const std::string &path)
{
    if (startsWith(head, "MThd") || startsWith(head, "RIFF"))
        return SongFormat::Midi;
    if (looksLikeAbc(head))
        return SongFormat::Abc;
    if (looksLikeMusicXml(head) || looksLikeMxl(head))
        return SongFormat::MusicXml;
    const std::string ext = extensionOf(path);
    if (ext == "abc")
        return SongFormat::Abc;
    if (ext == "musicxml" || ext == "xml" || ext == "mxl")
        return SongFormat::MusicXml;
    if (ext == "txt" || ext == "tab")
        return SongFormat::TextTab;
    if (ext == "mid" || ext == "midi" || ext == "kar" || ext == "rmi" || ext == "smf")
        return SongFormat::Midi;
    return looksLikeText(head) ? SongFormat::TextTab : SongFormat::Midi;
}

ImportResult importSongContent(std::string_view content, const std::string &path,
                               const ImportOptions &options)
{
    switch (detectSongFormat(content, path)) {
    case SongFormat::Abc: return readAbc(content, options);
    case SongFormat::MusicXml: return readMusicXml(content, path);
    case SongFormat::TextTab: return readTab(content, options);
    default: return {};
    }
}

ImportResult importSongFile(const std::string &path, const ImportOptions &options)
{
    // A MIDI file is told by its first bytes and read by the loader itself: only those are read.
    char head[4] = {};
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            return {}; // the loader says that it cannot be opened
        }
        const ssize_t n = ::read(fd, head, sizeof head);
        ::close(fd);
        if (n == 4 && detectSongFormat(std::string_view(head, 4), path) == SongFormat::Midi &&
            (startsWith(std::string_view(head, 4), "MThd") || startsWith(std::string_view(head, 4), "RIFF")))
            return {};
        if (n <= 0)
            return {};
    }
    std::string content, error;
    if (!readWholeFile(path, content, error))
        return {};
    return importSongContent(content, path, options);
}

} // namespace qorvina::import
