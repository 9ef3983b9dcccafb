#include "AppResources.h"

namespace qorvina::res {
namespace {

using ui::MenuItem;
using ui::MenuPopup;

// The eight recent files are placeholders that the program names (and hides while unused).
constexpr MenuItem fileItems[] = {
    {"&New", cmd::FileNew},   {"&Open", cmd::FileOpen},     {"A&dd to Play List...", cmd::FileAddToPlayList},
    {"&Save", cmd::FileSave},
    {"Save &As...", cmd::FileSaveAs}, {"Save As &MIDI...", cmd::SaveAsMidi}, {"&Export Tab...", cmd::ExportTab},
    {"&Print...", cmd::Print},        {"&Close", cmd::FileClose}, {nullptr, 0},
    {"&1", cmd::FileRecent1},     {"&2", cmd::FileRecent1 + 1}, {"&3", cmd::FileRecent1 + 2},
    {"&4", cmd::FileRecent1 + 3}, {"&5", cmd::FileRecent1 + 4}, {"&6", cmd::FileRecent1 + 5},
    {"&7", cmd::FileRecent1 + 6}, {"&8", cmd::FileRecent1 + 7}, {nullptr, 0},
    {"E&xit", cmd::Exit},
};
constexpr MenuItem viewItems[] = {
    {"Harp &Layout", cmd::HarpLayout},
    {"&Statistics", cmd::Statistics},
    {nullptr, 0},
    {"Zoom &In", cmd::ZoomIn},
    {"Zoom &Out", cmd::ZoomOut},
    {"&Actual Size", cmd::ActualSize},
};
constexpr MenuItem playerItems[] = {
    {"&Play", cmd::Play},          {"&Stop", cmd::Stop},          {"&Rewind", cmd::Rewind},
    {"Back a &Bar", cmd::BarBack}, {"&Forward a Bar", cmd::BarForward},
    {"Back a Be&at", cmd::BeatBack}, {"Forward a Bea&t", cmd::BeatForward},
    {nullptr, 0},                  {"Pr&ev Song", cmd::PrevSong}, {"&Next Song", cmd::NextSong},
    {"Play &List", cmd::PlayList}, {nullptr, 0},                  {"Reset &MIDI", cmd::ResetMidi},
};
constexpr MenuItem musicItems[] = {
    {"&Transpose", cmd::Transpose},
    {nullptr, 0},
    {"Find &Harp...", cmd::FindHarp},
    {"Player &Profile...", cmd::PlayerProfile},
};
constexpr MenuItem optionItems[] = {
    {"Show &Notes", cmd::ShowNotes},
    {"Show L&yrics", cmd::ShowLyrics},
    {"&Loop", cmd::Loop},
    {"Show the &Melody Track", cmd::ShowMelody},
    {"Read Tabs &As...", cmd::TabReading},
    {"&Remember Song Settings", cmd::RememberSongSettings},
    {nullptr, 0},
    {"Tab Notation: &Classic (+4 4 4')", cmd::TabNotationFirst},
    {"Tab Notation: &Signs (+4 -4 -4')", cmd::TabNotationFirst + 1},
    {"Tab Notation: &Draw Plain (4+ 4)", cmd::TabNotationFirst + 2},
    {"Tab Notation: Le&tters (4B 4D 4Db)", cmd::TabNotationFirst + 3},
    {"Tab Notation: &b Bends (-3b -3bb)", cmd::TabNotationFirst + 4},
    {nullptr, 0},
    {"Overblows and Overdraws: o (&1)", cmd::OverMarksFirst},
    {"Overblows and Overdraws: o, od (&2)", cmd::OverMarksFirst + 1},
    {"Overblows and Overdraws: ob, od (&3)", cmd::OverMarksFirst + 2},
};
constexpr MenuItem practiceItems[] = {
    {"Set Loop &Start", cmd::SetLoopStart}, {"Set Loop &End", cmd::SetLoopEnd},
    {"&Clear Loop", cmd::ClearLoop},        {nullptr, 0},
    {"Speed &Down", cmd::SpeedDown},        {"Speed &Up", cmd::SpeedUp},
    {"Speed Up Each &Pass...", cmd::SpeedUpEachPass}, {nullptr, 0},
    {"Count-In &Off", cmd::CountInOff},     {"Count-In One &Bar", cmd::CountInOneBar},
    {"Count-In &Two Bars", cmd::CountInTwoBars}, {"&Metronome", cmd::Metronome},
    {nullptr, 0},                           {"&Listen", cmd::Listen},
    {"&Wait for Me", cmd::WaitForMe},       {"&Follow Me", cmd::FollowMe},
};
constexpr MenuItem setupItems[] = {
    {"&Midi Setup", cmd::MidiSetup}, {"&Sound Setup", cmd::SoundSetup}, {"&Listen Setup", cmd::ListenSetup}};
constexpr MenuItem helpItems[] = {{"&Keyboard Shortcuts", cmd::KeyboardShortcuts}, {"&About", cmd::About}};

constexpr MenuPopup menu2[] = {
    {"&File", fileItems},       {"&View", viewItems},     {"&Player", playerItems},
    {"&Music", musicItems},     {"P&ractice", practiceItems}, {"&Options", optionItems},
    {"&Setup", setupItems},
    {"&Help", helpItems},
};

} // namespace

std::span<const ui::MenuPopup> mainMenu() { return menu2; }

} // namespace qorvina::res
