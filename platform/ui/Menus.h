// Menu bars built from menu tables: every item a QAction that carries its command
// number, so the frame routes a choice by number as it does a toolbar button's.
#pragma once

#include "Templates.h"

#include <QHash>
#include <span>

class QAction;
class QMenuBar;

namespace qorvina::ui {

/// The property holding an action's command number (also its data()).
inline constexpr const char *CommandProperty = "qorvinaCommand";

/// Appends the popups of menu to bar. Returns the item actions by command number.
QHash<int, QAction *> buildMenuBar(QMenuBar *bar, std::span<const MenuPopup> menu);

} // namespace qorvina::ui
