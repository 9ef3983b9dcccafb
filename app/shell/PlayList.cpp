#include "PlayList.h"

#include "SongLoader.h"

#include <new>
#include <vector>

namespace qorvina::shell {
namespace {

std::vector<std::string> playList;
int16_t playListCurrent = 0;

} // namespace

void PlayListClear()
{
    playList.clear();
    playList.shrink_to_fit();
    playListCurrent = 0;
}

int16_t PlayListAdd(const std::string &path)
{
    if (playList.size() >= static_cast<std::size_t>(kPlayListCapacity))
        return -1;
    try {
        playList.push_back(path);
    } catch (const std::bad_alloc &) {
        // The name is dropped silently; the callers go on with the next one.
    }
    return PlayListCount();
}

int16_t PlayListCount() { return static_cast<int16_t>(playList.size()); }

int16_t PlayListCurrent() { return playListCurrent; }

const std::string &PlayListGet(int16_t index)
{
    static const std::string none;
    if (index < 0 || index >= PlayListCount())
        return none;
    return playList[static_cast<std::size_t>(index)];
}

int16_t PlayListLoadCurrent(midifile::SongWindow &window)
{
    return midifile::LoadListedSong(window, playList, playListCurrent);
}

int16_t PlayListPrevious(midifile::SongWindow &window)
{
    if (playListCurrent <= 1)
        return 0;
    playListCurrent = static_cast<int16_t>(playListCurrent - 2);
    return PlayListLoadCurrent(window);
}

int16_t PlayListGoTo(midifile::SongWindow &window, int16_t index)
{
    if (index < 0 || index >= PlayListCount())
        return 0;
    playListCurrent = index;
    return PlayListLoadCurrent(window);
}

} // namespace qorvina::shell
