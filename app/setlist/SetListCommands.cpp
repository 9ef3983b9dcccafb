/*
 * Keeps the play list tied to the M3U file it came from and runs the File commands that open,
 * extend, save and drop it. The state shared by all of this is the open set list's path and the
 * entries as last read or saved; the play list is compared with those entries to tell whether
 * there are changes to ask about. An operation that replaces the list first asks about changes,
 * then stops the song, then clears or refills the entries, so a cancel leaves the list alone.
 * Files that open or save well also go to the top of the recent files, which are written to the
 * settings and then shown in the menu.
 */
#include "SetListCommands.h"

#include "StoredSettings.h"
#include "AppResources.h"
#include "Frame.h"
#include "PerSongSettings.h"
#include "PlayList.h"
#include "SetListFile.h"
#include "SongState.h"

#include "zentrax.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace qorvina::shell {
namespace {

namespace cmd = res::cmd;

// [RecentFiles] File1 ... File8: the recent files, newest first (empty keys past the last).
constexpr settings::ListSetting kRecentFiles{"RecentFiles", "File", kRecentFileCount};
constexpr const char *kCaption = "Set List";

ui::WindowId ownerHandle() { return frame() ? frame()->hwnd() : 0; }

void tell(const QString &text, const char *caption = kCaption)
{
    ui::messageBox(text.toStdString(), caption, ui::MessageIcon::Exclamation, ownerHandle());
}

// File names are QString on the Qt side and std::string in the file system's encoding on the play
// list side. This function and localPath cross between the two, so a name goes through decodeName
// or encodeName at each crossing.
QString displayName(const std::string &path) { return QFileInfo(QFile::decodeName(path.c_str())).fileName(); }

std::string localPath(const QString &name) { return QFile::encodeName(name).toStdString(); }

/// The play list as a set list: each entry with the settings it carries now.
std::vector<SetListEntry> currentEntries()
{
    // Must come before the loop, which reads the settings back entry by entry.
    noteLoadedSongSettings();
    std::vector<SetListEntry> entries;
    for (int16_t i = 0; i < PlayListCount(); ++i)
        entries.push_back({PlayListGet(i), PlayListSettings(i), PlayListMissing(i)});
    return entries;
}

// Order counts, so Move Up alone makes a list modified. The missing mark is not compared: a song
// file that vanishes or comes back does not by itself cause a question about saving.
bool sameList(const std::vector<SetListEntry> &a, const std::vector<SetListEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || a[i].settings != b[i].settings)
            return false;
    return true;
}

// Drops only the file's name and the saved entries; the songs in the play list are untouched. The
// title is refreshed afterwards because it shows the set list's name.
void forgetSetList()
{
    theSetList() = OpenSetList{};
    if (Frame *f = frame())
        f->refreshTitle();
}

void stopIfPlaying()
{
    // A Play waiting for the synthesizer's sound too: it would start the song kept after New.
    if (Frame *f = frame(); f && (MIDIISPLAYING() || f->waitingToPlay()))
        f->stop();
}

