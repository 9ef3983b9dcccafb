// The shown song: one owner of what is known about the song on screen and how it is shown
// (its file, tempo and meters, the shown track and its transposition, the harp's key, octave
// and tuning, the note list, the words), and of every change to it. Each change is one
// operation of this model, which then tells the listeners once, in the one order of
// `Listener` below:
//
//     song::shownSong().showTrack(3);   // the player follows track 3, its notes are built,
//                                       // then Practice, Sound, SongMemory ... hear ShowTrack
//
// The song's data stays in the loader's and the harp model's state under their own names
// (selectedTrack, slotTranspose, harpKey, displayNotes ...); only this model changes it once
// a song is shown, and features read it through the model. No window toolkit: the
// command-line commands use it as the window does.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "DisplayNotes.h"
#include "SongLyrics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace qorvina::song {

/// The operations on the shown song.
enum class Change : uint8_t {
    Load,         ///< a song was read (or a load failed and left no song)
    Close,        ///< the song was unloaded: the window as at a first start
    New,          ///< File > New: a new set list, no song
    ShowTrack,    ///< another track is shown (and monitored, soloed or muted)
    Transpose,    ///< the shown track was transposed
    ChooseHarp,   ///< another harp key or octave
    ChangeTuning, ///< another tuning of the harp
};
inline constexpr int kChangeCount = 7;
/// "Load", "ShowTrack" ... for messages and tests.
const char *changeName(Change change);

/// Who hears of a change, in the order they are told. A listener told of a change sees the
/// model as the change left it, and everything the listeners before it did.
enum class Listener : uint8_t {
    Practice,   ///< the practice state: meters, clicks, passes, the loop of a new song
    Sound,      ///< the built-in synthesizer's presets for the song
    SongMemory, ///< per-song settings: put into effect at a load, kept in the play list after a change
    NoteList,   ///< the shown track's notes, rebuilt when the change made them stale (the model's own
                ///< listener unless replaced, so that a model without a window keeps them)
    View,       ///< the tablature view, the track list and the Harp Layout dialog
    Listening,  ///< Listen and Wait for Me: judge the notes now shown
    Displays,   ///< the harp key caption, the position and tempo displays, the note strip
};
inline constexpr int kListenerCount = 7;
/// "Practice", "Sound" ... for messages and tests.
const char *listenerName(Listener listener);

class SongModel
{
public:
    using Hear = std::function<void(Change)>;

    // ---- What is known (under the names the loader and the harp model give it) ----
    bool isLoaded() const;
    int16_t loadedTrackCount() const;
    /// The file the loaded song was read from (empty without a song).
    const std::string &loadedSongPath() const;
    int32_t songLength() const;   ///< ticks
    int16_t songDivision() const; ///< ticks per quarter note
    int32_t songTempo() const;    ///< microseconds per quarter note
    int16_t selectedTrack() const;
    /// Semitones the shown track is transposed by.
    int16_t transposition() const;
    int16_t harpKey() const;
    int16_t harpOctave() const;
    int16_t harpTuning() const;
    /// The shown track's notes, as the view and the displays show them.
    std::span<const harp::DisplayNote> displayNotes() const;
    const midifile::SongLyrics &words() const;

    // ---- Operations: each changes the song and tells the listeners once ----
    /// The loader has read a song, or found none (then there is none now).
    void songLoaded();
    /// Forgets the song (the player stopped first) and tells the listeners Close, or New for
    /// File > New.
    void songClosed(Change change = Change::Close);
    /// Shows and monitors slot (its notes are built by the NoteList listener). False
    /// (nothing changed, nobody told) for a slot outside 0..15.
    bool showTrack(int slot);
    /// Transposes the shown track by semitones (the track store changes only while the
    /// player is stopped: the caller stops it or refuses). Told even when nothing could be
    /// shifted, since the view is redrawn anyway.
    void transpose(int semitones);
    /// Sets the harp key and octave; false for values out of range.
    bool chooseHarp(int key, int octave);
    bool changeTuning(int tuning);
    /// The tempo in force (microseconds per quarter note): the tempo bar's choice, or the
    /// player's tempo change while the song plays. Only the tempo displays show it, and the
    /// callers refresh them; no listener is told.
    void setSongTempo(int32_t microsecondsPerQuarter);
    /// A change the harp's own dialogs made to the key, octave or tuning themselves.
    void harpChosen(Change change);

    // ---- Listeners ----
    /// Sets (or with an empty function, removes) the one listener of that place.
    void setListener(Listener listener, Hear hear);
    /// The listener of that place (empty when none).
    const Hear &listener(Listener listener) const { return m_listeners[static_cast<std::size_t>(listener)]; }
    /// Removes every listener but the model's own NoteList one (a window going away, a test's end).
    void clearListeners();

    /// The change being told, or none: an operation a listener runs while another is told is
    /// part of that one (its state changes at once; the listeners still to come hear of both
    /// in the one telling), so that a load applying remembered settings is one change.
    bool telling() const { return m_telling > 0; }
    /// Whether the change being told is change or has it as a part (a load whose remembered
    /// settings showed another track includes ShowTrack).
    bool includes(Change change) const { return (m_changes >> static_cast<unsigned>(change)) & 1U; }
    /// Whether the notes shown are stale after the change being told: another track, a
    /// transposition, or a load that showed another track than the loader had built.
    bool notesStale() const { return includes(Change::ShowTrack) || includes(Change::Transpose); }
    /// What the model's own NoteList listener does: builds the shown track's notes when
    /// they are stale, forgets them with the song.
    static void keepNoteList(Change change);

    SongModel();

private:
    void tell(Change change);

    std::array<Hear, kListenerCount> m_listeners;
    int m_telling = 0;
    unsigned m_changes = 0; ///< the change told and the ones run inside it, one bit each
};

/// The program's one shown song.
SongModel &shownSong();

} // namespace qorvina::song
