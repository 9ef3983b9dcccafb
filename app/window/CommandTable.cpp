/*
 * Ties command numbers to the functions that run them and joins the dialogs to the main window's
 * displays. A command reaches its row's function through the command registry, with a window that
 * can own what the function opens. installCommands() registers the rows, sets the starting check
 * marks, hands the dialogs their callbacks and then puts the keys on the menu items, so the main
 * window and its menu must exist by then. The menu keys live in a second table, which feeds both
 * the menu items and the Keyboard Shortcuts text, so a key is changed in one place.
 */
#include "CommandTable.h"
#include "SongModel.h"

#include "Bottomtoolbar2Dlg.h"
#include "ImportCommands.h"
#include "MainWnd.h"
#include "PerSongSettings.h"
#include "PlayListDlg.h"
#include "SheetCommands.h"
#include "ListenMode.h"
#include "WaitMode.h"
#include "ListenSetupDlg.h"
#include "ListeningSession.h"
#include "Practice.h"
#include "SetListCommands.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "ViewOptions.h"

#include "FindHarpDlg.h"
#include "HarpLayoutDlg.h"
#include "MelodyTrack.h"
#include "PlayerProfileDlg.h"
#include "PlayerSettings.h"
#include "ShownTrackKey.h"
#include "SongListeners.h"
#include "SongLoader.h"
#include "TabLayout.h"
#include "MidiSetupDlg.h"
#include "SoundSetupDlg.h"
#include "StatisticsDlg.h"
#include "TDialogDlg.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <utility>

