#include "AppResources.h"
#include "ControlIds.h"

namespace qorvina::res {
namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;
using K = ui::ControlKind;
using namespace ctl;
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
    {bar2::Rewind, K::ImageButton, "", 1, 2, 16, 16, 0, "TBREW"},
    {bar2::Stop, K::ImageButton, "", 17, 2, 16, 16, 0, "TBSTOP"},
    {bar2::Play, K::ImageButton, "", 33, 2, 16, 16, 0, "TBPLAY"},
    {bar2::PrevSong, K::ImageButton, "", 1, 18, 16, 16, 0, "TBPREV"},
    {bar2::PlayList, K::ImageButton, "", 17, 18, 16, 16, 0, "TBEJECT"},
    {bar2::NextSong, K::ImageButton, "", 33, 18, 16, 16, 0, "TBNEXT"},
    {bar2::HarpKey, K::PushButton, "C Harp (0va)", 58, 2, 58, 14},
    {bar2::FindHarp, K::PushButton, "?", 117, 2, 11, 14},
    {bar2::NoteDisplay, K::Static, "", 59, 19, 75, 10},
    {bar2::TrackLabel, K::Static, "Harp Track", 129, 4, 39, 8},
    {bar2::TrackList, K::ComboBox, "", 170, 1, 166, 46},
    {bar2::TempoBar, K::HScrollBar, "", 179, 22, 102, 9},
    {bar2::BeatLight, K::RadioButton, "", 188, 33, 8, 9, Group},
    {bar2::TempoText, K::Static, "Tempo", 198, 33, 79, 8},
    {bar2::PlayMode, K::PushButton, "Playing All", 284, 20, 52, 12},
    {bar2::BeatCounter, K::Static, "", 286, 34, 47, 8},
    {bar2::HintLine, K::Static, "", 4, 36, 130, 8},
    {bar2::HintFrame, K::BlackFrame, "", 2, 35, 134, 10},
};

// The top toolbar: four picture buttons that send menu commands.
constexpr ControlTemplate topToolbar[] = {
    {topbar::Open, K::ImageButton, "", 1, 1, 15, 14, 0, "TBOPEN"},
    {topbar::HarpLayout, K::ImageButton, "", 20, 1, 15, 14, 0, "TLAYOUT"},
    {topbar::Statistics, K::ImageButton, "", 35, 1, 15, 14, 0, "TSTATS"},
    {topbar::ResetMidi, K::ImageButton, "", 134, 1, 15, 14, 0, "TBRSTMID"},
};

// The practice bar under the transport toolbar: the speed and what the loop is doing.
constexpr ControlTemplate practiceBar[] = {
    {practicebar::SpeedText, K::Static, "Speed 100 %", 4, 3, 46, 8},
    {practicebar::SpeedBar, K::HScrollBar, "", 52, 2, 102, 9},
    {practicebar::PassText, K::Static, "", 162, 3, 70, 8},
    {practicebar::LoopText, K::Static, "", 236, 3, 98, 8},
};

// Speed Up Each Pass: where the speed starts, by how much it rises at each return to the
// loop's start, and where it stops.
constexpr ControlTemplate speedTrainer[] = {
    {speedtrainer::On, K::CheckBox, "&Speed up each pass", 8, 6, 120, 10, Group},
    {speedtrainer::StartLabel, K::Static, "Start &at (%)", 8, 23, 56, 8},
    {speedtrainer::Start, K::Edit, "", 70, 21, 30, 12},
    {speedtrainer::StepLabel, K::Static, "&Raise by (%)", 8, 39, 56, 8},
    {speedtrainer::Step, K::Edit, "", 70, 37, 30, 12},
    {speedtrainer::TargetLabel, K::Static, "&Up to (%)", 8, 55, 56, 8},
    {speedtrainer::Target, K::Edit, "", 70, 53, 30, 12},
    {speedtrainer::Ok, K::DefPushButton, "OK", 8, 74, 44, 14},
    {speedtrainer::Cancel, K::PushButton, "Cancel", 58, 74, 44, 14},
};

