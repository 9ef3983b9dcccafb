/*
 * Pairs string numbers with the texts shown for them, as one constant array that strings() exposes
 * as a read-only span. The numbers come from two places: the str names carry the program's own
 * prompts, and the last two entries use numbers that belong to the dialog kit. A prompt is
 * therefore tied to its text by number alone, so rewording one means editing its entry here, while
 * renumbering one means editing only its constant. For example, str::SpeedDownHint is 1808 and
 * leads to "Slower by 5 %".
 */
#include "AppResources.h"

namespace qorvina::res {
namespace {

// str::IdleText, the hint line's idle text, is deliberately absent: the line rests empty.
constexpr ui::StringEntry table[] = {
    {str::HarpKeyHint, "View Harmonica Layout"},
    {str::TrackListHint, "Change Active Track"},
    {str::AboutHint, "About Qorvina"},
    {str::ExitHint, "Exit Qorvina"},
    {str::HarpLayoutHint, "View Harmonica Layout"},
    {str::LoopHint, "Play forever"},
    {str::MidiSetupHint, "Midi Device Setup"},
    {str::NextSongHint, "Next Song"},
    {str::OpenHint, "Open MIDI Files (multiple selection)"},
    {str::PlayHint, "Play"},
    {str::PlayListHint, "Play List"},
    {str::PrevSongHint, "Previous Song"},
    {str::ResetMidiHint, "Reset MIDI"},
    {str::RewindHint, "Rewind"},
    {str::ShowNotesHint, "Show Symbols/Notes"},
    {str::SoundSetupHint, "Sound Device Setup"},
    {str::StatisticsHint, "Hole usage statistics"},
    {str::StopHint, "Stop"},
    {str::TransposeHint, "Transpose"},
    {str::FindHarpHint, "Find the harp for this song"},
    {str::PlayerProfileHint, "Your techniques and harps"},
    {str::ArrangeHint, "Arrange Windows."},
    {str::CloseHint, "Close the window."},
    {str::HotKeyHint, "Activate the window associated with the application-specified hot key."},
    {str::HScrollHint, "Scroll horizontally."},
    {str::KeyMenuHint, "Retrieve a menu through a keystroke."},
    {str::MaximizeHint, "Maximize the window."},
    {str::MinimizeHint, "Minimize the window."},
    {str::MouseMenuHint, "Retrieve a menu through a mouse click."},
    {str::MoveHint, "Move the window."},
    {str::NextWindowHint, "Move to the next window."},
    {str::PrevWindowHint, "Move to the previous window."},
    {str::RestoreHint, "Restore window to normal position and size."},
    {str::ScreenSaveHint, "Execute the screen-saver application."},
    {str::SizeHint, "Size the window."},
    {str::TaskListHint, "Execute or activate the Task Manager."},
    {str::VScrollHint, "Scroll vertically."},
    {str::PlayModeHint, "Play All/Solo/Mute"},
    {str::TempoHint, "Change Tempo"},
    {str::ExportTabHint, "Write the tab as a sheet: PDF, page images or text for forums"},
    {str::PrintHint, "Print the tab as a sheet, after a preview"},
    {str::ZoomInHint, "Make the tablature larger"},
    {str::ZoomOutHint, "Make the tablature smaller"},
    {str::ActualSizeHint, "Show the tablature at its normal size"},
    {str::ShowMelodyHint, "Show the track that carries the melody when a song is loaded"},
    {str::SetLoopStartHint, "Start the loop at the nearest beat"},
    {str::SetLoopEndHint, "End the loop at the nearest beat"},
    {str::ClearLoopHint, "Clear the loop"},
    {str::SpeedUpEachPassHint, "Raise the speed at each return to the loop's start"},
    {str::CountInOffHint, "No count-in"},
    {str::CountInOneBarHint, "One bar of clicks before playing"},
    {str::CountInTwoBarsHint, "Two bars of clicks before playing"},
    {str::MetronomeHint, "A click on every beat"},
    {str::SpeedDownHint, "Slower by 5 %"},
    {str::SpeedUpHint, "Faster by 5 %"},
    {str::BarBackHint, "Back one bar"},
    {str::BarForwardHint, "Forward one bar"},
    {str::BeatBackHint, "Back one beat"},
    {str::BeatForwardHint, "Forward one beat"},
    {str::KeyboardShortcutsHint, "List the keyboard shortcuts"},
    {str::SpeedBarHint, "Change Speed"},
    {str::ShowLyricsHint, "Show the song's words under the tab"},
    // The dialog kit's own error texts; each is followed by a blank and a name.
    {ui::IdsCannotCreateDialog, "Cannot create dialog box "},
    {ui::IdsCannotCreateWindow, "Cannot create window "},
};

} // namespace

// The entries are not in numeric order: str::FindHarpHint (1753) stands before str::ArrangeHint
// (1735). A reader of the span must therefore compare numbers entry by entry or build its own
// index, as a binary search over it could miss entries. It must also cope with a number that has
// no entry, as 1712 has none. Texts may repeat, since 1713 and 1718 both read "View Harmonica
// Layout", so a text does not identify its number. The array is static, so the span never dangles.
std::span<const ui::StringEntry> strings() { return table; }

} // namespace qorvina::res
