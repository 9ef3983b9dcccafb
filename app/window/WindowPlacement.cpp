#include "WindowPlacement.h"

#include "StoredSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qorvina::shell {
namespace {

// [Window]: the main window's normal rectangle and whether it was maximised, read as the
// profile integers always were (the digits a value starts with). A size that is no number
// or not above 0 means no rectangle is kept; Maximized is on only when it says 1.
constexpr char kSection[] = "Window";
constexpr settings::WholeSetting kLeft{kSection, "Left", 0, INT_MIN, INT_MAX, settings::WholeText::Leading};
constexpr settings::WholeSetting kTop{kSection, "Top", 0, INT_MIN, INT_MAX, settings::WholeText::Leading};
constexpr settings::WholeSetting kWidth{kSection, "Width", -1, INT_MIN, INT_MAX, settings::WholeText::Leading};
constexpr settings::WholeSetting kHeight{kSection, "Height", -1, INT_MIN, INT_MAX, settings::WholeText::Leading};
constexpr settings::BoolSetting kMaximized{kSection, "Maximized", false, settings::WholeText::Leading};
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 460;

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    // The primary screen first: a window that lost its screen opens there.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen *s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas << s->availableGeometry();
    return areas;
}

QRect centredIn(const QRect &area, QSize size)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

} // namespace

QRect firstStartGeometry(const QRect &available)
{
    const int w = std::min(std::max(available.width() * 3 / 4, kMinWidth), available.width());
    const int h = std::min(std::max(available.height() * 3 / 4, kMinHeight), available.height());
    return centredIn(available, QSize(w, h));
}

std::optional<QRect> fittedGeometry(const QRect &kept, const QList<QRect> &screens)
{
    if (kept.width() <= 0 || kept.height() <= 0 || screens.isEmpty())
        return std::nullopt;
    for (const QRect &area : screens)
        if (area.contains(kept))
            return kept;
    const QRect &first = screens.front();
    if (kept.width() <= first.width() && kept.height() <= first.height())
        return centredIn(first, kept.size());
    return std::nullopt;
}

std::optional<WindowPlacement> storedWindowPlacement()
{
    if (!settingsKept())
        return std::nullopt;
    const int w = storedSetting(kWidth);
    const int h = storedSetting(kHeight);
    if (w <= 0 || h <= 0)
        return std::nullopt;
    WindowPlacement p;
    p.normal = QRect(storedSetting(kLeft), storedSetting(kTop), w, h);
    p.maximized = storedSetting(kMaximized);
    return p;
}

void storeWindowPlacement(const QWidget &window)
{
    if (!settingsKept())
        return;
    // A maximised window keeps the rectangle it goes back to when it is restored.
    const bool maximized = window.isMaximized();
    QRect r = maximized ? window.normalGeometry() : window.geometry();
    if (!r.isValid())
        r = window.geometry();
    storeSetting(kLeft, r.x());
    storeSetting(kTop, r.y());
    storeSetting(kWidth, r.width());
    storeSetting(kHeight, r.height());
    storeSetting(kMaximized, maximized);
}

void showAtStoredPlacement(QWidget &window)
{
    const QList<QRect> screens = screenAreas();
    const std::optional<WindowPlacement> kept = storedWindowPlacement();
    std::optional<QRect> r = kept ? fittedGeometry(kept->normal, screens) : std::nullopt;
    if (!r)
        r = screens.isEmpty() ? QRect(10, 10, kMinWidth, kMinHeight) : firstStartGeometry(screens.front());
    window.setGeometry(*r);
    if (kept && kept->maximized)
        window.showMaximized();
    else
        window.show();
}

} // namespace qorvina::shell
