// The application's resources: the main menu (resource 2), the dialog and toolbar
// templates, the string table and the pictures. install() hands them to the dialog
// kit, which then builds windows by template name and reads its strings from here.
#pragma once

#include "CommandIds.h"
#include "ControlIds.h"
#include "StringIds.h"
#include "Templates.h"

#include <QIcon>
#include <QStringList>
#include <span>
#include <string_view>

namespace qorvina::res {


/// The number of the main menu resource.
constexpr int MainMenuId = 2;
/// The main menu, popup by popup.
std::span<const ui::MenuPopup> mainMenu();

/// Every dialog and toolbar template: BOTTOMTOOLBAR2, TOPTOOLBAR, PLAYLISTDLG,
/// STATISTICS, HARPLAYOUT, MIDISETUP, TDIALOG, PRACTICEBAR, SPEEDTRAINER.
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
