// The application's resources: the main menu (resource 2), the dialog and toolbar
// templates, the string table and the pictures. install() hands them to the dialog
// kit, which then builds windows by template name and reads its strings from here.
#pragma once

#include "Templates.h"

#include <QIcon>
#include <QStringList>
#include <span>
#include <string_view>

namespace qorvina::res {

/// Command numbers of the menu and the toolbar buttons.
namespace cmd {
constexpr int FileNew = 4000, FileSave = 4001, FileSaveAs = 4002, FileClose = 4003;
constexpr int FileOpen = 10022, Exit = 10084;
constexpr int HarpLayout = 10082, Statistics = 10081;
constexpr int Play = 10023, Stop = 10024, Rewind = 10025;
constexpr int PrevSong = 10094, NextSong = 10095, PlayList = 10096, ResetMidi = 10093;
constexpr int Transpose = 10085, ShowNotes = 10086, Loop = 10092;
constexpr int MidiSetup = 10087, SoundSetup = 10088, About = 10089;
} // namespace cmd

/// The number of the main menu resource.
constexpr int MainMenuId = 2;
/// The main menu, popup by popup.
std::span<const ui::MenuPopup> mainMenu();

/// Every dialog and toolbar template: BOTTOMTOOLBAR2, TOPTOOLBAR, PLAYLISTDLG,
/// STATISTICS, HARPLAYOUT, MIDISETUP, TDIALOG.
std::span<const ui::DialogTemplate> dialogTemplates();
/// The template of this name, or null.
const ui::DialogTemplate *dialogTemplate(std::string_view name);

/// The string table.
std::span<const ui::StringEntry> strings();

/// The picture of this name: TBPLAY, TBSTOP, TBREW, TBPREV, TBEJECT, TBNEXT (transport
/// toolbar), TBOPEN, TLAYOUT, TSTATS, TBRSTMID (top toolbar), HARPKEY, and QORVINA (the
/// program's icon). A null icon for any other name.
QIcon icon(std::string_view name);
/// The names icon() knows.
QStringList iconNames();

/// Installs these resources in the dialog kit.
void install();

} // namespace qorvina::res
