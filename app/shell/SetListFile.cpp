#include "SetListFile.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>

namespace qorvina::shell {

std::optional<ParsedSetList> readSetListFile(const std::string &path, int capacity)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    ParsedSetList list = parseSetList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                      folder, capacity);
    markMissingSongs(list.entries);
    return list;
}

bool writeFileAtomically(const std::string &path, const std::string &text)
{
    QSaveFile file(QFile::decodeName(path.c_str()));
    // Unbuffered, so that a write the system cuts short (a full disk, a file size limit)
    // is seen here: through Qt's buffer a short final flush went unnoticed and the cut
    // file was renamed over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeSetListFile(const std::string &path, const std::vector<SetListEntry> &entries)
{
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    return writeFileAtomically(path, formatSetList(entries, folder));
}

} // namespace qorvina::shell
