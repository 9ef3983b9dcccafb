#include "SongState.h"

#include "Frame.h"
#include "PlayList.h"
#include "SongLoader.h"
#include "SongModel.h"

#include <QFile>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace qorvina::shell {
namespace {

/// A name as the full path it names now: a name relative to the working folder (from the
/// command line) would mean another file once written into a set list kept elsewhere.
/// Kept as it is when the working folder is gone.
std::string fullPath(const std::string &name)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return ec ? name : full.lexically_normal().string();
}

} // namespace

int16_t loadedTrackCount() { return song::shownSong().loadedTrackCount(); }
int16_t selectedTrack() { return song::shownSong().selectedTrack(); }
int32_t songLength() { return song::shownSong().songLength(); }
int16_t songDivision() { return song::shownSong().songDivision(); }
int32_t songTempo() { return song::shownSong().songTempo(); }

int loadNextSong() { return frame() ? PlayListLoadCurrent(frame()->songWindow()) : 0; }
int loadPreviousSong() { return frame() ? PlayListPrevious(frame()->songWindow()) : 0; }
void playListClear() { PlayListClear(); }
void playListAdd(const std::string &path) { PlayListAdd(path); }
void playListReplace(const QStringList &names)
{
    PlayListClear();
    for (const QString &name : names)
        if (!name.isEmpty())
            PlayListAdd(fullPath(QFile::encodeName(name).toStdString()));
}
void playListGoTo(int index)
{
    if (frame())
        PlayListGoTo(frame()->songWindow(), static_cast<int16_t>(index));
}
int playListCount() { return PlayListCount(); }

} // namespace qorvina::shell
