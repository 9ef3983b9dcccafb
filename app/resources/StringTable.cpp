#include "AppResources.h"

namespace qorvina::res {
namespace {

// 1712, the hint line's idle text, is deliberately absent: the line rests empty.
constexpr ui::StringEntry table[] = {
    {1713, "View Harmonica Layout"},
    {1714, "Change Active Track"},
    {1715, "About Qorvina"},
    {1717, "Exit Qorvina"},
    {1718, "View Harmonica Layout"},
    {1719, "Play forever"},
    {1720, "Midi Device Setup"},
    {1721, "Next Song"},
    {1722, "Open MIDI Files (multiple selection)"},
    {1723, "Play"},
    {1724, "Play List"},
    {1725, "Previous Song"},
    {1727, "Reset MIDI"},
    {1728, "Rewind"},
    {1729, "Show Symbols/Notes"},
    {1730, "Sound Device Setup"},
    {1731, "Hole usage statistics"},
    {1732, "Stop"},
    {1733, "Transpose"},
    {1735, "Arrange Windows."},
    {1736, "Close the window."},
    {1737, "Activate the window associated with the application-specified hot key."},
    {1738, "Scroll horizontally."},
    {1739, "Retrieve a menu through a keystroke."},
    {1740, "Maximize the window."},
    {1741, "Minimize the window."},
    {1742, "Retrieve a menu through a mouse click."},
    {1743, "Move the window."},
    {1744, "Move to the next window."},
    {1745, "Move to the previous window."},
    {1746, "Restore window to normal position and size."},
    {1747, "Execute the screen-saver application."},
    {1748, "Size the window."},
    {1749, "Execute or activate the Task Manager."},
    {1750, "Scroll vertically."},
    {1751, "Play All/Solo/Mute"},
    {1752, "Change Tempo"},
    // The dialog kit's own error texts; each is followed by a blank and a name.
    {ui::IdsCannotCreateDialog, "Cannot create dialog box "},
    {ui::IdsCannotCreateWindow, "Cannot create window "},
};

} // namespace

std::span<const ui::StringEntry> strings() { return table; }

} // namespace qorvina::res
