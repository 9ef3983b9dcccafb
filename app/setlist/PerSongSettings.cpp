#include "PerSongSettings.h"

#include "StoredSettings.h"
#include "HarpLayoutDlg.h"
#include "Frame.h"
#include "PlayList.h"
#include "PlayerSettings.h"
#include "Practice.h"
#include "OpenSetList.h"
#include "ShellState.h"
#include "SongLoader.h"
#include "SongState.h"

#include <memory>

namespace qorvina::shell {
namespace {

bool rememberOn = true;

/// What is known of the loaded song: its content hash ("" when none is loaded or it
/// could not be read), the track the loader chose for it, the track its settings named
/// (-1 when none), the settings in force once it was opened, the harp, speed and Show
/// Notes fields its memory entry named (what the player chose for it before) and the text
/// the memory was last given for it.
struct LoadedSong {
    std::string hash;
    int loaderTrack = -1;
    int namedTrack = -1;
    SongSettings opened;
    unsigned chosen = 0;
    std::optional<std::string> stored;
};

LoadedSong loaded;

/// What the memory keeps of the loaded song: what the player chose for it, not what was in
/// force when it was opened (the harp of the song before, say). Of the harp, the speed and
/// Show Notes those its entry named and those changed since; the rest as the song stands.
unsigned rememberedFields(const SongSettings &now)
{
    const unsigned carried = (loaded.chosen | differingFields(loaded.opened, now)) & kCarriedFields;
    return carried | (differingFields(now, SongSettings{}) & ~kCarriedFields);
}

bool songLoaded() { return loadedTrackCount() > 0; }

void onLoaded(int16_t index)
{
    loaded = LoadedSong{};
    if (!songLoaded())
        return;
    loaded.loaderTrack = selectedTrack();
    loaded.hash = contentHash(PlayListGet(index));

    // An open set list's word counts first; without one, the memory's, whose entry leaves
    // the harp, speed and Show Notes it does not name as they are (the play list's entry,
    // kept when the song was left, holds what was in force too); a song the memory does not
    // know takes what its entry says (a set list's songs added to the play list).
    std::optional<SongSettings> remembered;
    unsigned named = 0;
    if (rememberOn && !loaded.hash.empty())
        remembered = songMemory().recall(loaded.hash, &named);
    loaded.chosen = remembered ? named & kCarriedFields : 0;
    std::optional<SongSettings> settings;
    if (PlayListSettings(index) && (setListIsOpen() || (rememberOn && !remembered)))
        settings = PlayListSettings(index);
    else if (remembered)
        settings = withFields(*remembered, currentSongSettings(), kCarriedFields & ~named);
    // The memory is written when the song is left even if nothing changed, so that it
    // counts as used most recently.
    if (settings) {
        loaded.namedTrack = settings->track;
        applySongSettings(*settings);
    }
    // What the entry now says is what it says unchanged by the user.
    const SongSettings now = currentSongSettings();
    loaded.opened = now;
    if (!PlayListSettings(index))
        setListBaseline(index, now);
    PlayListSetSettings(index, now);
}

} // namespace

void songSettingsHear(song::Change change)
{
    if (change == song::Change::Load)
        onLoaded(PlayListLoaded());
}

SongSettings currentSongSettings()
{
    const song::SongModel &model = song::shownSong();
    SongSettings s;
    s.key = model.harpKey();
    s.octave = model.harpOctave();
    s.tuning = model.harpTuning();
    s.notes = showNotes == 1;
    s.speed = practice::speed();
    if (songLoaded()) {
        if (const practice::Loop l = practice::loop(); l.isSet()) {
            s.loopStart = l.start;
            s.loopEnd = l.end;
        }
        // The track shown is written when it is not the loader's choice or when the
        // settings put into effect named it: a list naming the track the loader would
        // choose anyway keeps its word.
        const int track = model.selectedTrack();
        if ((track != loaded.loaderTrack || track == loaded.namedTrack) && track >= 0 &&
            track < midifile::kSlotCount)
            s.track = track;
        if (track >= 0 && track < midifile::kSlotCount)
            s.transpose = model.transposition();
    }
    return s;
}

void applySongSettings(const SongSettings &s)
{
    song::SongModel &model = song::shownSong();
    model.chooseHarp(s.key >= 0 && s.key < harp::kAllKeyCount ? s.key : model.harpKey(),
                     s.octave >= 0 && s.octave <= 10 ? s.octave : model.harpOctave());
    if (s.tuning >= 0 && s.tuning < harp::tuningCount())
        model.changeTuning(s.tuning);
    if (!s.goneTuning.empty())
        ui::messageBox("The tuning \"" + s.goneTuning + "\" kept for this song is no longer there "
                       "(its tuning file is gone); the harp is Richter instead.",
                       "Tunings", ui::MessageIcon::Information);

    if (songLoaded()) {
        // The track store changes only while the player is stopped; a load stopped it.
        if (Frame *f = frame(); f && MIDIISPLAYING())
            f->stop();
        int track = s.track >= 0 && s.track < midifile::kSlotCount ? s.track : loaded.loaderTrack;
        if (track < 0 || track >= midifile::kSlotCount)
            track = selectedTrack();
        if (track != model.selectedTrack())
            model.showTrack(track);
        const int16_t shift = model.transposition();
        if (s.transpose != shift && s.transpose >= kMinTranspose && s.transpose <= kMaxTranspose)
            model.transpose(s.transpose - shift);
    }
    if (Frame *f = frame(); f && (showNotes == 1) != s.notes)
        f->toggleShowNotes();
    practice::setSpeed(s.speed); // refused, with the speed kept, outside 25..200
    if (songLoaded()) {
        // A load starts with no loop; the song's own loop comes back after it, when it
        // starts inside the song (as the loop kept in the settings must): one from past
        // the end would hold playback in silence for ever.
        if (s.hasLoop() && s.loopStart < songLength())
            practice::setLoop(s.loopStart, s.loopEnd);
        else
            practice::clearLoop();
    }
}

bool rememberSongSettings() { return rememberOn; }

void setRememberSongSettings(bool on)
{
    rememberOn = on;
    if (settingsKept())
        storeRememberSongSettings(on);
    setCommandChecked(res::cmd::RememberSongSettings, on);
}

SongMemory &songMemory()
{
    static std::unique_ptr<SongMemory> memory;
    if (!memory)
        memory = std::make_unique<SongMemory>(defaultSongMemoryPath());
    return *memory;
}

void installSongSettings()
{
    // Anything but an explicit 0 leaves the option on.
    rememberOn = !settingsKept() || storedRememberSongSettings();
    setCommandChecked(res::cmd::RememberSongSettings, rememberOn);
    loaded = LoadedSong{};
}

void uninstallSongSettings()
{
    PlayListSetHooks({});
    loaded = LoadedSong{};
}

void noteLoadedSongSettings()
{
    if (songLoaded() && PlayListLoaded() >= 0)
        PlayListSetSettings(PlayListLoaded(), currentSongSettings());
}

void keepLoadedSongSettings()
{
    if (!songLoaded())
        return;
    const SongSettings now = currentSongSettings();
    if (PlayListLoaded() >= 0)
        PlayListSetSettings(PlayListLoaded(), now);
    if (!rememberOn || loaded.hash.empty())
        return;
    const unsigned fields = rememberedFields(now);
    const std::string text = formatSongSettings(now, fields);
    if (loaded.stored == text)
        return;
    if (songMemory().remember(loaded.hash, now, fields))
        loaded.stored = text;
}

} // namespace qorvina::shell
