/*
 * Keeps an ordered list of song paths in file-level state, with a parallel vector of settings and
 * missing flags, and steps through it. Loading goes through PlayListLoadCurrent, which tells the
 * leaving hook about the old song, loads the entry at current, then records it as loaded and calls
 * the loaded hook. Previous and GoTo only set current and hand over to it. Add, remove and swap
 * change both vectors together and shift the loaded and current indices so that they keep naming
 * the same songs.
 */
#include "PlayList.h"

#include "SongLoader.h"

#include <new>
#include <utility>
#include <vector>

namespace qorvina::shell {
namespace {

struct EntryExtra {
    std::optional<SongSettings> settings;
    bool missing = false;
};

std::vector<std::string> playList;
std::vector<EntryExtra> playListExtras; ///< beside playList, entry by entry
// May equal the count, which means that there is no next entry to load.
int16_t playListCurrent = 0;
int16_t playListLoaded = -1;
PlayListHooks hooks;

/// Tells the hooks that the loaded song goes, when there is one.
void leaveLoadedSong()
{
    // An entry counts as loaded even after its load failed, so the track count is tested too: with
    // no tracks there is no song to leave.
    if (hooks.leaving && playListLoaded >= 0 && playListLoaded < PlayListCount() &&
        midifile::loadedTrackCount > 0)
        hooks.leaving(playListLoaded);
}

int16_t addEntry(const std::string &path, std::optional<SongSettings> settings, bool missing, int16_t capacity)
{
    if (playList.size() >= static_cast<std::size_t>(capacity))
        return -1;
    try {
        // The extras get their room before the path is appended. If either step throws, both
        // vectors still have the same length and index i means the same song in both.
        playListExtras.reserve(playList.size() + 1);
        playList.push_back(path);
    } catch (const std::bad_alloc &) {
        // The name is dropped silently; the callers go on with the next one.
        return PlayListCount();
    }
    playListExtras.push_back({std::move(settings), missing}); // room reserved: cannot fail
    return PlayListCount();
}

} // namespace

void PlayListClear()
{
    // Must come before the clearing: the hook receives an index, and its entry has to exist while
    // the hook runs.
    leaveLoadedSong();
    playList.clear();
    playList.shrink_to_fit();
    playListExtras.clear();
    playListExtras.shrink_to_fit();
    playListCurrent = 0;
    playListLoaded = -1;
}

int16_t PlayListAdd(const std::string &path) { return addEntry(path, std::nullopt, false, kPlayListCapacity); }

int16_t PlayListAdd(const std::string &path, std::optional<SongSettings> settings, bool missing)
{
    return addEntry(path, std::move(settings), missing, kSetListCapacity);
}

const std::optional<SongSettings> &PlayListSettings(int16_t index)
{
    static const std::optional<SongSettings> none;
    if (index < 0 || index >= PlayListCount())
        return none;
    // The reference points into the vector, so adding, removing or clearing entries can invalidate
    // it; copy the settings to keep them longer.
    return playListExtras[static_cast<std::size_t>(index)].settings;
}

void PlayListSetSettings(int16_t index, const SongSettings &settings)
{
    if (index >= 0 && index < PlayListCount())
        playListExtras[static_cast<std::size_t>(index)].settings = settings;
}

bool PlayListMissing(int16_t index)
{
    return index >= 0 && index < PlayListCount() && playListExtras[static_cast<std::size_t>(index)].missing;
}

int16_t PlayListLoaded() { return playListLoaded; }

PlayListHooks PlayListSetHooks(PlayListHooks h)
{
    PlayListHooks old = std::move(hooks);
    hooks = std::move(h);
    return old;
}

// The cast cannot overflow, since addEntry stops at a capacity that is itself an int16_t.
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
    if (playListCurrent < 0 || playListCurrent >= PlayListCount())
        return 0; // nothing is loaded, so nothing is left
    leaveLoadedSong();
    // Saved before the call, which is handed playListCurrent and moves it on; the hook and
    // playListLoaded need the entry that was asked for.
    const int16_t index = playListCurrent;
    const int16_t result = midifile::LoadListedSong(window, playList, playListCurrent);
    if (result == midifile::kSongKept)
        return 1; // the song shown before is still the loaded one
    playListLoaded = index;
    if (hooks.loaded)
        hooks.loaded(index);
    return result;
}

int16_t PlayListPrevious(midifile::SongWindow &window)
{
    // Current is one past the loaded entry; with the loaded entry removed it names the one
    // that followed it.
    const int target = playListCurrent - (playListLoaded >= 0 ? 2 : 1);
    if (target < 0 || target >= PlayListCount())
        return 0;
    playListCurrent = static_cast<int16_t>(target);
    return PlayListLoadCurrent(window);
}

void PlayListRemove(int16_t index)
{
    if (index < 0 || index >= PlayListCount())
        return;
    if (index == playListLoaded) {
        leaveLoadedSong(); // its settings are kept while its entry still exists
        playListLoaded = -1;
        playListCurrent = index;
    } else {
        // Entries behind the removed one move down by one. With 3 loaded and current 4, removing
        // entry 1 leaves 2 and 3. If current itself is removed, its index stays and names the
        // follower.
        if (index < playListLoaded)
            --playListLoaded;
        if (index < playListCurrent)
            --playListCurrent;
    }
    playList.erase(playList.begin() + index);
    playListExtras.erase(playListExtras.begin() + index);
}

void PlayListSwap(int16_t index)
{
    if (index < 0 || index + 1 >= PlayListCount())
        return;
    const auto i = static_cast<std::size_t>(index);
    std::swap(playList[i], playList[i + 1]);
    std::swap(playListExtras[i], playListExtras[i + 1]);
    const auto other = static_cast<int16_t>(index + 1);
    // With entry 2 loaded, swapping 2 and 3 makes loaded 3 and current 4. If neither entry is the
    // loaded one, current stays put, so Next Song takes whichever entry now stands there.
    if (playListLoaded == index || playListLoaded == other) {
        playListLoaded = playListLoaded == index ? other : index;
        playListCurrent = static_cast<int16_t>(playListLoaded + 1);
    }
}

int16_t PlayListGoTo(midifile::SongWindow &window, int16_t index)
{
    if (index < 0 || index >= PlayListCount())
        return 0;
    playListCurrent = index;
    return PlayListLoadCurrent(window);
}

} // namespace qorvina::shell
