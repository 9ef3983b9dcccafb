#include "SongMemory.h"

#include "FileLock.h"
#include "SetListFile.h"
#include "XdgDirs.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qorvina::shell {
namespace {

constexpr const char *kSection = "[Songs]";

bool isHash(std::string_view s)
{
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QString fileName(const fs::path &p) { return QFile::decodeName(p.c_str()); }

} // namespace

std::string contentHash(const std::string &path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex().toStdString();
}

fs::path defaultSongMemoryPath()
{
    return qorvina::settings::xdgBaseDir("XDG_DATA_HOME", ".local/share") / "qorvina" / "songs.ini";
}

SongMemory::Entries SongMemory::load() const
{
    Entries out;
    QFile file(fileName(m_path));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    bool inSection = false;
    while (!file.atEnd()) {
        const std::string line = file.readLine(64 * 1024).trimmed().toStdString();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            inSection = line == kSection;
            continue;
        }
        const auto eq = line.find('=');
        if (!inSection || eq == std::string::npos || !isHash(line.substr(0, eq)))
            continue;
        std::string hash = line.substr(0, eq);
        if (std::none_of(out.begin(), out.end(), [&](const auto &e) { return e.first == hash; }))
            out.emplace_back(std::move(hash), line.substr(eq + 1));
        if (static_cast<int>(out.size()) >= kCapacity)
            break;
    }
    return out;
}

std::optional<SongSettings> SongMemory::recall(const std::string &hash, unsigned *named) const
{
    if (!isHash(hash))
        return std::nullopt;
    for (const auto &[h, text] : load())
        if (h == hash)
            return parseSongSettings(text, named);
    return std::nullopt;
}

bool SongMemory::remember(const std::string &hash, const SongSettings &s)
{
    return remember(hash, s, differingFields(s, SongSettings{}));
}

bool SongMemory::remember(const std::string &hash, const SongSettings &s, unsigned fields)
{
    if (!isHash(hash))
        return false;
    std::error_code ec;
    fs::create_directories(m_path.parent_path(), ec);
    // Another running copy may remember a song too: the file is read again under the lock,
    // so that this write adds this song and keeps the songs the other one added.
    const settings::FileLock lock(m_path);
    Entries entries = load();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == hash; }),
                  entries.end());
    entries.insert(entries.begin(), {hash, formatSongSettings(s, fields)});
    if (static_cast<int>(entries.size()) > kCapacity)
        entries.resize(kCapacity);

    std::string text = "; Qorvina's settings of the songs used most recently, newest first\n";
    text += kSection;
    text += '\n';
    for (const auto &[h, settings] : entries)
        text += h + '=' + settings + '\n';

    return writeFileAtomically(m_path.string(), text);
}

std::vector<std::string> SongMemory::hashes() const
{
    std::vector<std::string> out;
    for (const auto &e : load())
        out.push_back(e.first);
    return out;
}

} // namespace qorvina::shell