constexpr ControlTemplate playListDlg[] = {
    {playlist::Title, K::Static, "Qorvina Play List", 9, 5, 120, 8},
    {playlist::List, K::ListBox, "", 9, 17, 253, 127, Notify},
    {playlist::DropHint, K::Static, "Drop In more files or Choose File Open to get more.", 9, 148, 140, 16},
    {playlist::Add, K::PushButton, "&Add...", 268, 17, 50, 14},
    {playlist::Remove, K::PushButton, "&Remove", 268, 35, 50, 14},
    {playlist::MoveUp, K::PushButton, "Move &Up", 268, 57, 50, 14},
    {playlist::MoveDown, K::PushButton, "Move &Down", 268, 75, 50, 14},
    {playlist::Select, K::DefPushButton, "Select", 214, 148, 50, 14},
    {playlist::Close, K::PushButton, "Close", 268, 148, 50, 14},
};

constexpr ControlTemplate tabReadingDlg[] = {
    {tabreading::Label, K::Static, "Read a text tab's holes as:", 8, 6, 190, 8},
    {tabreading::FirstNotation, K::RadioButton, "&Found from the text", 12, 18, 190, 10, Group},
    {tabreading::FirstNotation + 1, K::RadioButton, "&Classic (+4 4): a plain number is drawn", 12, 30, 190, 10},
    {tabreading::FirstNotation + 2, K::RadioButton, "&Signs (+4 -4 or 4 -4): a plain number is blown", 12, 42, 190, 10},
    {tabreading::FirstNotation + 3, K::RadioButton, "&Draw Plain (4+ 4): blow marked after the hole", 12, 54, 190, 10},
    {tabreading::FirstNotation + 4, K::RadioButton, "Le&tters (4B 4D 4Db)", 12, 66, 190, 10},
    {tabreading::FirstNotation + 5, K::RadioButton, "&b Bends (-3b -3bb): signs, b per bend step", 12, 78, 190, 10},
    {tabreading::Ok, K::DefPushButton, "OK", 106, 96, 44, 14},
    {tabreading::Cancel, K::PushButton, "Cancel", 156, 96, 44, 14},
};

// The Play List's look for the tunes of an ABC file.
constexpr ControlTemplate chooseTuneDlg[] = {
    {choosetune::Title, K::Static, "Tunes in this file", 9, 5, 120, 8},
    {choosetune::List, K::ListBox, "", 9, 17, 253, 127, Notify},
    {choosetune::Open, K::DefPushButton, "Open", 158, 148, 50, 14},
    {choosetune::Cancel, K::PushButton, "Cancel", 212, 148, 50, 14},
};

constexpr ControlTemplate statisticsDlg[] = {
    {statistics::Close, K::DefPushButton, "Close", 127, 46, 30, 12},
    {statistics::NormalBlowLabel, K::Static, "Normal Blow", 4, 4, 44, 10},
    {statistics::NormalDrawLabel, K::Static, "Normal Draw", 4, 18, 44, 10},
    {statistics::DrawBendLabel, K::Static, "Draw Bends", 4, 32, 44, 10},
    {statistics::BlowBendLabel, K::Static, "Blow Bends", 4, 46, 44, 10},
    {statistics::OverblowLabel, K::Static, "OverBlows", 85, 4, 38, 10},
    {statistics::OverdrawLabel, K::Static, "OverDraws", 85, 18, 38, 10},
    {statistics::UnavailableLabel, K::Static, "Unavailable", 85, 32, 38, 10},
    {statistics::FirstField + 0, K::Edit, "", 50, 4, 30, 12, ReadOnly},
    {statistics::FirstField + 1, K::Edit, "", 50, 18, 30, 12, ReadOnly},
    {statistics::FirstField + 2, K::Edit, "", 50, 32, 30, 12, ReadOnly},
    {statistics::FirstField + 3, K::Edit, "", 50, 46, 30, 12, ReadOnly},
    {statistics::FirstField + 4, K::Edit, "", 127, 4, 30, 12, ReadOnly},
    {statistics::FirstField + 5, K::Edit, "", 127, 18, 30, 12, ReadOnly},
    {statistics::FirstField + 6, K::Edit, "", 127, 32, 30, 12, ReadOnly},
};

