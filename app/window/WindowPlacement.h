// Where the main window opens: the size, place and maximised state it had when it was last
// closed ([Window] of the settings file), restored only where it still fits a screen that is
// present; at a first start (or when the screens changed under it) a size that suits the
// screen, centred on it.
#pragma once

#include <QList>
#include <QRect>

#include <optional>

class QWidget;

namespace qorvina::shell {

/// The window as the settings file keeps it: its normal (not maximised) client rectangle
/// and whether it was maximised.
struct WindowPlacement {
    QRect normal;
    bool maximized = false;
};

/// The first start's rectangle on a screen whose free area is available: three quarters of
/// it each way, never below 600 x 460 nor beyond the area, centred in it.
QRect firstStartGeometry(const QRect &available);
/// Where a kept rectangle may open among the screens' free areas: as kept when one of them
/// holds it whole; kept in size but centred on the first screen when only its size fits
/// there (a screen it stood on has gone); none when it is empty or larger than that screen.
std::optional<QRect> fittedGeometry(const QRect &kept, const QList<QRect> &screens);

/// The placement kept in the settings file, or none when it has none (or a broken one).
std::optional<WindowPlacement> storedWindowPlacement();
/// Keeps the window's placement in the settings file.
void storeWindowPlacement(const QWidget &window);
/// Gives the window its kept placement, or its first start's, before it is shown; shows it.
void showAtStoredPlacement(QWidget &window);

} // namespace qorvina::shell
