// The main window: a frame whose client area is the tablature view with a horizontal
// scroll bar under it, the menu of resource 2, the top toolbar and the transport toolbar.
// It routes every command by number through the command registry, and turns the player's
// WM_MIDIPLAYER notifications into the moving displays.
#pragma once

#include "SongModel.h"
#include "SongWindow.h"
#include "Toolbar.h"
#include "WindowRegistry.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

class QAction;
class Cwm_MainWnd;
namespace qorvina::harp {
class TabView;
}
namespace qorvina::ui {
class ScrollBar;
}
namespace qorvina::shell {
class Cwm_Bottomtoolbar2Dlg;
}

/// The generated half: the window's handle for posted messages, the menu and the docked
/// toolbars.
namespace qorvina::shell {
/// The program's main window, null before it exists and after it is gone.
extern Cwm_MainWnd *mainWindow;
}

class Cwm_MainBaseWnd : public QMainWindow
{
    Q_OBJECT
public:
    Cwm_MainBaseWnd();
    ~Cwm_MainBaseWnd() override;

    /// Builds the window: menu, toolbars (onCreate) and client area. False when it cannot.
    bool create();
    /// Shows the window where it was last closed (where that fits the screens present), or
    /// at a first start sized to the screen.
    void showStartup();

    /// The window's handle: where the player posts its notifications.
    HWND hwnd() const { return m_hWnd; }
    /// The menu item of a command, or null.
    QAction *commandAction(int id) const { return m_actions.value(id); }
    /// Sets the check mark of a menu item (making it checkable).
    void setCommandChecked(int id, bool checked);

    /// Starts a new generation of the player's notifications: any posted before it (for
    /// an earlier song, track or start of playback) and not yet handled is dropped when it
    /// arrives. Called once the player no longer posts for what went before.
    void forgetPlayerNotifications() { m_notificationGeneration.fetch_add(1, std::memory_order_acq_rel); }

    qorvina::ui::CSimToolbar *topBar() const { return m_pTopBar; }
    qorvina::ui::CSimToolbar *bottomBar() const { return m_pBottomBar; }

protected:
    /// Creates the toolbars and the client area.
    virtual bool onCreate() = 0;
    /// A WM_MIDIPLAYER notification, on the user-interface thread.
    virtual void onMidiPlayer(WPARAM code, LPARAM value) = 0;
    /// Runs a command of the menu or a toolbar.
    void routeCommand(int id);
    /// Docks a toolbar's commands onto the frame's routing.
    void connectToolbar(qorvina::ui::CSimToolbar *bar);

    bool event(QEvent *e) override;

    qorvina::ui::CSimToolbar *m_pTopBar = nullptr;
    qorvina::ui::CSimToolbar *m_pBottomBar = nullptr;

private:
    static void receive(void *context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void updateCommand(int id);

    HWND m_hWnd = 0;
    QHash<int, QAction *> m_actions;
    /// Stamped on each notification by the posting thread, compared on the UI thread.
    std::atomic<uint32_t> m_notificationGeneration{0};
};

/// The program's half: view, scroll bar, click, dropped files, File Open, the about box and
/// the player's notifications.
class Cwm_MainWnd : public Cwm_MainBaseWnd, public qorvina::midifile::SongWindow
{
    Q_OBJECT
public:
    Cwm_MainWnd();
    ~Cwm_MainWnd() override;

    qorvina::harp::TabView *view() const { return m_view; }
    qorvina::ui::ScrollBar *scrollBar() const { return m_scrollBar; }
    qorvina::shell::Cwm_Bottomtoolbar2Dlg *transportBar() const;

    // What loading a song changes in the window.
    qorvina::ui::WindowId windowId() const override { return hwnd(); }
    void setTitle(const std::string &title) override;
    void setTrackList(const std::vector<std::string> &items) override;
    void selectTrack(int index) override;
    /// The frame's scroll bar in beats: 0 .. maximum, at 0.
    void setScrollRange(int32_t maximum) override;
    void setSongPosition(int32_t ticks) override;
    void setBusyCursor(bool busy) override;
    void updateTempoDisplay() override;
    void clearPositionDisplays() override;
    void repaintNoteStrip() override;
    void forgetSongNotes() override;
    void showTrackNotes(int16_t slot) override;
    KeyRange harpKeyRange() const override;
    qorvina::import::TabHarp tabHarp() const override;
    void playbackStopped() override { forgetPlayerNotifications(); }
    void songLoaded() override;

    /// Moves playback (running or not) to ticks, as a scroll does: the scroll bar, the
    /// displays and the view follow.
    void seekTo(int32_t ticks);
    /// A drag across the ruler from x0 to x1: sets the loop, snapped to beats (fine:
    /// sixteenths); beeps when its end does not come after its start.
    void onRulerDragged(int x0, int x1, bool fine);
    void setLyrics(const qorvina::midifile::SongLyrics &lyrics) override;

    /// A scroll code of the frame's scroll bar with the thumb position it concerns.
    void onHScroll(int code, int pos);
    /// A left button press in the view.
    void onLeftButtonDown(QPoint point);
    /// Files dropped onto the window, full paths in the order given.
    void onDropFiles(const QStringList &paths);
    /// The File Open command.
    void fileOpen();
    /// Shows the title of the song (as loading it set it) and the set list's name.
    void refreshTitle();
    /// Unloads the song: the window as at a first start with no song (the shown song's
    /// Close, or New for File > New).
    void unloadSong(qorvina::song::Change change = qorvina::song::Change::Close);

    /// The file chooser of File Open: returns the chosen full paths, or none when
    /// cancelled. Replaceable (tests choose without a dialog). Returns the previous one.
    using FileChooser = std::function<QStringList(QWidget *owner)>;
    static FileChooser setFileChooser(FileChooser chooser);
    /// Chooses songs as File Open does (with the chooser in use), for other commands.
    static QStringList chooseSongFiles(QWidget *owner);
    /// The file name filter of File Open.
    static QString fileOpenFilter();

protected:
    bool onCreate() override;
    void onMidiPlayer(WPARAM code, LPARAM value) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    /// Asks before a modified set list is dropped; a termination signal does not ask.
    void closeEvent(QCloseEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    /// The top toolbar (TOPTOOLBAR) is created here, before the transport toolbar, once
    /// it exists; until then the frame has none.
    qorvina::ui::CSimToolbar *createTopToolbar();
    /// The view takes the keyboard: at the start, on a click, and after a choice in a
    /// drop-down list of a toolbar, so that Up and Down do not go on stepping that list.
    void keepKeyboardOnTheView();
    void onPosition(int32_t position);
    void onNote(int32_t eventIndex);
    void onEnd();
    void onTempo(int32_t tempo);

    qorvina::harp::TabView *m_view = nullptr;
    qorvina::ui::ScrollBar *m_scrollBar = nullptr;
    /// The title loading the song set ("Qorvina 0.6beta - name"), before the set list's.
    std::string m_songTitle;
};