// Hole h (1-10) stands in the column x = 5 + 20 (h - 1): blow at y 31, draw at 48
// (20 x 15); draw bends hang below at 68, 78, 88 and blow bends sit above at 16, 6
// (20 x 10). The texts are the pitches of a C harp.
constexpr int col(int hole) { return 5 + 20 * (hole - 1); }
constexpr ControlTemplate harpLayout[] = {
    {harplayout::Close, K::DefPushButton, "Close", 169, 83, 36, 12},
    {harplayout::Next5th, K::PushButton, "Next 5th", 3, 1, 39, 12},
    {harplayout::Prev5th, K::PushButton, "Prev 5th", 3, 14, 39, 12},
    {harplayout::KeyList, K::ComboBox, "", 46, 1, 59, 98},
    {harplayout::KeyLabel, K::Static, "Harp Key", 46, 17, 33, 8},
    {harplayout::OctaveBar, K::VScrollBar, "", 108, 2, 9, 23},
    {harplayout::OctaveLabel, K::Static, "Octave", 121, 3, 51, 8},
    {harplayout::HoleFrame, K::BlackFrame, "", 2, 29, 205, 36},
    // blow and draw
    {harplayout::Blow[0], K::PushButton, "C", col(1), 31, 20, 15},
    {harplayout::Draw[0], K::PushButton, "D", col(1), 48, 20, 15},
    {harplayout::Blow[1], K::PushButton, "E", col(2), 31, 20, 15},
    {harplayout::Draw[1], K::PushButton, "G", col(2), 48, 20, 15},
    {harplayout::Blow[2], K::PushButton, "G", col(3), 31, 20, 15},
    {harplayout::Draw[2], K::PushButton, "B", col(3), 48, 20, 15},
    {harplayout::Blow[3], K::PushButton, "C", col(4), 31, 20, 15},
    {harplayout::Draw[3], K::PushButton, "D", col(4), 48, 20, 15},
    {harplayout::Blow[4], K::PushButton, "E", col(5), 31, 20, 15},
    {harplayout::Draw[4], K::PushButton, "F", col(5), 48, 20, 15},
    {harplayout::Blow[5], K::PushButton, "G", col(6), 31, 20, 15},
    {harplayout::Draw[5], K::PushButton, "A", col(6), 48, 20, 15},
    {harplayout::Blow[6], K::PushButton, "C", col(7), 31, 20, 15},
    {harplayout::Draw[6], K::PushButton, "B", col(7), 48, 20, 15},
    {harplayout::Blow[7], K::PushButton, "E", col(8), 31, 20, 15},
    {harplayout::Draw[7], K::PushButton, "D", col(8), 48, 20, 15},
    {harplayout::Blow[8], K::PushButton, "G", col(9), 31, 20, 15},
    {harplayout::Draw[8], K::PushButton, "F", col(9), 48, 20, 15},
    {harplayout::Blow[9], K::PushButton, "C", col(10), 31, 20, 15},
    {harplayout::Draw[9], K::PushButton, "A", col(10), 48, 20, 15},
    // draw bends of holes 1-6
    {harplayout::Bend[0][0], K::PushButton, "C#", col(1), 68, 20, 10},
    {harplayout::Bend[0][1], K::PushButton, "F#", col(2), 68, 20, 10},
    {harplayout::Bend[1][1], K::PushButton, "F", col(2), 78, 20, 10},
    {harplayout::Bend[0][2], K::PushButton, "Bb", col(3), 68, 20, 10},
    {harplayout::Bend[1][2], K::PushButton, "A", col(3), 78, 20, 10},
    {harplayout::Bend[2][2], K::PushButton, "Ab", col(3), 88, 20, 10},
    {harplayout::Bend[0][3], K::PushButton, "C#", col(4), 68, 20, 10},
    {harplayout::Bend[0][5], K::PushButton, "Ab", col(6), 68, 20, 10},
    // blow bends of holes 8-10
    {harplayout::Bend[0][7], K::PushButton, "Eb", col(8), 16, 20, 10},
    {harplayout::Bend[0][8], K::PushButton, "F#", col(9), 16, 20, 10},
    {harplayout::Bend[0][9], K::PushButton, "B", col(10), 16, 20, 10},
    {harplayout::Bend[1][9], K::PushButton, "Bb", col(10), 6, 20, 10},
    // the tuning, under the holes that have no bends; its list opens over the dialog's edge
    {harplayout::TuningList, K::ComboBox, "", 128, 68, 77, 31},
    // the song's position on this harp, in a row below the holes
    {harplayout::PositionText, K::Static, "", 5, 101, 160, 9},
    {harplayout::Positions, K::PushButton, "&Positions...", 169, 99, 36, 12},
};

