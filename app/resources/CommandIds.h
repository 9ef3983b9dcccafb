// The command numbers: what a menu item, a toolbar button or a window-menu entry sends
// to the main window. Each number is written here once; the menu, the templates, the
// hint table, the command table and the tests use these names.
#pragma once

namespace qorvina::res {

/// Command numbers of the menu and the toolbar buttons.
namespace cmd {
constexpr int FileNew = 4000, FileSave = 4001, FileSaveAs = 4002, FileClose = 4003;
constexpr int FileAddToPlayList = 4004;
constexpr int FileOpen = 10022, Exit = 10084;
constexpr int ExportTab = 4010, Print = 4011, SaveAsMidi = 4012;
constexpr int HarpLayout = 10082, Statistics = 10081;
constexpr int Play = 10023, Stop = 10024, Rewind = 10025;
constexpr int PrevSong = 10094, NextSong = 10095, PlayList = 10096, ResetMidi = 10093;
constexpr int Transpose = 10085, ShowNotes = 10086, Loop = 10092;
constexpr int MidiSetup = 10087, SoundSetup = 10088, About = 10089;
constexpr int ZoomIn = 10130, ZoomOut = 10131, ActualSize = 10132;
constexpr int ShowMelody = 10133, TabReading = 10134;
// Practice: the loop, the speed, the trainer, the clicks; seeking by bar and beat.
constexpr int SetLoopStart = 10120, SetLoopEnd = 10121, ClearLoop = 10122, SpeedUpEachPass = 10123;
constexpr int CountInOff = 10124, CountInOneBar = 10125, CountInTwoBars = 10126, Metronome = 10127;
constexpr int SpeedDown = 10128, SpeedUp = 10129;
constexpr int BarBack = 10150, BarForward = 10151, BeatBack = 10152, BeatForward = 10153;
constexpr int KeyboardShortcuts = 10154;
constexpr int Listen = 10180, WaitForMe = 10181, ListenSetup = 10182, FollowMe = 10183;
constexpr int FindHarp = 14001, PlayerProfile = 14002;
constexpr int ShowLyrics = 10170;
/// The recent files of the File menu: FileRecent1 + 0 .. 7.
constexpr int FileRecent1 = 4021;
constexpr int RememberSongSettings = 10195;
/// Options: the tab notation (TabNotationFirst + 0 .. 4 in the order of harp::TabNotation) and
/// the overblow and overdraw marks (OverMarksFirst + 0 .. 2, as harp::OverMarks).
constexpr int TabNotationFirst = 10200, OverMarksFirst = 10210;
} // namespace cmd

/// The window menu's commands, as the hint line names them.
namespace syscmd {
constexpr int Size = 0xF000, Move = 0xF010, Minimize = 0xF020, Maximize = 0xF030;
constexpr int NextWindow = 0xF040, PrevWindow = 0xF050, Close = 0xF060, VScroll = 0xF070;
constexpr int HScroll = 0xF080, MouseMenu = 0xF090, KeyMenu = 0xF100, Arrange = 0xF110;
constexpr int Restore = 0xF120, TaskList = 0xF130, ScreenSave = 0xF140, HotKey = 0xF150;
} // namespace syscmd

} // namespace qorvina::res
