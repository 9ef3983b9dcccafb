// The data the kit builds windows from: dialog templates (controls placed in dialog
// units), menus and the string table. Plain constant tables, free of Qt, so that the
// program's resources are readable data and tests can walk them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qorvina::ui {

/// What a template control becomes.
enum class ControlKind {
    Static,        ///< left-aligned static text (wraps at word ends)
    BlackFrame,    ///< a black rectangle outline
    GroupBox,      ///< a titled frame around other controls
    PushButton,
    DefPushButton, ///< the button that Enter presses
    CheckBox,      ///< automatic check box
    RadioButton,   ///< automatic radio button; a run of them forms one exclusive group
    ListBox,
    ComboBox,      ///< drop-down list; the template's height is that of the opened list
    Edit,          ///< one-line edit field
    HScrollBar,
    VScrollBar,
    ImageButton,   ///< a 3-D picture button that sends its number as a command
    ProgressBar,   ///< a horizontal meter filled from the left, without a text
};

/// Style bits of a control.
enum ControlStyle : uint32_t {
    CsNone = 0,
    CsDisabled = 1u << 0, ///< created greyed out; it takes no input
    CsReadOnly = 1u << 1, ///< edit field the user cannot change
    CsNotify = 1u << 2,   ///< list box that reports selection changes and double clicks
    CsGroup = 1u << 3,    ///< starts a new radio button group
};

/// One control of a dialog template. Positions and sizes are dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char *text; ///< initial text; "" for none
    int x, y, cx, cy;
    uint32_t style = CsNone;
    const char *image = nullptr; ///< picture resource of an image button, e.g. "TBPLAY"
};

/// Style bits of a dialog template.
enum DialogStyle : uint32_t {
    DsNone = 0,
    DsCaption = 1u << 0,      ///< has a title bar with the template's caption
    DsSysMenu = 1u << 1,      ///< has the window menu (close box)
    DsModalFrame = 1u << 2,   ///< fixed dialog frame
    DsVisible = 1u << 3,      ///< shown as soon as it is created (modeless dialogs)
    DsClipSiblings = 1u << 4,
    DsChild = 1u << 5,        ///< the surface of a toolbar, not a window of its own
};

/// A dialog or toolbar template. (x, y) place a popup dialog relative to its owner's
/// top-left corner; both 0 centres it over the owner.
struct DialogTemplate {
    const char *name; ///< resource name, e.g. "HARPLAYOUT"
    const char *caption;
    const char *fontFace; ///< "Helv" stands for the desktop's sans-serif font
    int pointSize;
    int x, y, cx, cy; ///< dialog units; (cx, cy) is the client area
    uint32_t style;
    std::span<const ControlTemplate> controls;

    /// The control with this number, or null.
    const ControlTemplate *find(int id) const
    {
        for (const ControlTemplate &c : controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
};

/// One item of a popup menu; a null text is a separator.
struct MenuItem {
    const char *text; ///< with '&' before the mnemonic letter
    int command;
};

/// One popup of a menu bar.
struct MenuPopup {
    const char *text;
    std::span<const MenuItem> items;
};

/// One string of the string table.
struct StringEntry {
    int id;
    const char *text;
};

/// Kit strings: the texts of its own error boxes.
constexpr int IdsCannotCreateDialog = 4001; ///< "Cannot create dialog box "
constexpr int IdsCannotCreateWindow = 4005; ///< "Cannot create window "

} // namespace qorvina::ui
