// The File menu's set-list commands and the roads by which files are opened:
//
// - a set list is the play list read from or saved to an M3U file; its name shows in the
//   window title, and the program asks (Save / Discard / Cancel) before it drops one whose
//   songs or settings changed since it was read or saved: at New, Close, Exit and when
//   another list or song replaces it;
// - File Open, dropped files, the command line and the recent files open either one set
//   list or songs, as before;
// - New and Close empty the play list and unload the song;
// - the File menu lists the last eight songs and set lists opened.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "OpenSetList.h"
#include "SongSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace qorvina::shell {

/// Recent files kept and shown.
inline constexpr int kRecentFileCount = 8;

/// True when the open set list differs from what was read or saved.
bool setListModified();
/// Before a modified set list is dropped: asks whether to save it. False when the user
/// cancels, or chose Save and saving failed; true to go on.
bool confirmDropSetList();

/// Opens files named by File Open, a drop, the command line or a recent file: the first
/// set list among them, or else the songs as the play list. Asks first before a modified
/// set list is dropped. Loads the first song and, when play is set, plays it. False when
/// nothing was changed (cancelled, or the set list refused with a message).
bool openFiles(const QStringList &names, bool play);
/// Opens a set list, telling the user what was missing or left out (a list cut to
/// kSetListCapacity songs opens untitled). False when the list was refused (a message
/// said why) and the play list was kept.
bool openSetList(const std::string &path);

/// Appends files to the play list (Add to Play List): songs as they are, the songs of a set
/// list with their settings; the play list stays what it was otherwise (an open set list
/// stays open, now modified). Loads the first file added when no song is loaded. Tells the
/// user what could not be added. The number of entries added.
int addToPlayList(const QStringList &names);
/// File > Add to Play List: chooses files as File Open does and appends them.
void fileAddToPlayList(QWidget *owner);

/// The File commands.
void fileNew();
/// Save: to the set list's file, or as Save As when none is open. False when not saved.
bool fileSave();
bool fileSaveAs();
void fileClose();

/// The save-file chooser of Save As: returns the chosen path, or "" when cancelled.
/// Replaceable (tests choose without a dialog). Returns the previous one.
using SaveChooser = std::function<QString(QWidget *owner, const QString &suggested)>;
SaveChooser setSaveChooser(SaveChooser chooser);

/// The recent files, newest first (from QORVINA.INI, [RecentFiles] File1..File8).
QStringList recentFiles();
/// Puts a file at the top of the recent files.
void addRecentFile(const QString &path);
/// Opens recent file n (0-7); a missing one is removed with a message.
void openRecentFile(int n);
/// Shows the recent files in the File menu.
void refreshRecentFilesMenu();

/// No set list open, the per-song memory's option read and its hooks installed, the recent
/// files shown (main window creation).
void startSetLists();
/// Forgets the set list (shutdown).
void resetSetList();

} // namespace qorvina::shell