// The harp finder: the song's key and the player, the ranked harps in a fixed-width font
// so that their columns line up, the ranking rule, and the buttons.
constexpr ControlTemplate findHarp[] = {
    {findharp::SongKeyText, K::Static, "", 4, 4, 262, 9},
    {findharp::PlayerText, K::Static, "", 4, 15, 262, 9},
    {findharp::Profile, K::PushButton, "&Profile...", 276, 4, 50, 14},
    {findharp::Header, K::Static, "", 4, 30, 322, 9},
    {findharp::List, K::ListBox, "", 4, 40, 322, 110, Notify},
    {findharp::Rule, K::Static, "", 4, 154, 322, 34},
    {findharp::Use, K::DefPushButton, "&Use", 228, 192, 48, 14},
    {findharp::Close, K::PushButton, "Close", 280, 192, 46, 14},
};

// The player's profile: the techniques on the left, the owned harps by tuning on the right.
// The standard keys in four rows of three, the Low keys and High G in five rows beside them.
constexpr int keyColumn(int k) { return k < 12 ? 164 + 42 * (k % 3) : 296 + 42 * ((k - 12) % 3); }
constexpr int keyRow(int k) { return k < 12 ? 32 + 11 * (k / 3) : 32 + 11 * ((k - 12) / 3); }
constexpr ControlTemplate playerProfile[] = {
    {playerprofile::TechniquesBox, K::GroupBox, "Techniques I can play", 4, 4, 150, 96},
    {playerprofile::NoBends, K::RadioButton, "No draw bends", 10, 16, 140, 10, Group},
    {playerprofile::HalfBends, K::RadioButton, "Draw bends up to a &half step", 10, 28, 140, 10},
    {playerprofile::WholeBends, K::RadioButton, "Draw bends up to a &whole step", 10, 40, 140, 10},
    {playerprofile::StepAndAHalfBends, K::RadioButton, "Draw bends up to a step and a h&alf", 10, 52, 140, 10},
    {playerprofile::BlowBends, K::CheckBox, "&Blow bends", 10, 66, 140, 10, Group},
    {playerprofile::Overblows, K::CheckBox, "&Overblows", 10, 77, 140, 10},
    {playerprofile::Overdraws, K::CheckBox, "Over&draws", 10, 88, 140, 10},
    {playerprofile::HarpsBox, K::GroupBox, "Harps I own", 158, 4, 264, 96},
    {playerprofile::TuningLabel, K::Static, "Tuning:", 164, 17, 30, 8},
    {playerprofile::TuningList, K::ComboBox, "", 196, 15, 90, 98},
    {playerprofile::FirstKey + 0, K::CheckBox, "G", keyColumn(0), keyRow(0), 38, 10},
    {playerprofile::FirstKey + 1, K::CheckBox, "Ab", keyColumn(1), keyRow(1), 38, 10},
    {playerprofile::FirstKey + 2, K::CheckBox, "A", keyColumn(2), keyRow(2), 38, 10},
    {playerprofile::FirstKey + 3, K::CheckBox, "Bb", keyColumn(3), keyRow(3), 38, 10},
    {playerprofile::FirstKey + 4, K::CheckBox, "B", keyColumn(4), keyRow(4), 38, 10},
    {playerprofile::FirstKey + 5, K::CheckBox, "C", keyColumn(5), keyRow(5), 38, 10},
    {playerprofile::FirstKey + 6, K::CheckBox, "C#", keyColumn(6), keyRow(6), 38, 10},
    {playerprofile::FirstKey + 7, K::CheckBox, "D", keyColumn(7), keyRow(7), 38, 10},
    {playerprofile::FirstKey + 8, K::CheckBox, "Eb", keyColumn(8), keyRow(8), 38, 10},
    {playerprofile::FirstKey + 9, K::CheckBox, "E", keyColumn(9), keyRow(9), 38, 10},
    {playerprofile::FirstKey + 10, K::CheckBox, "F", keyColumn(10), keyRow(10), 38, 10},
    {playerprofile::FirstKey + 11, K::CheckBox, "F#", keyColumn(11), keyRow(11), 38, 10},
    {playerprofile::FirstLowKey + 0, K::CheckBox, "Low G", keyColumn(12), keyRow(12), 40, 10},
    {playerprofile::FirstLowKey + 1, K::CheckBox, "Low Ab", keyColumn(13), keyRow(13), 40, 10},
    {playerprofile::FirstLowKey + 2, K::CheckBox, "Low A", keyColumn(14), keyRow(14), 40, 10},
    {playerprofile::FirstLowKey + 3, K::CheckBox, "Low Bb", keyColumn(15), keyRow(15), 40, 10},
    {playerprofile::FirstLowKey + 4, K::CheckBox, "Low B", keyColumn(16), keyRow(16), 40, 10},
    {playerprofile::FirstLowKey + 5, K::CheckBox, "Low C", keyColumn(17), keyRow(17), 40, 10},
    {playerprofile::FirstLowKey + 6, K::CheckBox, "Low C#", keyColumn(18), keyRow(18), 40, 10},
    {playerprofile::FirstLowKey + 7, K::CheckBox, "Low D", keyColumn(19), keyRow(19), 40, 10},
    {playerprofile::FirstLowKey + 8, K::CheckBox, "Low Eb", keyColumn(20), keyRow(20), 40, 10},
    {playerprofile::FirstLowKey + 9, K::CheckBox, "Low E", keyColumn(21), keyRow(21), 40, 10},
    {playerprofile::FirstLowKey + 10, K::CheckBox, "Low F", keyColumn(22), keyRow(22), 40, 10},
    {playerprofile::FirstLowKey + 11, K::CheckBox, "Low F#", keyColumn(23), keyRow(23), 40, 10},
    {playerprofile::FirstLowKey + 12, K::CheckBox, "High G", keyColumn(24), keyRow(24), 40, 10},
    {playerprofile::AllKeys, K::PushButton, "All &keys", 164, 81, 58, 13},
    {playerprofile::NoKeys, K::PushButton, "&None", 228, 81, 58, 13},
    {playerprofile::OwnedCount, K::Static, "", 4, 108, 150, 9},
    {playerprofile::Ok, K::DefPushButton, "OK", 326, 106, 46, 14},
    {playerprofile::Cancel, K::PushButton, "Cancel", 376, 106, 46, 14},
};