namespace qorvina::shell {
namespace {

namespace cmd = res::cmd;

// A modeless dialog is owned by the top-level window the command came from, so that it
// never goes with another dialog.
QWidget *ownerOf(QWidget *window) { return window ? window->window() : nullptr; }

void fileOpen(QWidget *)
{
    if (mainWindow)
        mainWindow->fileOpen();
}

// Exit closes the window it is handed instead of ending the application directly, so that window's
// own close handling runs first and can still refuse.
void exitProgram(QWidget *window)
{
    if (window)
        window->close();
}

void about(QWidget *window)
{
    // The box gets the main window's handle only when the command came from there or from no
    // window at all; for another window the owner stays 0.
    ui::WindowId owner = 0;
    if (mainWindow && (!window || window == mainWindow))
        owner = mainWindow->hwnd();
    ui::messageBox(std::string(midifile::kApplicationTitle) + "\n\n" + midifile::kApplicationDescription, "About Qorvina",
                   ui::MessageIcon::Information, owner);
}

// The Player Profile dialog over the profile in use; OK keeps and saves the result. A file
// that cannot be written is said, and the profile stays in use for this run.
bool editProfile(QWidget *window)
{
    // The dialog works on a copy, so Cancel returns before anything is saved and the profile in
    // use is untouched.
    harp::PlayerProfile profile = playerProfile();
    if (!harp::editPlayerProfile(window, profile))
        return false;
    if (!savePlayerProfile(profile))
        ui::messageBox("Cannot write the settings file: the profile is used until the program ends.",
                       "Player Profile", ui::MessageIcon::Exclamation, ui::mainWindowId());
    // True means that OK was pressed, even when the write failed, because the new profile is in
    // use either way.
    return true;
}

// Declared ahead because a row of the table calls it, while its body needs functions that come
// after the table.
void showKeyboardShortcuts();

// The table is constexpr and holds plain function pointers, so a lambda here can capture nothing.
// That is why a numbered group has one row per item with its index written out: cmd::FileRecent1 +
// 3 opens recent file 3, counted from 0. The two tab notation groups share one function, and each
// passes -1 for the half it does not choose.
constexpr CommandEntry table[] = {
    {cmd::FileOpen, fileOpen},
    {cmd::Exit, exitProgram},
    {cmd::HarpLayout, [](QWidget *w) { harp::showHarpLayout(ownerOf(w)); }},
    {cmd::Statistics, [](QWidget *w) { harp::showStatistics(ownerOf(w)); }},
    {cmd::Play, [](QWidget *) { Play(); }},
    {cmd::Stop, [](QWidget *) { Stop(); }},
    {cmd::Rewind, [](QWidget *) { Rewind(); }},
    {cmd::PrevSong, [](QWidget *) { PreviousSong(); }},
    {cmd::NextSong, [](QWidget *) { NextSong(); }},
    {cmd::PlayList, [](QWidget *w) { showPlayList(w); }},
    {cmd::ResetMidi, [](QWidget *) { ResetMidi(); }},
    {cmd::Transpose, [](QWidget *w) { midiout::openTranspose(w); }},
    {cmd::ShowNotes, [](QWidget *) { toggleShowNotes(); }},
    {cmd::TabNotationFirst, [](QWidget *) { chooseTabNotation(0, -1); }},
    {cmd::TabNotationFirst + 1, [](QWidget *) { chooseTabNotation(1, -1); }},
    {cmd::TabNotationFirst + 2, [](QWidget *) { chooseTabNotation(2, -1); }},
    {cmd::TabNotationFirst + 3, [](QWidget *) { chooseTabNotation(3, -1); }},
    {cmd::TabNotationFirst + 4, [](QWidget *) { chooseTabNotation(4, -1); }},
    {cmd::OverMarksFirst, [](QWidget *) { chooseTabNotation(-1, 0); }},
    {cmd::OverMarksFirst + 1, [](QWidget *) { chooseTabNotation(-1, 1); }},
    {cmd::OverMarksFirst + 2, [](QWidget *) { chooseTabNotation(-1, 2); }},
    {cmd::ShowLyrics, [](QWidget *) { toggleShowLyrics(); }},
    {cmd::Loop, [](QWidget *) { toggleLoop(); }},
    {cmd::MidiSetup, [](QWidget *w) { midiout::openMidiSetup(w); }},
    {cmd::SoundSetup, [](QWidget *w) { midiout::openSoundSetup(w); }},
    {cmd::About, about},
    {cmd::ExportTab, exportTab},
    {cmd::SaveAsMidi, saveAsMidi},
    {cmd::TabReading,
     [](QWidget *w) {
         // The dialog opens on the reading now in force; Cancel gives no value, and the reading
         // then stays as it was.
         if (const auto notation = askTabReading(w, midifile::songImportOptions.notation))
             setTabReading(*notation);
     }},
    {cmd::Print, printTab},
    {cmd::ZoomIn, [](QWidget *) { stepZoom(+1); }},
    {cmd::ZoomOut, [](QWidget *) { stepZoom(-1); }},
    {cmd::ActualSize, [](QWidget *) { setZoom(harp::kZoomNormal); }},
    {cmd::ShowMelody, [](QWidget *) { toggleShowMelody(); }},
    {cmd::SetLoopStart, [](QWidget *) { practice::setLoopStartHere(false); }},
    {cmd::SetLoopEnd, [](QWidget *) { practice::setLoopEndHere(false); }},
    {cmd::ClearLoop, [](QWidget *) { practice::clearLoop(); }},
    {cmd::SpeedDown, [](QWidget *) { practice::stepSpeed(-5); }},
    {cmd::SpeedUp, [](QWidget *) { practice::stepSpeed(5); }},
    {cmd::SpeedUpEachPass, [](QWidget *w) { practice::openSpeedTrainer(w); }},
    {cmd::CountInOff, [](QWidget *) { practice::chooseCountIn(0); }},
    {cmd::CountInOneBar, [](QWidget *) { practice::chooseCountIn(1); }},
    {cmd::CountInTwoBars, [](QWidget *) { practice::chooseCountIn(2); }},
    {cmd::Metronome, [](QWidget *) { practice::chooseMetronome(); }},
    {cmd::Listen, [](QWidget *) { listening::toggle(); }},
    {cmd::WaitForMe, [](QWidget *) { waiting::toggle(); }},
    {cmd::FollowMe, [](QWidget *) { waiting::toggleFollow(); }},
    {cmd::ListenSetup,
     [](QWidget *w) {
         // The session hears of new settings only after OK; any other result leaves it alone.
         if (listen::openListenSetup(w) == ui::IDOK) {
             listeningSession().settingsChanged();
         }
     }},
    {cmd::BarBack, [](QWidget *) { practice::seekBy(-1, true); }},
    {cmd::BarForward, [](QWidget *) { practice::seekBy(1, true); }},
    {cmd::BeatBack, [](QWidget *) { practice::seekBy(-1, false); }},
    {cmd::BeatForward, [](QWidget *) { practice::seekBy(1, false); }},
    {cmd::KeyboardShortcuts, [](QWidget *) { showKeyboardShortcuts(); }},
    {cmd::FindHarp, [](QWidget *w) { harp::showFindHarp(w); }},
    {cmd::PlayerProfile, [](QWidget *w) { editProfile(w); }},
    {cmd::FileNew, [](QWidget *) { fileNew(); }},
    {cmd::FileAddToPlayList, [](QWidget *w) { fileAddToPlayList(w); }},
    {cmd::FileSave, [](QWidget *) { fileSave(); }},
    {cmd::FileSaveAs, [](QWidget *) { fileSaveAs(); }},
    {cmd::FileClose, [](QWidget *) { fileClose(); }},
    {cmd::FileRecent1, [](QWidget *) { openRecentFile(0); }},
    {cmd::FileRecent1 + 1, [](QWidget *) { openRecentFile(1); }},
    {cmd::FileRecent1 + 2, [](QWidget *) { openRecentFile(2); }},
    {cmd::FileRecent1 + 3, [](QWidget *) { openRecentFile(3); }},
    {cmd::FileRecent1 + 4, [](QWidget *) { openRecentFile(4); }},
    {cmd::FileRecent1 + 5, [](QWidget *) { openRecentFile(5); }},
    {cmd::FileRecent1 + 6, [](QWidget *) { openRecentFile(6); }},
    {cmd::FileRecent1 + 7, [](QWidget *) { openRecentFile(7); }},
    {cmd::RememberSongSettings, [](QWidget *) { setRememberSongSettings(!rememberSongSettings()); }},
};

// The keys of a command: the key every desktop knows it by first, then the platform's own
// for the same command (Ctrl+F4 closes as well on some desktops).
QList<QKeySequence> keysWith(QKeySequence first, QKeySequence::StandardKey standard)
{
    // The given key stays first whatever the platform lists, and empty or repeated sequences are
    // left out. With Ctrl+W given and a platform that binds Close to Ctrl+F4 and Ctrl+W, the
    // result is Ctrl+W, Ctrl+F4.
    QList<QKeySequence> keys{first};
    for (const QKeySequence &k : QKeySequence::keyBindings(standard))
        if (!k.isEmpty() && !keys.contains(k))
            keys << k;
    return keys;
}

// The keys of the menu items that take their own (everywhere in the window, unlike the
// window keys of practice::shortcuts()); the program's first commands have none.
const std::vector<MenuShortcut> &menuKeys()
{
    // Built on the first call and not at program start, because keyBindings() asks the platform,
    // which Qt knows only once the application object exists. Later calls return the same vector,
    // so references to it stay good for the whole run.
    static const std::vector<MenuShortcut> keys = {
        {cmd::FileNew, keysWith(QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence::New), "New set list"},
        {cmd::FileSave, keysWith(QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence::Save), "Save the set list"},
        {cmd::FileSaveAs, keysWith(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence::SaveAs), "Save the set list under another name"},
        {cmd::FileClose, keysWith(QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence::Close), "Close the set list"},
        {cmd::ExportTab, {QKeySequence(Qt::CTRL | Qt::Key_E)}, "Export the tab"},
        {cmd::Print, keysWith(QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence::Print), "Print the tab"},
        {cmd::Exit, keysWith(QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit), "Exit"},
        // Ctrl+= is Ctrl++ without Shift, on keyboards that have + above =.
        {cmd::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         "Zoom in (also Ctrl with the wheel)"},
        {cmd::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, "Zoom out"},
        {cmd::ActualSize, {QKeySequence(Qt::CTRL | Qt::Key_0)}, "Actual size"},
        {cmd::FindHarp, {QKeySequence(Qt::CTRL | Qt::Key_H)}, "Find the harp for the song"},
    };
    return keys;
}

void giveShortcuts()
{
    if (!mainWindow)
        return;
    // A command without a menu item is passed over. setShortcuts replaces whatever keys the item
    // had, so a key set on it elsewhere before this point is lost.
    for (const MenuShortcut &k : menuKeys())
        if (QAction *a = mainWindow->commandAction(k.command); a && !k.keys.empty())
            a->setShortcuts(k.keys);
}

void showKeyboardShortcuts()
{
    // The text is put together at each call, so it follows the two key tables without a copy to
    // keep in step.
    ui::messageBox(keyboardShortcutsText().toStdString(), "Keyboard Shortcuts", ui::MessageIcon::Information,
                   mainWindow ? mainWindow->hwnd() : 0);
}

void joinDialogsToDisplays()
{
    // Both sets of callbacks below are filled by position, so their order must follow the order of
    // the fields in the structures that receive them.
    setHarpLayoutHooks({harp::highlightHole, harp::releaseAllHighlights});
    harp::setHarpLayoutCallbacks({
        refreshHarpKeyCaption,
        [] { noteDisplay.setText(QString()); },
        // The harp the dialog chose is the shown song's: its listeners hear of it.
        [](bool tuningChanged) {
            // A new tuning is announced as a different change from a new key or octave, so that
            // listeners can tell the two apart.
            song::shownSong().harpChosen(tuningChanged ? song::Change::ChangeTuning : song::Change::ChooseHarp);
        },
    });
    harp::setFindHarpHooks({
        [] {
            // Filled afresh at each call, so the dialog sees the track shown at that moment and
            // not the one shown when the hooks were installed. songLoaded travels separately,
            // which lets the dialog tell no song from a track with nothing to count.
            harp::FindHarpInput in;
            in.songLoaded = midifile::loadedTrackCount > 0;
            const ShownTrackSummary summary = summarizeShownTrack();
            in.counts = summary.counts;
            in.key = summary.key;
            return in;
        },
        [] { return playerProfile(); },
        editProfile,
    });
}

} // namespace

// The span points at static data and can be kept for as long as the program runs.
std::span<const CommandEntry> commandTable() { return table; }

const std::vector<MenuShortcut> &menuShortcuts() { return menuKeys(); }

QString keysText(const QList<QKeySequence> &keys)
{
    // Every key of the command is written, in the order of the list; an empty list gives an empty
    // text. NativeText uses the platform's own key names, so the result is for display and not for
    // parsing.
    QStringList texts;
    for (const QKeySequence &k : keys)
        texts << k.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(" or "));
}

