// What the features below the window (practice, listening, set lists, the view options) ask
// of the main window, without knowing its class: the window, its commands' menu items, the
// transport and the displays. The window layer makes the one Frame and sets it while the
// main window exists; features ask frame() and do nothing of the window's while it is null.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "SongModel.h"
#include "WindowRegistry.h"

#include <QStringList>

#include <cstdint>

class QAction;
class QWidget;
namespace qorvina::harp {
class TabView;
}
namespace qorvina::midifile {
class SongWindow;
}

namespace qorvina::shell {

class Frame
{
public:
    virtual ~Frame() = default;

    // ---- The window ----
    /// The window's handle: where the player posts, the owner of message boxes.
    virtual HWND hwnd() const = 0;
    /// The owner of dialogs.
    virtual QWidget *widget() const = 0;
    /// What a song load shows in (the main window as the loader sees it).
    virtual midifile::SongWindow &songWindow() = 0;
    virtual harp::TabView *view() const = 0;
    /// The menu item of a command, or null; and its check mark.
    virtual QAction *commandAction(int id) const = 0;
    virtual void setCommandChecked(int id, bool checked) = 0;
    /// The song's title with the set list's name after it.
    virtual void refreshTitle() = 0;
    /// Unloads the song: the window as at a first start (the shown song's Close or New).
    virtual void unloadSong(song::Change change) = 0;
    /// Moves playback (running or not) to ticks, as a scroll does.
    virtual void seekTo(int32_t ticks) = 0;
    /// Drops the player's notifications posted before now.
    virtual void forgetPlayerNotifications() = 0;
    /// Chooses songs as File Open does (with the chooser in use); none when cancelled.
    virtual QStringList chooseSongFiles(QWidget *owner) const = 0;

    // ---- The transport (the toolbar's and the menu's playback commands) ----
    virtual int play() = 0;
    virtual int stop() = 0;
    virtual int rewind() = 0;
    virtual int nextSong() = 0;
    virtual bool waitingToPlay() const = 0;
    virtual void cancelWaitingPlay() = 0;
    /// Plays with mode (PLAY_ALL, PLAY_SOLO, PLAY_MUTE) from now on, and shows it.
    virtual void setPlayMode(int16_t mode) = 0;

    // ---- The displays and view options ----
    /// Empties the beat counter and note display and releases the Harp Layout's holes.
    virtual void clearPositionDisplays() = 0;
    /// The tempo in force in the tempo text and on the tempo bar.
    virtual void refreshTempoDisplays() = 0;
    /// Options > Show Notes, as the menu item toggles it.
    virtual void toggleShowNotes() = 0;
};

/// Sets the check mark of a command in the menu (nothing while there is no window).
void setCommandChecked(int id, bool checked);

/// The frame while the main window exists, else null.
Frame *frame();
void setFrame(Frame *frame);

} // namespace qorvina::shell