constexpr ControlTemplate midiSetup[] = {
    {midisetup::DeviceLabel, K::Static, "Midi Output device:", 4, 8, 66, 8},
    {midisetup::DeviceList, K::ComboBox, "", 73, 6, 105, 39},
    {midisetup::Ok, K::DefPushButton, "OK", 116, 25, 30, 14},
    {midisetup::Cancel, K::PushButton, "Cancel", 147, 25, 30, 14},
};

// The built-in synthesizer's sound; the status line says when it does not apply.
constexpr ControlTemplate soundSetup[] = {
    {soundsetup::SoundFontLabel, K::Static, "SoundFont:", 6, 6, 60, 8},
    {soundsetup::SoundFontList, K::ComboBox, "", 6, 16, 190, 80},
    {soundsetup::Browse, K::PushButton, "Browse...", 200, 15, 44, 14},
    {soundsetup::Status, K::Static, "", 6, 33, 238, 16},
    {soundsetup::GainLabel, K::Static, "Gain (0.0 - 2.0):", 6, 54, 64, 8},
    {soundsetup::Gain, K::Edit, "", 72, 52, 36, 12},
    {soundsetup::Reverb, K::CheckBox, "Reverb", 6, 70, 44, 10},
    {soundsetup::RoomSizeLabel, K::Static, "Room size:", 60, 71, 40, 8},
    {soundsetup::RoomSize, K::Edit, "", 100, 69, 36, 12},
    {soundsetup::ReverbLevelLabel, K::Static, "Level:", 146, 71, 24, 8},
    {soundsetup::ReverbLevel, K::Edit, "", 172, 69, 36, 12},
    {soundsetup::Chorus, K::CheckBox, "Chorus", 6, 86, 44, 10},
    {soundsetup::ChorusLevelLabel, K::Static, "Level:", 60, 87, 40, 8},
    {soundsetup::ChorusLevel, K::Edit, "", 100, 85, 36, 12},
    {soundsetup::PolyphonyLabel, K::Static, "Polyphony:", 6, 104, 50, 8},
    {soundsetup::Polyphony, K::Edit, "", 72, 102, 36, 12},
    {soundsetup::AudioOutputLabel, K::Static, "Audio output:", 6, 122, 50, 8},
    {soundsetup::AudioOutput, K::ComboBox, "", 60, 120, 76, 40},
    {soundsetup::SampleRateLabel, K::Static, "Sample rate:", 146, 122, 46, 8},
    {soundsetup::SampleRate, K::ComboBox, "", 196, 120, 48, 40},
    {soundsetup::Test, K::PushButton, "Test", 6, 142, 50, 14},
    {soundsetup::Ok, K::DefPushButton, "OK", 140, 142, 50, 14},
    {soundsetup::Cancel, K::PushButton, "Cancel", 194, 142, 50, 14},
};

