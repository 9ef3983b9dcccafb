// The real notification services on Qt: message boxes, the beep and the wait cursor.
// The program installs them at start-up; tests leave the recording sinks in place.
#pragma once

#include "Notify.h"

#include <QMessageBox>
#include <functional>

class QWidget;

namespace qorvina::ui {

/// Finds the widget of a window handle, or null when it names no live window.
using OwnerResolver = std::function<QWidget *(WindowId)>;

/// Installs the Qt sinks. A box with an owner handle is parented to the window that
/// ownerOf finds (without a resolver: the active window); owner 0 means no owner.
void installQtSinks(OwnerResolver ownerOf = {});

/// The QMessageBox icon shown for a program icon.
QMessageBox::Icon qtIcon(MessageIcon icon);

} // namespace qorvina::ui
