#include "SongModel.h"

#include "HarpModel.h"
#include "SongLoader.h"
#include "TabLayout.h"

namespace qorvina::song {

const char *changeName(Change change)
{
    static constexpr std::array<const char *, kChangeCount> names = {
        "Load", "Close", "New", "ShowTrack", "Transpose", "ChooseHarp", "ChangeTuning"};
    return names[static_cast<std::size_t>(change)];
}

const char *listenerName(Listener listener)
{
    static constexpr std::array<const char *, kListenerCount> names = {
        "Practice", "Sound", "SongMemory", "NoteList", "View", "Listening", "Displays"};
    return names[static_cast<std::size_t>(listener)];
}

bool SongModel::isLoaded() const { return midifile::loadedTrackCount > 0; }
int16_t SongModel::loadedTrackCount() const { return midifile::loadedTrackCount; }
const std::string &SongModel::loadedSongPath() const { return midifile::loadedSongPath; }
int32_t SongModel::songLength() const { return midifile::songLength; }
int16_t SongModel::songDivision() const { return midifile::songReader.division; }
int32_t SongModel::songTempo() const { return midifile::songReader.tempo; }
int16_t SongModel::selectedTrack() const { return midifile::selectedTrack; }
int16_t SongModel::transposition() const
{
    const int16_t slot = midifile::selectedTrack;
    return slot >= 0 && slot < midifile::kSlotCount ? midifile::slotTranspose[static_cast<std::size_t>(slot)] : 0;
}
int16_t SongModel::harpKey() const { return harp::harpKey; }
int16_t SongModel::harpOctave() const { return harp::harpOctave; }
int16_t SongModel::harpTuning() const { return harp::harpTuning; }
std::span<const harp::DisplayNote> SongModel::displayNotes() const
{
    if (!harp::displayNotes || harp::displayNoteCount <= 0)
        return {};
    return {harp::displayNotes, static_cast<std::size_t>(harp::displayNoteCount)};
}
const midifile::SongLyrics &SongModel::words() const { return midifile::songLyrics; }

void SongModel::songLoaded() { tell(Change::Load); }

void SongModel::songClosed(Change change)
{
    midifile::UnloadMidiFile();
    tell(change);
}

bool SongModel::showTrack(int slot)
{
    if (slot < 0 || slot >= midifile::kSlotCount)
        return false;
    midifile::selectedTrack = static_cast<int16_t>(slot);
    // The player follows the new track before its notes are built: building them first
    // would leave it monitoring the old track all that while.
    MIDIMONCHAN(midifile::selectedTrack);
    tell(Change::ShowTrack);
    return true;
}

void SongModel::transpose(int semitones)
{
    const int16_t slot = midifile::selectedTrack;
    // Nothing loaded or an empty track leaves nothing to shift.
    if (MIDITRANSPOSETRACK(slot, static_cast<int16_t>(semitones)) == 0 && slot >= 0 && slot < midifile::kSlotCount) {
        int16_t &shift = midifile::slotTranspose[static_cast<std::size_t>(slot)];
        shift = static_cast<int16_t>(shift + semitones);
    }
    tell(Change::Transpose);
}

bool SongModel::chooseHarp(int key, int octave)
{
    if (key < 0 || key >= harp::kAllKeyCount || octave < 0 || octave > 10)
        return false;
    harp::harpKey = static_cast<int16_t>(key);
    harp::harpOctave = static_cast<int16_t>(octave);
    tell(Change::ChooseHarp);
    return true;
}

bool SongModel::changeTuning(int tuning)
{
    if (tuning < 0 || tuning >= harp::tuningCount())
        return false;
    harp::harpTuning = static_cast<int16_t>(tuning);
    tell(Change::ChangeTuning);
    return true;
}

void SongModel::setSongTempo(int32_t microsecondsPerQuarter) { midifile::songReader.tempo = microsecondsPerQuarter; }

void SongModel::harpChosen(Change change) { tell(change); }

void SongModel::setListener(Listener listener, Hear hear)
{
    m_listeners[static_cast<std::size_t>(listener)] = std::move(hear);
}

void SongModel::clearListeners()
{
    m_listeners = {};
    setListener(Listener::NoteList, keepNoteList);
}

SongModel::SongModel() { setListener(Listener::NoteList, keepNoteList); }

void SongModel::keepNoteList(Change change)
{
    SongModel &model = shownSong();
    if (change == Change::Close || change == Change::New) {
        harp::freeDisplayNotes();
        harp::resetTimeWindow();
        harp::noteSearchIndex = 0;
    } else if (model.notesStale()) {
        harp::buildDisplayNotes(midifile::selectedTrack);
    }
}

void SongModel::tell(Change change)
{
    const unsigned bit = 1U << static_cast<unsigned>(change);
    if (m_telling > 0) {
        // Part of the change being told: the listeners still to come see its result.
        m_changes |= bit;
        return;
    }
    ++m_telling;
    m_changes = bit;
    struct Done {
        int &telling;
        unsigned &changes;
        ~Done()
        {
            --telling;
            changes = 0;
        }
    } done{m_telling, m_changes};
    // A copy: a listener may set or remove listeners while it is told.
    const std::array<Hear, kListenerCount> listeners = m_listeners;
    for (const Hear &hear : listeners)
        if (hear)
            hear(change);
}

SongModel &shownSong()
{
    static SongModel model;
    return model;
}

} // namespace qorvina::song
