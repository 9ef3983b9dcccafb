// The command-line side of the program: `qorvina --tab ...` prints the tablature of a
// song without a display or a sound device, plus --help and --version.
#pragma once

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

} // namespace qorvina::shell
