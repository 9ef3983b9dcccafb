#include "CommandTable.h"

#include "AppResources.h"
#include "Bottomtoolbar2Dlg.h"
#include "MainWnd.h"
#include "PerSongSettings.h"
#include "PlayListDlg.h"
#include "SheetCommands.h"
#include "ListenMode.h"
#include "WaitMode.h"
#include "ListenSetupDlg.h"
#include "Practice.h"
#include "SetListCommands.h"
#include "Shell.h"
#include "ViewOptions.h"

#include "FindHarpDlg.h"
#include "HarpLayoutDlg.h"
#include "MelodyTrack.h"
#include "PlayerProfileDlg.h"
#include "PlayerSettings.h"
#include "ShownTrackKey.h"
#include "SongLoader.h"
#include "TabLayout.h"
#include "MidiSetupDlg.h"
#include "SoundSetupDlg.h"
#include "Notify.h"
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

void exitProgram(QWidget *window)
{
    if (window)
        window->close();
}

void about(QWidget *window)
{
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
    harp::PlayerProfile profile = playerProfile();
    if (!harp::editPlayerProfile(window, profile))
        return false;
    if (!savePlayerProfile(profile))
        ui::messageBox("Cannot write the settings file: the profile is used until the program ends.",
                       "Player Profile", ui::MessageIcon::Exclamation, ui::mainWindowId());
    return true;
}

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
    {cmd::ShowLyrics, [](QWidget *) { toggleShowLyrics(); }},
    {cmd::Loop, [](QWidget *) { toggleLoop(); }},
    {cmd::MidiSetup, [](QWidget *w) { midiout::openMidiSetup(w); }},
    {cmd::SoundSetup, [](QWidget *w) { midiout::openSoundSetup(w); }},
    {cmd::About, about},
    {cmd::ExportTab, exportTab},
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
         if (listen::openListenSetup(w) == ui::IDOK) {
             listening::settingsChanged();
             waiting::settingsChanged();
         }
     }},
    {cmd::BarBack, [](QWidget *) { practice::seekBy(-1, true); }},
    {cmd::BarForward, [](QWidget *) { practice::seekBy(1, true); }},
    {cmd::BeatBack, [](QWidget *) { practice::seekBy(-1, false); }},
    {cmd::BeatForward, [](QWidget *) { practice::seekBy(1, false); }},
    {cmd::KeyboardShortcuts, [](QWidget *) { practice::showKeyboardShortcuts(); }},
    {cmd::FindHarp, [](QWidget *w) { harp::showFindHarp(w); }},
    {cmd::PlayerProfile, [](QWidget *w) { editProfile(w); }},
    {cmd::FileNew, [](QWidget *) { fileNew(); }},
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

// The keys of the commands that have one; the program's first commands have none.
void giveShortcuts()
{
    if (!mainWindow)
        return;
    const std::pair<int, QKeySequence> keys[] = {
        {cmd::ExportTab, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {cmd::Print, QKeySequence(QKeySequence::Print)},
        {cmd::FindHarp, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {cmd::FileNew, QKeySequence(QKeySequence::New)},
        {cmd::FileSave, QKeySequence(QKeySequence::Save)},
        {cmd::FileSaveAs, QKeySequence(QKeySequence::SaveAs)},
        {cmd::FileClose, QKeySequence(QKeySequence::Close)},
    };
    for (const auto &[id, sequence] : keys)
        if (QAction *a = mainWindow->commandAction(id))
            a->setShortcut(sequence);
    // Ctrl+= is Ctrl++ without Shift, on keyboards that have + above =.
    if (QAction *a = mainWindow->commandAction(cmd::ZoomIn))
        a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    if (QAction *a = mainWindow->commandAction(cmd::ZoomOut))
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    if (QAction *a = mainWindow->commandAction(cmd::ActualSize))
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
}

void joinDialogsToDisplays()
{
    setHarpLayoutHooks({harp::highlightHole, harp::releaseAllHighlights});
    harp::setHarpLayoutCallbacks({
        refreshHarpKeyCaption,
        [] { noteDisplay.setText(QString()); },
    });
    midiout::setTransposeWindow(mainWindow);
    harp::setFindHarpHooks({
        [] {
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

std::span<const CommandEntry> commandTable() { return table; }

void installCommands()
{
    for (const CommandEntry &entry : table)
        registerCommand(entry.id, entry.run);
    // Check-mark items from the start, so that the menu keeps room for the mark.
    setCommandChecked(cmd::ShowNotes, showNotes == 1);
    setCommandChecked(cmd::Loop, loopPlayList == 1);
    setCommandChecked(cmd::ShowMelody, midifile::preferMelodyTrack);
    setCommandChecked(cmd::ShowLyrics, showLyrics == 1);
    setCommandChecked(cmd::Listen, false);
    setCommandChecked(cmd::WaitForMe, false);
    setCommandChecked(cmd::FollowMe, false);
    joinDialogsToDisplays();
    giveShortcuts();
    restoreViewSettings();
    practice::install();
    waiting::install();
    startSetLists();
}

} // namespace qorvina::shell
