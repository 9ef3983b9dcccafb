// The control numbers of the dialog and toolbar templates, one namespace a template. Each
// number is written here once; the templates, the dialogs that bind the controls, the hint
// table and the tests use these names. A button that sends a menu command carries that
// command's number.
#pragma once

#include "CommandIds.h"

#include "Controls.h"

namespace qorvina::res::ctl {

/// BOTTOMTOOLBAR2, the transport toolbar.
namespace bar2 {
constexpr int Rewind = cmd::Rewind, Stop = cmd::Stop, Play = cmd::Play;
constexpr int PrevSong = cmd::PrevSong, PlayList = cmd::PlayList, NextSong = cmd::NextSong;
constexpr int HarpKey = 10049, NoteDisplay = 10044, TrackLabel = 111, TrackList = 10026;
constexpr int TempoBar = 10047, BeatLight = 10060, TempoText = 10053, PlayMode = 10046;
constexpr int BeatCounter = 10045, HintLine = 10028, HintFrame = 112;
/// The button beside the harp key caption that opens Find Harp.
constexpr int FindHarp = cmd::FindHarp;
} // namespace bar2

/// TOPTOOLBAR: every button sends the menu command of its number.
namespace topbar {
constexpr int Open = cmd::FileOpen, HarpLayout = cmd::HarpLayout, Statistics = cmd::Statistics;
constexpr int ResetMidi = cmd::ResetMidi;
} // namespace topbar

/// PLAYLISTDLG.
namespace playlist {
constexpr int Title = 101, DropHint = 102, List = 10097;
constexpr int Select = ui::IDOK, Close = ui::IDCANCEL;
constexpr int Add = 10098, Remove = 10099, MoveUp = 10100, MoveDown = 10101;
} // namespace playlist

/// TABREADING: how a text tab marks blow and draw, one radio button a notation from
/// FirstNotation (found from the text, then the tab notations: classic +4 4, signs +4 -4,
/// draw-plain 4+ 4, letters 4B 4D, b-bends -3b).
namespace tabreading {
constexpr int Label = 101, FirstNotation = 10200, NotationCount = 6;
constexpr int Ok = ui::IDOK, Cancel = ui::IDCANCEL;
} // namespace tabreading

/// CHOOSETUNE: the tunes of an ABC file, one to open.
namespace choosetune {
constexpr int Title = 101, List = 10098;
constexpr int Open = ui::IDOK, Cancel = ui::IDCANCEL;
} // namespace choosetune

/// STATISTICS: the seven count fields stand at FirstField + 0 .. 6 (normal blow, normal
/// draw, draw bends, blow bends, overblows, overdraws, unavailable).
namespace statistics {
constexpr int Close = ui::IDOK;
constexpr int NormalBlowLabel = 101, NormalDrawLabel = 102, DrawBendLabel = 103, BlowBendLabel = 104;
constexpr int OverblowLabel = 105, OverdrawLabel = 106, UnavailableLabel = 107;
constexpr int FirstField = 10074, FieldCount = 7;
} // namespace statistics

/// HARPLAYOUT. The hole buttons by hole index 0-9: Blow and Draw (holes 7-10 number their
/// draw button before the blow button), and the bends (draw bends of holes 1-6, blow bends
/// of holes 8-10).
namespace harplayout {
constexpr int Close = ui::IDOK;
constexpr int Next5th = 10072, Prev5th = 10073, KeyList = 10020, OctaveBar = 10048, OctaveLabel = 10054;
constexpr int KeyLabel = 100, HoleFrame = 104;
constexpr int Blow[10] = {10000, 10002, 10004, 10006, 10008, 10010, 10013, 10015, 10017, 10019};
constexpr int Draw[10] = {10001, 10003, 10005, 10007, 10009, 10011, 10012, 10014, 10016, 10018};
/// The bend buttons by depth (one, two, three half steps) and hole; 0 where the harp offers
/// no such note.
constexpr int Bend[3][10] = {
    {10030, 10032, 10035, 10036, 0, 10037, 0, 10038, 10039, 10040},
    {0, 10031, 10034, 0, 0, 0, 0, 0, 0, 10041},
    {0, 0, 10033, 0, 0, 0, 0, 0, 0, 0},
};
/// The lowest and highest hole button numbers.
constexpr int FirstHole = 10000, LastHole = 10041;
/// The tuning list beside the bends.
constexpr int TuningList = 14003;
/// The song's position on the chosen harp, and the button that lists the harps of the
/// first four positions.
constexpr int PositionText = 14004, Positions = 14005;
} // namespace harplayout

/// FINDHARP: the song's key, the player, the ranked harps and the rule.
namespace findharp {
constexpr int Close = ui::IDCANCEL;
constexpr int SongKeyText = 14050, PlayerText = 14051, Profile = 14052, Header = 14053;
constexpr int List = 14054, Rule = 14055, Use = 14056;
} // namespace findharp

/// PLAYERPROFILE: the draw bend depth (radio buttons none .. step and a half), the other
/// techniques, and the owned keys of the tuning in the list: G .. F# (FirstKey + 0 .. 11), then
/// Low G .. Low F# and High G (FirstLowKey + 0 .. 12, key indices 12 .. 24).
namespace playerprofile {
constexpr int Ok = ui::IDOK, Cancel = ui::IDCANCEL;
constexpr int TechniquesBox = 101, HarpsBox = 102, TuningLabel = 103;
constexpr int NoBends = 14020, HalfBends = 14021, WholeBends = 14022, StepAndAHalfBends = 14023;
constexpr int BlowBends = 14024, Overblows = 14025, Overdraws = 14026;
constexpr int TuningList = 14027, FirstKey = 14030;
constexpr int AllKeys = 14042, NoKeys = 14043, OwnedCount = 14044;
constexpr int FirstLowKey = 14060; ///< to FirstLowKey + 12
/// The check box of a key index (0-24).
constexpr int keyButton(int key) { return key < 12 ? FirstKey + key : FirstLowKey + key - 12; }
} // namespace playerprofile

/// MIDISETUP.
namespace midisetup {
constexpr int DeviceLabel = 101, DeviceList = 10050, Ok = 10051, Cancel = 10052;
} // namespace midisetup

/// SOUNDSETUP: the built-in synthesizer's sound.
namespace soundsetup {
constexpr int SoundFontLabel = 101, SoundFontList = 10110, Browse = 10111, Status = 10112;
constexpr int GainLabel = 102, Gain = 10113, Reverb = 10114, RoomSizeLabel = 103, RoomSize = 10115;
constexpr int ReverbLevelLabel = 104, ReverbLevel = 10116, Chorus = 10117, ChorusLevelLabel = 105;
constexpr int ChorusLevel = 10118, PolyphonyLabel = 106, Polyphony = 10119, AudioOutputLabel = 107;
constexpr int AudioOutput = 10120, SampleRateLabel = 108, SampleRate = 10121;
constexpr int Ok = 10122, Cancel = 10123, Test = 10124;
} // namespace soundsetup

/// TDIALOG. Only the semitone bar, its value and OK / Cancel work; the choices of other
/// tracks, a range and a direction stay greyed out.
namespace tdialog {
constexpr int Notice = 114, TracksGroup = 102, DisplayedTrack = 10061, AllTracks = 10062;
constexpr int FromTrack = 10063, FromEdit = 10065, ToLabel = 106, ToEdit = 10066;
constexpr int StepsGroup = 110, Steps = 10064, StepsEdit = 108, StepsLabel = 109;
constexpr int DirectionGroup = 113, Down = 10068, Up = 10067;
constexpr int SemitoneBar = 10069, ValueLabel = 10070;
constexpr int Ok = ui::IDOK, Cancel = ui::IDCANCEL;
} // namespace tdialog

/// PRACTICEBAR, under the transport toolbar: the speed and what the loop is doing.
namespace practicebar {
constexpr int SpeedBar = 10135, SpeedText = 10136, PassText = 10137, LoopText = 10138;
} // namespace practicebar

/// SPEEDTRAINER, the Speed Up Each Pass dialog.
namespace speedtrainer {
constexpr int On = 10140, Start = 10141, Step = 10142, Target = 10143;
constexpr int StartLabel = 101, StepLabel = 102, TargetLabel = 103;
constexpr int Ok = ui::IDOK, Cancel = ui::IDCANCEL;
} // namespace speedtrainer

/// LISTENSETUP, the Listen Setup dialog.
namespace listensetup {
constexpr int DeviceLabel = 101, DeviceList = 10185, Status = 10186, GainLabel = 102, GainBar = 10187;
constexpr int GainText = 10188, LevelLabel = 103, LevelMeter = 10189, LevelText = 10190;
constexpr int TimeLabel = 104, TimeTolerance = 10191, PitchLabel = 105, PitchTolerance = 10192;
constexpr int DelayLabel = 106, Delay = 10270, MeasureDelay = 10271;
constexpr int Ok = ui::IDOK, Cancel = ui::IDCANCEL;
} // namespace listensetup

namespace measuredelay {
constexpr int Instructions = 101, LoopBack = 10272, Start = 10273, Result = 10274;
constexpr int Ok = ui::IDOK, Cancel = ui::IDCANCEL;
} // namespace measuredelay

} // namespace qorvina::res::ctl
