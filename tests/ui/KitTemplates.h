// Small templates of the kit tests, one control of every kind.
#pragma once

#include "Templates.h"

namespace qorvina::test {
using namespace qorvina::ui;

// Each row gives number, kind, text, x, y, width and height in dialog units, then optionally style
// and picture name. Numbers must stay unique and rectangles inside 156 by 94, because the form
// tests expect no template problems. 106 must directly follow 105 to share its group.
inline constexpr ControlTemplate everyKindControls[] = {
    {101, ControlKind::Static, "Label", 4, 4, 40, 8},
    {102, ControlKind::BlackFrame, "", 2, 2, 150, 90},
    {103, ControlKind::GroupBox, "Group", 50, 2, 60, 30},
    {1, ControlKind::DefPushButton, "OK", 110, 70, 36, 14},
    {2, ControlKind::PushButton, "Cancel", 110, 52, 36, 14},
    {104, ControlKind::CheckBox, "Check", 54, 12, 50, 10},
    {105, ControlKind::RadioButton, "One", 4, 40, 30, 10, CsGroup},
    {106, ControlKind::RadioButton, "Two", 36, 40, 30, 10},
    {107, ControlKind::ListBox, "", 4, 52, 60, 36, CsNotify},
    {108, ControlKind::ComboBox, "", 70, 36, 60, 50},
    {109, ControlKind::Edit, "text", 4, 16, 40, 12, CsReadOnly},
    {110, ControlKind::HScrollBar, "", 70, 52, 36, 9},
    {111, ControlKind::VScrollBar, "", 140, 4, 9, 30, CsDisabled},
    {112, ControlKind::ImageButton, "", 116, 4, 16, 16, CsNone, "PICTURE"},
};

// The form tests repeat the size, title and font as literals, so change them together.
inline constexpr DialogTemplate everyKind{
    "EVERYKIND", "Every Kind", "Helv", 8, 0, 0, 156, 94,
    DsCaption | DsSysMenu | DsModalFrame | DsVisible, everyKindControls};

// The labels span y 1 to 9 and 10 to 18, so the shared number is the only problem.
inline constexpr ControlTemplate duplicateControls[] = {
    {7, ControlKind::Static, "a", 1, 1, 10, 8},
    {7, ControlKind::Static, "b", 1, 10, 10, 8},
};
inline constexpr DialogTemplate duplicate{"DUPLICATE", "Dup", "Helv", 8, 0, 0, 40, 40, DsCaption,
                                          duplicateControls};

// The controls end at x 124 and y 18, leaving the bottom-right corner free for the background
// colour test.
inline constexpr ControlTemplate barControls[] = {
    {10023, ControlKind::ImageButton, "", 1, 2, 16, 16, CsNone, "PICTURE"},
    {10046, ControlKind::PushButton, "Mode", 20, 2, 40, 12},
    {10047, ControlKind::HScrollBar, "", 64, 2, 60, 9},
};
inline constexpr DialogTemplate bar{"BAR", "", "Helv", 8, 0, 0, 130, 20, DsChild, barControls};

} // namespace qorvina::test
