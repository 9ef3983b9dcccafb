// The real notification services on Qt: message boxes, the beep and the wait cursor.
// The program installs them at start-up; tests leave the recording sinks in place.
#pragma once

#include "Notify.h"

#include <QMessageBox>
#include <functional>
#include <memory>

class QWidget;

namespace qorvina::ui {

/// Finds the widget of a window handle, or null when it names no live window.
using OwnerResolver = std::function<QWidget *(WindowId)>;

/// Installs the Qt sinks. A box with an owner handle is parented to the window that
/// ownerOf finds (without a resolver: the active window); owner 0 means no owner.
void installQtSinks(OwnerResolver ownerOf = {});

/// The QMessageBox icon shown for a program icon.
QMessageBox::Icon qtIcon(MessageIcon icon);

/// The box the Qt sink shows for a request, owned by owner (may be null): plain text, an OK
/// button, and at least wide enough that its window title shows the whole caption (a box
/// sized to a short text alone had its caption cut to "Lo...ile").
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest &request, QWidget *owner);
/// The width a window needs for its title bar to show caption whole: the text in a bold
/// title font plus room for the title bar's icon and buttons.
int captionWidth(const QString &caption);

} // namespace qorvina::ui