// Listening: the input and its level with a live meter, and how strictly notes are judged.
constexpr ControlTemplate listenSetup[] = {
    {listensetup::DeviceLabel, K::Static, "&Input device:", 6, 8, 52, 8},
    {listensetup::DeviceList, K::ComboBox, "", 60, 6, 170, 80},
    {listensetup::Status, K::Static, "", 6, 22, 224, 16},
    {listensetup::GainLabel, K::Static, "Input &level:", 6, 44, 52, 8},
    {listensetup::GainBar, K::HScrollBar, "", 60, 43, 130, 9},
    {listensetup::GainText, K::Static, "", 196, 44, 34, 8},
    {listensetup::LevelLabel, K::Static, "Heard:", 6, 59, 52, 8},
    {listensetup::LevelMeter, K::ProgressBar, "", 60, 58, 130, 9},
    {listensetup::LevelText, K::Static, "", 196, 59, 34, 8},
    {listensetup::TimeLabel, K::Static, "&Time tolerance (ms, 0 - 2000):", 6, 78, 124, 8},
    {listensetup::TimeTolerance, K::Edit, "", 132, 76, 30, 12},
    {listensetup::PitchLabel, K::Static, "&Pitch tolerance (cents, 5 - 50):", 6, 94, 124, 8},
    {listensetup::PitchTolerance, K::Edit, "", 132, 92, 30, 12},
    {listensetup::DelayLabel, K::Static, "Input &delay (ms, 0 - 1000):", 6, 110, 124, 8},
    {listensetup::Delay, K::Edit, "", 132, 108, 30, 12},
    {listensetup::MeasureDelay, K::PushButton, "&Measure the Delay...", 166, 107, 64, 14},
    {listensetup::Ok, K::DefPushButton, "OK", 126, 130, 50, 14},
    {listensetup::Cancel, K::PushButton, "Cancel", 180, 130, 50, 14},
};

// Eight clicks, a note played with each (or the clicks heard back): the delay heard.
constexpr ControlTemplate measureDelay[] = {
    {measuredelay::Instructions, K::Static, "", 6, 6, 208, 24},
    {measuredelay::LoopBack, K::CheckBox, "&Loop-back: the input hears the clicks from the speakers", 6, 34, 208, 10,
     Group},
    {measuredelay::Start, K::PushButton, "&Start", 6, 50, 50, 14},
    {measuredelay::Result, K::Static, "", 62, 50, 152, 24},
    {measuredelay::Ok, K::DefPushButton, "OK", 110, 80, 50, 14},
    {measuredelay::Cancel, K::PushButton, "Cancel", 164, 80, 50, 14},
};