QString keyboardShortcutsText()
{
    QString text;
    // A tab parts the keys from the description. Both go in with a single arg() call, so a percent
    // sign in a key's name cannot be taken for a place marker. Descriptions are read as Latin-1,
    // so they must not hold UTF-8 text beyond ASCII.
    auto line = [&text](const QString &keys, const char *what) {
        text += QStringLiteral("%1\t%2\n").arg(keys, QString::fromLatin1(what));
    };
    // Window keys are stored as portable text and turned into the platform's spelling here. An
    // entry with a null description still works as a key but is not listed.
    for (const practice::Shortcut &s : practice::shortcuts())
        if (s.what)
            line(QKeySequence(QString::fromLatin1(s.keys)).toString(QKeySequence::NativeText), s.what);
    // Needs a description as well as at least one key, so a menu command already listed among the
    // window keys can leave its description null and not appear twice.
    for (const MenuShortcut &k : menuKeys())
        if (k.what && !k.keys.empty())
            line(keysText(k.keys), k.what);
    text += QStringLiteral("\nDrag across the ruler under the staff to set a loop (Shift: sixteenths);\n"
                           "double-click the ruler to clear it.");
    return text;
}

void installCommands()
{
    // Registration comes first, so the handlers are in place before the later steps touch the menu
    // items and start the practice, waiting and set list parts.
    for (const CommandEntry &entry : table)
        registerCommand(entry.id, entry.run);
    // Check-mark items from the start, so that the menu keeps room for the mark.
    setCommandChecked(cmd::ShowNotes, showNotes == 1);
    setCommandChecked(cmd::Loop, loopPlayList == 1);
    setCommandChecked(cmd::ShowMelody, midifile::preferMelodyTrack);
    setCommandChecked(cmd::ShowLyrics, showLyrics == 1);
    // The listening modes start switched off; setting the mark to false still makes the items
    // checkable.
    setCommandChecked(cmd::Listen, false);
    setCommandChecked(cmd::WaitForMe, false);
    setCommandChecked(cmd::FollowMe, false);
    joinDialogsToDisplays();
    giveShortcuts();
    restoreViewSettings();
    practice::install();
    waiting::install();
    startSetLists();
    // The song listeners take the window by reference, so this step is skipped when there is none.
    if (mainWindow)
        installSongListeners(*mainWindow);
    // Keeps the pointer as it is now: a main window made after this call would not become the
    // owner of the Choose Tune dialog.
    installTuneChooser(mainWindow);
}

} // namespace qorvina::shell
