// The command-line side of the program: `qorvina --tab ...` prints the tablature of a
// song without a display or a sound device, `qorvina --rank ...` ranks the harps for it,
// plus --help and --version.
#pragma once

#include "HarpFinder.h"
#include "TextTab.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qorvina::shell {

/// Exit statuses of the command line.
inline constexpr int kExitLoaded = 0;    ///< a song was loaded (or help/version shown)
inline constexpr int kExitNotLoaded = 1; ///< the file could not be loaded
inline constexpr int kExitUsage = 2;     ///< bad options

/// The one-line usage text.
std::string usageText(const std::string &program);
/// The usage of --export.
std::string exportUsageText(const std::string &program);

/// The options that choose the harp, the track and the file of a command-line song.
struct TabOptions {
    int key = 5;     ///< index into harpKeyTable, C
    int octave = 5;
    int tuning = 0;  ///< index into tunings(), Richter
    int track = -1;  ///< -1: the slot the load chose
    bool notes = false;
    bool melody = false; ///< --melody: the slot the melody heuristic picks (--track still wins)
    harp::TabNotation notation = harp::TabNotation::Classic; ///< --notation NAME[,MARKS]
    harp::OverMarks overMarks = harp::OverMarks::O;
    int tune = 0;        ///< --tune: the X: number of the ABC tune to open; 0 the first
    import::TabNotation reading = import::TabNotation::Auto; ///< --read-as: how a text tab is read
    std::string file;
    // --rank only
    harp::PlayerSkills skills;          ///< --can
    std::vector<int> tunings{0};        ///< --tunings, Richter alone unless told
};
/// Parses --key, --octave, --tuning, --track, --notes, --notation and one FILE; an error text when they
/// are not usable, else an empty one. For --rank (rank set) it parses --track, --melody, --can,
/// --tunings and one FILE instead.
std::string parseTabOptions(const std::vector<std::string> &args, TabOptions &options,
                            bool rank = false);

/// A song loaded for the command line, with what a window would show of it.
struct CommandSong {
    bool loaded = false;
    std::string title;
    std::vector<std::string> trackList;
    int selected = 0;
};
/// Sets the harp from the options and loads their file through the play list as the window
/// does, message boxes written to err as lines; then shows the chosen --track. The song stays
/// in the track store and the note list; the caller clears the play list when done.
CommandSong loadCommandSong(const TabOptions &options, std::ostream &err);

/// A command that runCommandLine hands its whole argument list to.
using CommandLineHandler = std::function<int(const std::string &program,
                                             const std::vector<std::string> &args,
                                             std::ostream &out, std::ostream &err)>;
/// Installs the handler of --export (the sheet writer, which needs Qt's painting); without
/// one --export is an unknown option.
void setExportCommand(CommandLineHandler handler);

/// Handles the options that do not start the window: --help, --version, --tab and --lyrics.
/// args are the program's arguments without the program name. Returns the exit status,
/// or nothing when the arguments are for the window program.
std::optional<int> runCommandLine(const std::string &program, const std::vector<std::string> &args,
                                  std::ostream &out, std::ostream &err);

/// `--tab [--key NAME] [--octave N] [--track SLOT] [--notes] FILE` (args after --tab):
/// loads FILE through the play list as the program does and prints the window title,
/// the track list, the harp caption, one line per display note and the hole usage.
int runTabCommand(const std::string &program, const std::vector<std::string> &args,
                  std::ostream &out, std::ostream &err);

/// `--lyrics FILE` (args after --lyrics): loads FILE as the program does and prints one line
/// per syllable (tick, syllable, and a slash or backslash where a line or paragraph ends,
/// tab-separated), then the karaoke information lines. Exit statuses as for --tab.
int runLyricsCommand(const std::string &program, const std::vector<std::string> &args,
                     std::ostream &out, std::ostream &err);

/// `--rank [--track SLOT] [--melody] [--can LIST] [--tunings LIST] FILE` (args after --rank): loads FILE
/// as --tab does and prints the ranking of every key (the Low keys and High G too), the song
/// moved by up to two octaves, in each tuning of the list for the shown track: a header line and one tab-separated row per harp.
int runRankCommand(const std::string &program, const std::vector<std::string> &args,
                   std::ostream &out, std::ostream &err);

/// `--judge RECORDING.wav [--key NAME] [--octave N] [--tuning NAME] [--track SLOT]
/// [--tolerance MS] SONG.mid` (args after --judge, the recording first): reads the WAV file,
/// loads the song as --tab does and judges the recording (its time 0 the song's tick 0)
/// against the shown track: one line per display note (start tick, end tick, key, tab text,
/// right / wrong / missed, and for a wrong note the heard key, its tab text and cents,
/// tab-separated), then the score. Exit statuses as for --tab; 2 also for a recording that
/// is not a WAV file it can read.
int runJudgeCommand(const std::string &program, const std::vector<std::string> &args,
                    std::ostream &out, std::ostream &err);
std::string judgeUsageText(const std::string &program);

/// `--to-midi OUT.mid [--key NAME] [--octave N] [--tuning NAME] [--tune N] [--read-as NAME] IN`
/// (args after --to-midi): writes the Standard MIDI File that IN (an ABC tune, a MusicXML score,
/// a text tab, or a MIDI file, copied) is read as. 0 written, 1 IN could not be read, 2 bad
/// options or OUT could not be written.
int runToMidiCommand(const std::string &program, const std::vector<std::string> &args,
                     std::ostream &out, std::ostream &err);
std::string toMidiUsageText(const std::string &program);
/// Writes bytes to path through a temporary file beside it, renamed into place, so that a
/// failed write leaves an earlier file whole. The reason when it fails, else an empty text.
std::string writeFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes);
/// The whole file at path; false when it cannot be read.
bool readMidiFile(const std::string &path, std::vector<uint8_t> &bytes);

/// The header line and one row of the ranked table (no line end), as --rank prints them.
std::string rankTableHeader();
std::string rankTableRow(const harp::HarpRank &rank);

} // namespace qorvina::shell
