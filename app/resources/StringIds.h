// The string numbers of the string table: the hint line's prompts. Each number is written
// here once; the string table and the hint table use these names.
#pragma once

namespace qorvina::res::str {

/// The hint line's idle text. The string table deliberately has no such string, so the
/// line rests empty.
constexpr int IdleText = 1712;

// Prompts of the commands and the transport toolbar's controls.
constexpr int HarpKeyHint = 1713, TrackListHint = 1714, AboutHint = 1715, ExitHint = 1717;
constexpr int HarpLayoutHint = 1718, LoopHint = 1719, MidiSetupHint = 1720, NextSongHint = 1721;
constexpr int OpenHint = 1722, PlayHint = 1723, PlayListHint = 1724, PrevSongHint = 1725;
constexpr int ResetMidiHint = 1727, RewindHint = 1728, ShowNotesHint = 1729;
constexpr int SoundSetupHint = 1730, StatisticsHint = 1731, StopHint = 1732;
constexpr int TransposeHint = 1733, PlayModeHint = 1751, TempoHint = 1752;
constexpr int ExportTabHint = 1790, PrintHint = 1791, SaveAsMidiHint = 1792;
constexpr int ZoomInHint = 1770, ZoomOutHint = 1771, ActualSizeHint = 1772;
constexpr int ShowMelodyHint = 1773, TabReadingHint = 1774;
constexpr int FindHarpHint = 1753, PlayerProfileHint = 1754;
constexpr int ShowLyricsHint = 1760;
// Prompts of the set-list commands, the recent files and the per-song memory's option.
constexpr int NewHint = 1780, SaveHint = 1781, SaveAsHint = 1782, FileCloseHint = 1783;
constexpr int RecentFileHint = 1784, RememberSongSettingsHint = 1785, AddToPlayListHint = 1786;

// Prompts of practice playback.
constexpr int SetLoopStartHint = 1800, SetLoopEndHint = 1801, ClearLoopHint = 1802;
constexpr int SpeedUpEachPassHint = 1803, CountInOffHint = 1804, CountInOneBarHint = 1805;
constexpr int CountInTwoBarsHint = 1806, MetronomeHint = 1807, SpeedDownHint = 1808;
constexpr int SpeedUpHint = 1809, BarBackHint = 1810, BarForwardHint = 1811, BeatBackHint = 1812;
constexpr int BeatForwardHint = 1813, KeyboardShortcutsHint = 1814, SpeedBarHint = 1815;
constexpr int ListenHint = 1816, WaitForMeHint = 1817, ListenSetupHint = 1818, FollowMeHint = 1821;

// Prompts of the tab notations and the overblow marks.
constexpr int TabNotationHint = 1819, OverMarksHint = 1820;

// Prompts of the window menu's commands.
constexpr int ArrangeHint = 1735, CloseHint = 1736, HotKeyHint = 1737, HScrollHint = 1738;
constexpr int KeyMenuHint = 1739, MaximizeHint = 1740, MinimizeHint = 1741;
constexpr int MouseMenuHint = 1742, MoveHint = 1743, NextWindowHint = 1744;
constexpr int PrevWindowHint = 1745, RestoreHint = 1746, ScreenSaveHint = 1747;
constexpr int SizeHint = 1748, TaskListHint = 1749, VScrollHint = 1750;

} // namespace qorvina::res::str
