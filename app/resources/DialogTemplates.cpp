#include "AppResources.h"

namespace qorvina::res {
namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;
using K = ui::ControlKind;
constexpr uint32_t Disabled = ui::CsDisabled;
constexpr uint32_t ReadOnly = ui::CsReadOnly;
constexpr uint32_t Notify = ui::CsNotify;
constexpr uint32_t Group = ui::CsGroup;

// Popup windows of their own; the modeless ones show as soon as they exist.
constexpr uint32_t ModalStyle = ui::DsCaption | ui::DsSysMenu | ui::DsModalFrame;
constexpr uint32_t ModelessStyle = ModalStyle | ui::DsClipSiblings | ui::DsVisible;

// Columns: id, kind, text, x, y, width, height (dialog units), style, picture.

// The transport toolbar along the bottom of the main window.
constexpr ControlTemplate bottomToolbar2[] = {
    {10025, K::ImageButton, "", 1, 2, 16, 16, 0, "TBREW"},
    {10024, K::ImageButton, "", 17, 2, 16, 16, 0, "TBSTOP"},
    {10023, K::ImageButton, "", 33, 2, 16, 16, 0, "TBPLAY"},
    {10094, K::ImageButton, "", 1, 18, 16, 16, 0, "TBPREV"},
    {10096, K::ImageButton, "", 17, 18, 16, 16, 0, "TBEJECT"},
    {10095, K::ImageButton, "", 33, 18, 16, 16, 0, "TBNEXT"},
    {10049, K::PushButton, "C Harp (0va)", 58, 2, 58, 14},
    {10044, K::Static, "", 59, 19, 75, 10},
    {111, K::Static, "Harp Track", 129, 4, 39, 8},
    {10026, K::ComboBox, "", 170, 1, 166, 46},
    {10047, K::HScrollBar, "", 179, 22, 102, 9},
    {10060, K::RadioButton, "", 188, 33, 8, 9, Group},
    {10053, K::Static, "Tempo", 198, 33, 79, 8},
    {10046, K::PushButton, "Playing All", 284, 20, 52, 12},
    {10045, K::Static, "", 286, 34, 47, 8},
    {10028, K::Static, "", 4, 36, 130, 8},
    {112, K::BlackFrame, "", 2, 35, 134, 10},
};

// The top toolbar: four picture buttons that send menu commands.
constexpr ControlTemplate topToolbar[] = {
    {10022, K::ImageButton, "", 1, 1, 15, 14, 0, "TBOPEN"},
    {10082, K::ImageButton, "", 20, 1, 15, 14, 0, "TLAYOUT"},
    {10081, K::ImageButton, "", 35, 1, 15, 14, 0, "TSTATS"},
    {10093, K::ImageButton, "", 134, 1, 15, 14, 0, "TBRSTMID"},
};

constexpr ControlTemplate playListDlg[] = {
    {101, K::Static, "Qorvina Play List", 9, 5, 120, 8},
    {10097, K::ListBox, "", 9, 17, 253, 127, Notify},
    {102, K::Static, "Drop In more files or Choose File Open to get more.", 9, 148, 140, 16},
    {1, K::DefPushButton, "Select", 158, 148, 50, 14},
    {2, K::PushButton, "Close", 212, 148, 50, 14},
};

constexpr ControlTemplate statistics[] = {
    {1, K::DefPushButton, "Close", 127, 46, 30, 12},
    {101, K::Static, "Normal Blow", 4, 4, 44, 10},
    {102, K::Static, "Normal Draw", 4, 18, 44, 10},
    {103, K::Static, "Draw Bends", 4, 32, 44, 10},
    {104, K::Static, "Blow Bends", 4, 46, 44, 10},
    {105, K::Static, "OverBlows", 85, 4, 38, 10},
    {106, K::Static, "OverDraws", 85, 18, 38, 10},
    {107, K::Static, "Unavailable", 85, 32, 38, 10},
    {10074, K::Edit, "", 50, 4, 30, 12, ReadOnly},
    {10075, K::Edit, "", 50, 18, 30, 12, ReadOnly},
    {10076, K::Edit, "", 50, 32, 30, 12, ReadOnly},
    {10077, K::Edit, "", 50, 46, 30, 12, ReadOnly},
    {10078, K::Edit, "", 127, 4, 30, 12, ReadOnly},
    {10079, K::Edit, "", 127, 18, 30, 12, ReadOnly},
    {10080, K::Edit, "", 127, 32, 30, 12, ReadOnly},
};

// Hole h (1-10) stands in the column x = 5 + 20 (h - 1): blow at y 31, draw at 48
// (20 x 15); draw bends hang below at 68, 78, 88 and blow bends sit above at 16, 6
// (20 x 10). The texts are the pitches of a C harp.
constexpr int col(int hole) { return 5 + 20 * (hole - 1); }
constexpr ControlTemplate harpLayout[] = {
    {1, K::DefPushButton, "Close", 169, 83, 36, 12},
    {10072, K::PushButton, "Next 5th", 3, 1, 39, 12},
    {10073, K::PushButton, "Prev 5th", 3, 14, 39, 12},
    {10020, K::ComboBox, "", 46, 1, 59, 98},
    {100, K::Static, "Harp Key", 46, 17, 33, 8},
    {10048, K::VScrollBar, "", 108, 2, 9, 23},
    {10054, K::Static, "Octave", 121, 3, 51, 8},
    {104, K::BlackFrame, "", 2, 29, 205, 36},
    // blow and draw
    {10000, K::PushButton, "C", col(1), 31, 20, 15},
    {10001, K::PushButton, "D", col(1), 48, 20, 15},
    {10002, K::PushButton, "E", col(2), 31, 20, 15},
    {10003, K::PushButton, "G", col(2), 48, 20, 15},
    {10004, K::PushButton, "G", col(3), 31, 20, 15},
    {10005, K::PushButton, "B", col(3), 48, 20, 15},
    {10006, K::PushButton, "C", col(4), 31, 20, 15},
    {10007, K::PushButton, "D", col(4), 48, 20, 15},
    {10008, K::PushButton, "E", col(5), 31, 20, 15},
    {10009, K::PushButton, "F", col(5), 48, 20, 15},
    {10010, K::PushButton, "G", col(6), 31, 20, 15},
    {10011, K::PushButton, "A", col(6), 48, 20, 15},
    {10013, K::PushButton, "C", col(7), 31, 20, 15},
    {10012, K::PushButton, "B", col(7), 48, 20, 15},
    {10015, K::PushButton, "E", col(8), 31, 20, 15},
    {10014, K::PushButton, "D", col(8), 48, 20, 15},
    {10017, K::PushButton, "G", col(9), 31, 20, 15},
    {10016, K::PushButton, "F", col(9), 48, 20, 15},
    {10019, K::PushButton, "C", col(10), 31, 20, 15},
    {10018, K::PushButton, "A", col(10), 48, 20, 15},
    // draw bends of holes 1-6
    {10030, K::PushButton, "C#", col(1), 68, 20, 10},
    {10032, K::PushButton, "F#", col(2), 68, 20, 10},
    {10031, K::PushButton, "F", col(2), 78, 20, 10},
    {10035, K::PushButton, "Bb", col(3), 68, 20, 10},
    {10034, K::PushButton, "A", col(3), 78, 20, 10},
    {10033, K::PushButton, "Ab", col(3), 88, 20, 10},
    {10036, K::PushButton, "C#", col(4), 68, 20, 10},
    {10037, K::PushButton, "Ab", col(6), 68, 20, 10},
    // blow bends of holes 8-10
    {10038, K::PushButton, "Eb", col(8), 16, 20, 10},
    {10039, K::PushButton, "F#", col(9), 16, 20, 10},
    {10040, K::PushButton, "B", col(10), 16, 20, 10},
    {10041, K::PushButton, "Bb", col(10), 6, 20, 10},
};

constexpr ControlTemplate midiSetup[] = {
    {101, K::Static, "Midi Output device:", 4, 8, 66, 8},
    {10050, K::ComboBox, "", 73, 6, 105, 39},
    {10051, K::DefPushButton, "OK", 116, 25, 30, 14},
    {10052, K::PushButton, "Cancel", 147, 25, 30, 14},
};

// Only the displayed track is transposed; the choices of other tracks, a range and a
// direction stay in the dialog, greyed out.
constexpr ControlTemplate tDialog[] = {
    {114, K::Static, "This version will transpose the displayed track", 8, 4, 154, 16},
    {102, K::GroupBox, "Select Tracks to transpose", 4, 22, 162, 42, Disabled},
    {10061, K::RadioButton, "Displayed Track", 10, 33, 70, 10, Disabled | Group},
    {10062, K::RadioButton, "All Tracks", 86, 33, 60, 10, Disabled},
    {10063, K::RadioButton, "From", 10, 48, 30, 10, Disabled},
    {10065, K::Edit, "", 42, 47, 24, 12, Disabled},
    {106, K::Static, "to", 70, 49, 10, 8, Disabled},
    {10066, K::Edit, "", 82, 47, 24, 12, Disabled},
    {110, K::GroupBox, "", 4, 66, 110, 28, Disabled},
    {10064, K::RadioButton, "", 10, 77, 10, 10, Disabled | Group},
    {108, K::Edit, "", 22, 76, 24, 12, Disabled},
    {109, K::Static, "Half steps", 50, 78, 40, 8, Disabled},
    {113, K::GroupBox, "", 118, 66, 48, 28, Disabled},
    {10068, K::RadioButton, "Down", 124, 74, 36, 9, Disabled | Group},
    {10067, K::RadioButton, "Up", 124, 83, 36, 9, Disabled},
    {10069, K::HScrollBar, "", 8, 109, 75, 10},
    {10070, K::Static, "", 8, 121, 75, 8},
    {1, K::DefPushButton, "OK", 122, 100, 40, 14},
    {2, K::PushButton, "Cancel", 122, 117, 40, 14},
};

constexpr DialogTemplate templates[] = {
    {"BOTTOMTOOLBAR2", "", "Helv", 8, 0, 0, 337, 47, ui::DsChild, bottomToolbar2},
    {"TOPTOOLBAR", "", "Helv", 8, 0, 0, 337, 17, ui::DsChild, topToolbar},
    {"PLAYLISTDLG", "Play List", "Helv", 8, 0, 0, 267, 167, ModalStyle, playListDlg},
    {"STATISTICS", "Statistics", "Helv", 8, 70, 129, 160, 61, ModelessStyle, statistics},
    {"HARPLAYOUT", "HarpLayout", "Helv", 8, 75, 125, 210, 100, ModelessStyle, harpLayout},
    {"MIDISETUP", "MidiSetup", "Helv", 8, 0, 0, 180, 48, ModalStyle, midiSetup},
    {"TDIALOG", "Transpose Music", "Helv", 8, 0, 0, 170, 134, ModalStyle, tDialog},
};

} // namespace

std::span<const ui::DialogTemplate> dialogTemplates() { return templates; }

const ui::DialogTemplate *dialogTemplate(std::string_view name)
{
    for (const ui::DialogTemplate &t : templates)
        if (name == t.name)
            return &t;
    return nullptr;
}

} // namespace qorvina::res