// Only the displayed track is transposed; the choices of other tracks, a range and a
// direction stay in the dialog, greyed out.
constexpr ControlTemplate tDialog[] = {
    {tdialog::Notice, K::Static, "This version will transpose the displayed track", 8, 4, 154, 16},
    {tdialog::TracksGroup, K::GroupBox, "Select Tracks to transpose", 4, 22, 162, 42, Disabled},
    {tdialog::DisplayedTrack, K::RadioButton, "Displayed Track", 10, 33, 70, 10, Disabled | Group},
    {tdialog::AllTracks, K::RadioButton, "All Tracks", 86, 33, 60, 10, Disabled},
    {tdialog::FromTrack, K::RadioButton, "From", 10, 48, 30, 10, Disabled},
    {tdialog::FromEdit, K::Edit, "", 42, 47, 24, 12, Disabled},
    {tdialog::ToLabel, K::Static, "to", 70, 49, 10, 8, Disabled},
    {tdialog::ToEdit, K::Edit, "", 82, 47, 24, 12, Disabled},
    {tdialog::StepsGroup, K::GroupBox, "", 4, 66, 110, 28, Disabled},
    {tdialog::Steps, K::RadioButton, "", 10, 77, 10, 10, Disabled | Group},
    {tdialog::StepsEdit, K::Edit, "", 22, 76, 24, 12, Disabled},
    {tdialog::StepsLabel, K::Static, "Half steps", 50, 78, 40, 8, Disabled},
    {tdialog::DirectionGroup, K::GroupBox, "", 118, 66, 48, 28, Disabled},
    {tdialog::Down, K::RadioButton, "Down", 124, 74, 36, 9, Disabled | Group},
    {tdialog::Up, K::RadioButton, "Up", 124, 83, 36, 9, Disabled},
    {tdialog::SemitoneBar, K::HScrollBar, "", 8, 109, 75, 10},
    {tdialog::ValueLabel, K::Static, "", 8, 121, 75, 8},
    {tdialog::Ok, K::DefPushButton, "OK", 122, 100, 40, 14},
    {tdialog::Cancel, K::PushButton, "Cancel", 122, 117, 40, 14},
};

constexpr DialogTemplate templates[] = {
    {"BOTTOMTOOLBAR2", "", "Helv", 8, 0, 0, 337, 47, ui::DsChild, bottomToolbar2},
    {"TOPTOOLBAR", "", "Helv", 8, 0, 0, 337, 17, ui::DsChild, topToolbar},
    {"PLAYLISTDLG", "Play List", "Helv", 8, 0, 0, 327, 167, ModalStyle, playListDlg},
    {"CHOOSETUNE", "Choose Tune", "Helv", 8, 0, 0, 267, 167, ModalStyle, chooseTuneDlg},
    {"TABREADING", "Read Tabs As", "Helv", 8, 0, 0, 208, 116, ModalStyle, tabReadingDlg},
    {"STATISTICS", "Statistics", "Helv", 8, 70, 129, 160, 61, ModelessStyle, statisticsDlg},
    {"HARPLAYOUT", "HarpLayout", "Helv", 8, 75, 125, 210, 114, ModelessStyle, harpLayout},
    {"MIDISETUP", "MidiSetup", "Helv", 8, 0, 0, 180, 48, ModalStyle, midiSetup},
    {"TDIALOG", "Transpose Music", "Helv", 8, 0, 0, 170, 134, ModalStyle, tDialog},
    {"SOUNDSETUP", "Sound Setup", "Helv", 8, 0, 0, 250, 162, ModalStyle, soundSetup},
    {"PRACTICEBAR", "", "Helv", 8, 0, 0, 337, 14, ui::DsChild, practiceBar},
    {"SPEEDTRAINER", "Speed Up Each Pass", "Helv", 8, 0, 0, 136, 96, ModalStyle, speedTrainer},
    {"FINDHARP", "Find Harp", "Helv", 8, 0, 0, 330, 210, ModalStyle, findHarp},
    {"PLAYERPROFILE", "Player Profile", "Helv", 8, 0, 0, 426, 124, ModalStyle, playerProfile},
    {"LISTENSETUP", "Listen Setup", "Helv", 8, 0, 0, 236, 150, ModalStyle, listenSetup},
    {"MEASUREDELAY", "Measure the Delay", "Helv", 8, 0, 0, 220, 100, ModalStyle, measureDelay},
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