QString chooseSaveWithDialog(QWidget *owner, const QString &suggested)
{
    QFileDialog dialog(owner, QStringLiteral("Save Set List As"), suggested);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Set Lists (*.m3u *.m3u8)"));
    dialog.setDefaultSuffix(QStringLiteral("m3u"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Returned by reference so that setSaveChooser can replace the function held here; until then it
// is the dialog.
SaveChooser &saveChooser()
{
    static SaveChooser chooser = chooseSaveWithDialog;
    return chooser;
}

bool writeTo(const std::string &path)
{
    if (PlayListCount() == 0) {
        tell(QStringLiteral("The play list is empty: there is no set list to save."));
        return false;
    }
    // One snapshot is both written and kept as the saved state, so the list compares as unmodified
    // right after a save. Had the write failed, the old saved state would stay and the changes
    // would still count.
    const std::vector<SetListEntry> entries = currentEntries();
    std::string why;
    if (!writeSetListFile(path, entries, &why)) {
        // Why, as the system says it (no such folder, no permission, a full disk).
        tell(QStringLiteral("Cannot write %1: %2.\nThe set list was not saved; the file is as it was.")
                 .arg(QFile::decodeName(path.c_str()), QString::fromStdString(why.empty() ? "unknown error" : why)));
        return false;
    }
    theSetList() = OpenSetList{path, entries};
    if (Frame *f = frame())
        f->refreshTitle();
    addRecentFile(QFile::decodeName(path.c_str()));
    return true;
}

void writeRecentFiles(const QStringList &files)
{
    // With no settings kept, neither the stored list nor the menu is touched; recentFiles gives an
    // empty list in the same case.
    if (!settingsKept())
        return;
    std::vector<std::string> paths;
    for (const QString &f : files)
        paths.push_back(localPath(f));
    storeSetting(kRecentFiles, paths);
    refreshRecentFilesMenu();
}

/// The menu text of recent file n: its mnemonic digit and its path, the home folder as ~.
QString recentText(int n, const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::homePath();
    // The slash is part of the match, so with home /home/ann the path /home/anna/x.mid stays whole
    // while /home/ann/x.mid becomes ~/x.mid.
    if (!home.isEmpty() && home != QLatin1String("/") && shown.startsWith(home + '/'))
        shown = '~' + shown.mid(home.size());
    // A longer path keeps its first 20 and last 46 characters around the dots, 69 in all, so the
    // file name at the end normally stays readable.
    if (shown.size() > 70)
        shown = shown.left(20) + QStringLiteral("...") + shown.right(46);
    // In menu text a single & marks a mnemonic, so those of the path are doubled. This follows the
    // shortening, which could otherwise cut a pair in half, and precedes adding the real mnemonic
    // below.
    shown.replace('&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(n + 1).arg(shown);
}

/// Why the list read from path is refused, "" when it is not.
QString refusal(const ParsedSetList &list, const std::string &path)
{
    const QString name = displayName(path);
    switch (list.error) {
    case SetListError::None:
        break;
    case SetListError::NotAPlaylist:
        return QStringLiteral("%1 is not a playlist: line %2 holds no file name.").arg(name).arg(list.badLine);
    case SetListError::Empty:
        return QStringLiteral("%1 holds no songs.").arg(name);
    case SetListError::NotAFile:
        return QStringLiteral("%1 is not a file: a set list is read from files only.")
            .arg(QFile::decodeName(path.c_str()));
    case SetListError::TooLarge:
        return QStringLiteral("%1 is too large for a set list (more than %2 MB).").arg(name).arg(kLargestSetList >> 20);
    }
    return {};
}

} // namespace

// ---- The set list

bool setListModified() { return setListIsOpen() && !sameList(currentEntries(), theSetList().saved); }

// The Save answer goes through fileSave, which may open the chooser for an untitled list.
// Cancelling there, or a failed write, returns false as well, so the caller keeps the list.
bool confirmDropSetList()
{
    if (!setListModified())
        return true;
    const QString text =
        QStringLiteral("The set list %1 has changed since it was saved.\nSave the changes?").arg(setListTitle());
    switch (ui::askSaveChanges(text.toStdString(), "Qorvina", ownerHandle())) {
    case ui::SaveAnswer::Save:
        return fileSave();
    case ui::SaveAnswer::Discard:
        return true;
    case ui::SaveAnswer::Cancel:
        break;
    }
    return false;
}

// Everything that can refuse the file is checked before the play list is cleared; after that point
// the function returns true.
bool openSetList(const std::string &path)
{
    const QString name = displayName(path);
    const std::optional<ParsedSetList> list = readSetListFile(path, kSetListCapacity);
    if (!list) {
        tell(QStringLiteral("Cannot read %1.\nThe play list was kept.").arg(QFile::decodeName(path.c_str())));
        return false;
    }
    if (const QString why = refusal(*list, path); !why.isEmpty()) {
        tell(why + QStringLiteral("\nThe play list was kept."));
        return false;
    }
    QStringList missing;
    // Index of the first entry whose file exists, -1 while there is none. With entries 0 and 1
    // missing and 2 present it ends as 2, and that song is loaded rather than entry 0.
    int16_t first = -1;
    for (std::size_t i = 0; i < list->entries.size(); ++i) {
        if (list->entries[i].missing)
            missing << displayName(list->entries[i].path);
        else if (first < 0)
            first = static_cast<int16_t>(i);
    }
    if (first < 0) {
        tell(QStringLiteral("None of the songs of %1 was found.\nThe play list was kept.").arg(name));
        return false;
    }

    stopIfPlaying();
    PlayListClear(); // the song shown is left: its settings are kept first
    for (const SetListEntry &e : list->entries)
        PlayListAdd(e.path, e.settings, e.missing);
    // The full path lets a later Save reach the same file even if the working directory changes.
    // Only the text is tidied, so /a/b/../c.m3u becomes /a/c.m3u without following links.
    const std::string full = std::filesystem::absolute(path).lexically_normal().string();
    // A list cut on opening is open untitled: a Save under its name would drop the rest.
    theSetList() = list->droppedEntries == 0 ? OpenSetList{full, list->entries} : OpenSetList{{}, list->entries, true};
    if (Frame *f = frame()) {
        f->refreshTitle();
        PlayListGoTo(f->songWindow(), first);
    }

    // The list is already open here, so this only informs. At most ten names are shown: 13 missing
    // songs give ten names and "... and 3 more".
    if (!missing.isEmpty()) {
        constexpr int kNamed = 10;
        QString names = QStringList(missing.mid(0, kNamed)).join('\n');
        if (missing.size() > kNamed)
            names += QStringLiteral("\n... and %1 more").arg(missing.size() - kNamed);
        tell(QStringLiteral("These songs of %1 were not found; they stay in the list, marked missing:\n%2")
                 .arg(name, names));
    }
    if (list->droppedEntries > 0)
        tell(QStringLiteral("%1 names %2 songs; the play list holds %3, so the first %3 were kept.\n"
                            "They are open as a new set list: %1 itself is as it was.")
                 .arg(name)
                 .arg(list->droppedEntries + kSetListCapacity)
                 .arg(kSetListCapacity));
    addRecentFile(QFile::decodeName(full.c_str()));
    return true;
}

bool openFiles(const QStringList &names, bool play)
{
    QString setListName;
    // The first set list name decides; songs named beside it, and further set lists, are not
    // opened.
    for (const QString &n : names)
        if (!n.isEmpty() && isSetListName(localPath(n))) {
            setListName = n;
            break;
        }
    // Asked before anything is stopped or replaced, so a cancel leaves a running song running.
    if (!confirmDropSetList())
        return false;
    if (play && MIDIISPLAYING() && frame())
        MIDISTOPPLAY(static_cast<int16_t>(frame()->hwnd())); // the position is not kept
    if (!setListName.isEmpty()) {
        if (!openSetList(localPath(setListName)))
            return false;
    } else {
        // A Play waiting for the synthesizer's sound goes with the song it was for, so that
        // a song opened without playing does not start once the sound is loaded. (A set list
        // takes it back once it is read, as it stops a running song.)
        if (Frame *f = frame())
            f->cancelWaitingPlay();
        // Plain songs replace the list, so the set list's name must go too; otherwise a later Save
        // would write these songs into its file.
        if (setListIsOpen())
            forgetSetList();
        playListReplace(names);
        playListGoTo(0);
        // Only the first song is remembered, and only when a song with tracks is loaded.
        if (loadedTrackCount() > 0 && PlayListCount() > 0)
            addRecentFile(QFile::decodeName(PlayListGet(0).c_str()));
    }
    if (play)
        if (Frame *f = frame())
            f->play();
    return true;
}

// ---- Adding to the play list

namespace {

/// Appends the songs of a set list with their settings; the number appended, 0 (with a
/// message) when the list is refused or none of its songs fits.
int appendSetList(const std::string &path)
{
    // The free places are the reader's limit, so songs beyond them come back as a count in
    // droppedEntries. The limit is clamped at 0 and never negative.
    const int room = kSetListCapacity - PlayListCount();
    const std::optional<ParsedSetList> list = readSetListFile(path, std::max(room, 0));
    const QString why = !list ? QStringLiteral("Cannot read %1.").arg(QFile::decodeName(path.c_str()))
                              : refusal(*list, path);
    if (!why.isEmpty()) {
        tell(why + QStringLiteral("\nIts songs were not added."));
        return 0;
    }
    int added = 0;
    for (const SetListEntry &e : list->entries)
        if (PlayListAdd(e.path, e.settings, e.missing) > 0)
            ++added;
    if (list->droppedEntries > 0)
        tell(QStringLiteral("The play list is full: %1 songs of %2 were not added.")
                 .arg(list->droppedEntries)
                 .arg(displayName(path)));
    return added;
}

} // namespace

int addToPlayList(const QStringList &names)
{
    // Taken before anything is appended, so it is the index the first new entry gets: with 4
    // entries present, that is 4.
    const int16_t first = PlayListCount();
    int added = 0, notAdded = 0;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const std::string path = localPath(QFileInfo(name).absoluteFilePath());
        if (isSetListName(path))
            added += appendSetList(path);
        else if (PlayListAdd(path, std::nullopt, false) > 0)
            ++added;
        else
            ++notAdded;
    }
    if (notAdded > 0)
        tell(QStringLiteral("The play list is full: %1 of the songs chosen were not added.").arg(notAdded));
    if (added > 0) {
        addRecentFile(names.front());
        // A song already loaded is left in place; only with none loaded does the first new entry
        // become the current one.
        if (loadedTrackCount() == 0 && frame())
            PlayListGoTo(frame()->songWindow(), first);
    }
    return added;
}

void fileAddToPlayList(QWidget *owner)
{
    const QStringList names = frame() ? frame()->chooseSongFiles(owner) : QStringList();
    if (!names.isEmpty())
        addToPlayList(names);
}

// ---- File commands

/// Drops the play list (and the set list) after asking about unsaved changes; false when
/// the user cancelled.
static bool dropPlayList()
{
    // The question comes first because the steps below cannot be undone. The loaded song's
    // settings are kept while the play list still has its entries.
    if (!confirmDropSetList())
        return false;
    stopIfPlaying();
    keepLoadedSongSettings();
    PlayListClear();
    forgetSetList();
    return true;
}

namespace {

// The song is unloaded only after the list was really dropped; a cancelled question leaves both.
void closeSong(song::Change change)
{
    if (dropPlayList() && frame())
        frame()->unloadSong(change);
}

} // namespace

void fileNew()
{
    // A new list shows no song: the one shown belonged to the list that was dropped.
    closeSong(song::Change::New);
}

bool fileSave()
{
    // The path is also empty for a list that was cut on opening, so its Save asks for a new name
    // and the longer original file is not overwritten.
    if (theSetList().path.empty())
        return fileSaveAs();
    return writeTo(theSetList().path);
}

bool fileSaveAs()
{
    QString suggested;
    if (!theSetList().path.empty())
        suggested = QFile::decodeName(theSetList().path.c_str());
    else if (PlayListCount() > 0)
        suggested = QFileInfo(QFile::decodeName(PlayListGet(0).c_str())).absolutePath() + QStringLiteral("/Set List.m3u");
    // Checked here as well as in writeTo, so the user is not asked for a name when there is
    // nothing to save.
    if (PlayListCount() == 0) {
        tell(QStringLiteral("The play list is empty: there is no set list to save."));
        return false;
    }
    QString chosen = saveChooser()(frame() ? frame()->widget() : nullptr, suggested);
    if (chosen.isEmpty())
        return false; // cancelled: nothing changes
    // The dialog's default suffix does not cover a replaced chooser, so the name is checked again:
    // "gig" becomes "gig.m3u".
    if (!isSetListName(localPath(chosen)))
        chosen += QStringLiteral(".m3u");
    return writeTo(localPath(QFileInfo(chosen).absoluteFilePath()));
}

void fileClose() { closeSong(song::Change::Close); }

SaveChooser setSaveChooser(SaveChooser chooser)
{
    // The previous chooser is handed back so that the caller can restore it. An empty function
    // puts the dialog back, so the stored chooser can be called without a check.
    SaveChooser old = std::move(saveChooser());
    saveChooser() = chooser ? std::move(chooser) : chooseSaveWithDialog;
    return old;
}

// ---- Recent files

QStringList recentFiles()
{
    QStringList files;
    if (!settingsKept())
        return files;
    for (const std::string &kept : settings::programSettings().get(kRecentFiles)) {
        const QString path = QFile::decodeName(kept.c_str());
        if (!files.contains(path))
            files << path;
    }
    return files;
}

// An existing entry moves up instead of appearing twice: A, B, C with C added gives C, A, B. A
// ninth file pushes out the oldest. The path is made absolute first so that the comparison finds
// it.
void addRecentFile(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    files.removeAll(full);
    files.prepend(full);
    writeRecentFiles(files.mid(0, kRecentFileCount));
}

void openRecentFile(int n)
{
    QStringList files = recentFiles();
    if (n < 0 || n >= files.size())
        return;
    // A copy, since the entry is removed from the list before the message names it.
    const QString path = files[n];
    if (!QFileInfo(path).isFile()) {
        files.removeAt(n);
        writeRecentFiles(files);
        tell(QStringLiteral("%1 no longer exists.\nIt was removed from the recent files.").arg(path), "Open");
        return;
    }
    openFiles({path}, false);
}

void refreshRecentFilesMenu()
{
    if (!frame())
        return;
    const QStringList files = recentFiles();
    QAction *first = frame()->commandAction(cmd::FileRecent1);
    // The menu's actions have consecutive command numbers starting at FileRecent1. Slots past the
    // end of the list are hidden, not removed, so they can show again later.
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction *a = frame()->commandAction(cmd::FileRecent1 + i);
        if (!a)
            continue;
        a->setVisible(i < files.size());
        if (i < files.size())
            a->setText(recentText(i, files[i]));
    }
    // The separator after the recent files goes with them.
    if (first && !first->associatedObjects().isEmpty()) {
        if (auto *menu = qobject_cast<QMenu *>(first->associatedObjects().front())) {
            const QList<QAction *> items = menu->actions();
            // The separator is found by position, as the item right after the last recent file's
            // action. If that action is not in the menu, or no separator follows it, nothing is
            // hidden.
            const qsizetype at = items.indexOf(frame()->commandAction(cmd::FileRecent1 + kRecentFileCount - 1));
            if (at >= 0 && at + 1 < items.size() && items[at + 1]->isSeparator())
                items[at + 1]->setVisible(!files.isEmpty());
        }
    }
}

// ---- Start and end

void startSetLists()
{
    resetSetList();
    installSongSettings();
    refreshRecentFilesMenu();
}

// Unlike forgetSetList this leaves the window title alone, so it needs no frame.
void resetSetList() { theSetList() = OpenSetList{}; }

} // namespace qorvina::shell
