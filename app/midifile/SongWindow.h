// SongWindow: everything of the main window that loading a song touches. The Qt main
// window implements it; the command-line tablature and the tests implement it without
// any display (TextSongWindow). The song loader reaches what shows the song only through
// this interface, so that it depends on nothing above the player library.
#pragma once

#include "Notify.h"
#include "SongLyrics.h"
#include "TextTab.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::midifile {

class SongWindow {
public:
    virtual ~SongWindow() = default;

    /// The window's handle: the owner of the loader's message boxes and the window the
    /// player reports to.
    virtual ui::WindowId windowId() const = 0;
    virtual void setTitle(const std::string &title) = 0;
    /// Replaces every item of the transport toolbar's track list.
    virtual void setTrackList(const std::vector<std::string> &items) = 0;
    /// Selects item index of the track list.
    virtual void selectTrack(int index) = 0;
    /// Sets the horizontal scroll bar to the range 0..maximum and to position 0, redrawn.
    virtual void setScrollRange(int32_t maximum) = 0;
    /// Sets the window's playback position (ticks) without playing.
    virtual void setSongPosition(int32_t ticks) = 0;
    /// Shows (true) or takes back (false) the wait cursor.
    virtual void setBusyCursor(bool busy) = 0;
    /// Shows the song's tempo in the transport toolbar.
    virtual void updateTempoDisplay() = 0;
    /// Empties the note display and the beat counter and releases the highlighted holes
    /// of the Harp Layout dialog.
    virtual void clearPositionDisplays() = 0;
    /// Has the tablature strip repainted.
    virtual void repaintNoteStrip() = 0;
    /// Forgets the notes the window shows of the old song: its note list, the view's time
    /// window, where the note search stands and the selected note.
    virtual void forgetSongNotes() = 0;
    /// The lowest and highest MIDI keys of the harp the window shows the song for (hole 1
    /// blow and hole 10 blow): a melody track is chosen by how much of it the harp plays.
    struct KeyRange {
        int low;
        int high;
    };
    virtual KeyRange harpKeyRange() const = 0;
    /// The harp a text tab that names none is read for: the window's harp (its hole 1 blow
    /// key; a standard Richter harp unless the window says its tuning).
    virtual import::TabHarp tabHarp() const
    {
        import::TabHarp harp;
        harp.lowKey = harpKeyRange().low;
        return harp;
    }
    /// Builds the list of the notes the window shows from the track in this slot of the
    /// track store.
    virtual void showTrackNotes(int16_t slot) = 0;
    /// The loader stopped the player before the track store changes: what the player
    /// posted until then belongs to the old song.
    virtual void playbackStopped() {}
    /// The words of the song being loaded: empty while it loads (and for a song without
    /// words or one refused), then the loaded song's. A window without a words line ignores
    /// them.
    virtual void setLyrics(const SongLyrics & /*lyrics*/) {}
    /// After every attempt to load a song, successful or not: the song state (or its
    /// absence) is final.
    virtual void songLoaded() {}
};

} // namespace qorvina::midifile
