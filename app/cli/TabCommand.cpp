/*
 * Answers the command line in text: tablature, harp ranking, lyrics, help and version, with the
 * option parsing and song loading that the export and judge commands use as well. runCommandLine
 * deals with help and version, then runNamedCommand finds the command word and passes on the
 * arguments that belong to it. The tab and rank commands parse into TabOptions, load through
 * loadCommandSong, print from the shared song and harp state and clear the play list. Order
 * matters: tuning files are read before a tuning name is looked up, and the harp is set before the
 * song loads. An empty result means no command ran.
 */
#include "TabCommand.h"
#include "SongModel.h"

#include "HoleUsage.h"
#include "PlayList.h"
#include "ShownTrackKey.h"
#include "MelodyTrack.h"
#include "TextSongWindow.h"
#include "WordsLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <strings.h>

namespace qorvina::shell {
namespace {

// The whole text must be one number: from_chars skips no blanks and accepts no plus sign, so "", "
// 5", "+5" and "5x" fail, as does a number too large for int. On failure value keeps what it held.
bool parseInt(const std::string &s, int low, int high, int &value)
{
    int v = 0;
    const char *end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || v < low || v > high)
        return false;
    value = v;
    return true;
}

// The tunings of a comma-separated list of names, or every tuning for "all".
bool parseTunings(const std::string &text, std::vector<int> &tunings)
{
    std::vector<int> list;
    std::size_t start = 0;
    // The test is <= so that an empty last item is looked up too instead of being dropped. For
    // "Richter,all" the first round cuts at 7 and start becomes 8; then find gives npos, min turns
    // it into the size 11, the item is "all", and start 12 ends the loop.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        if (strcasecmp(item.c_str(), "all") == 0) {
            // Tunings already listed are skipped, so "Spiral,all" puts Spiral first and the others
            // after it in index order. A repeated tuning would make runRankCommand rank its harps
            // twice.
            for (int t = 0; t < harp::tuningCount(); ++t)
                if (std::find(list.begin(), list.end(), t) == list.end())
                    list.push_back(t);
        } else {
            const int t = harp::tuningIndex(item);
            if (t < 0)
                return false;
            if (std::find(list.begin(), list.end(), t) == list.end())
                list.push_back(t);
        }
        start = comma + 1;
    }
    // The list can be empty here only when "all" was asked for and there are no tunings. tunings
    // is assigned after this check, so a bad list leaves the caller's choice as it was.
    if (list.empty())
        return false;
    tunings = list;
    return true;
}

} // namespace

namespace {

/// One option word of a command-line song: its name (without "=VALUE"), the word as given,
/// and its value, given after "=" or taken from the next word.
struct OptionWord {
    std::string name;
    // Refers to the word in the argument vector, which must outlive this object. Error texts quote
    // it because name has lost its "=VALUE" by then.
    const std::string &given;
    bool hasValue = false; ///< given as --name=VALUE
    std::string value;
    // Called by the option that wants a value, not in advance: a flag such as --notes thus leaves
    // the next word alone, which may be the file.
    std::function<bool()> takeValue; ///< true when a value is there (the next word taken)
};

/// --can and --tunings, which --rank alone takes; --rank takes --track and --melody too.
std::string parseRankOption(OptionWord &w, TabOptions &o)
{
    if (w.name == "--can") {
        if (!w.takeValue())
            return "--can needs a list of techniques";
        const auto skills = harp::parseSkills(w.value);
        if (!skills)
            return "unknown technique in '" + w.value +
                   "' (bend1 bend2 bend3 blowbend overblow overdraw all none)";
        o.skills = *skills;
        return {};
    }
    if (w.name == "--tunings") {
        if (!w.takeValue() || !parseTunings(w.value, o.tunings))
            return "--tunings needs tuning names separated by commas, or all";
        return {};
    }
    // Empty text for --track and --melody means "not handled here"; parseTabOptions then passes
    // these two on to parseSongOption. Other song options, --key for instance, are refused when
    // ranking.
    if (w.name != "--track" && w.name != "--melody")
        return "unknown option '" + w.given + "'";
    return {};
}

/// The harp, track and display options; an error text when one is not usable.
std::string parseSongOption(OptionWord &w, TabOptions &o)
{
    if (w.name == "--key") {
        if (!w.takeValue())
            return "--key needs a key name";
        o.key = harp::harpKeyIndex(w.value);
        // The negative index is already stored in o.key at this point, so after an error the
        // options must not be used.
        if (o.key < 0)
            return "unknown harp key '" + w.value + "'";
    } else if (w.name == "--tuning") {
        if (!w.takeValue())
            return "--tuning needs a tuning name";
        o.tuning = harp::tuningIndex(w.value);
        if (o.tuning < 0)
            return "unknown tuning '" + w.value + "'";
    } else if (w.name == "--notation") {
        if (!w.takeValue() || !harp::parseNotation(w.value, o.notation, o.overMarks))
            return "--notation needs classic, signs, draw-plain, letters or b-bends, "
                   "optionally with ,o ,o/od or ,ob/od";
    } else if (w.name == "--octave") {
        if (!w.takeValue() || !parseInt(w.value, 0, 10, o.octave))
            return "--octave needs a number from 0 to 10";
    } else if (w.name == "--track") {
        if (!w.takeValue() || !parseInt(w.value, 0, midifile::kSlotCount - 1, o.track))
            return "--track needs a slot from 0 to 15";
    } else if (w.name == "--tune") {
        if (!w.takeValue() || !parseInt(w.value, 1, 99999999, o.tune))
            return "--tune needs the X: number of a tune";
    } else if (w.name == "--read-as") {
        if (!w.takeValue() || !import::tabNotationFromName(w.value, o.reading))
            return "--read-as needs auto, classic, signs, draw-plain, letters or b-bends";
    } else if (w.name == "--notes" && !w.hasValue) {
        // A flag written with a value, such as "--notes=1", fails this test and ends in the
        // unknown-option error, which shows the word in full.
        o.notes = true;
    } else if (w.name == "--melody" && !w.hasValue) {
        o.melody = true;
    } else {
        return "unknown option '" + w.given + "'";
    }
    return {};
}

} // namespace

// With rank set, the options of --rank are accepted in place of the full song set. Returns an
// empty text on success; on an error o may be partly filled, since options are stored as they are
// met.
std::string parseTabOptions(const std::vector<std::string> &args, TabOptions &o, bool rank)
{
    bool onlyFiles = false;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        OptionWord w{args[i], args[i], false, {}, {}};
        // Words after "--" are not split, so a file name there may hold "=" or begin with "--".
        if (!onlyFiles && w.name.rfind("--", 0) == 0) {
            const auto eq = w.name.find('=');
            if (eq != std::string::npos) {
                // The value is copied before name is cut short, as both come from the same string.
                // "--key=Low G" has its sign at 5 and gives "--key" and "Low G"; a later "=" stays
                // in the value.
                w.value = w.name.substr(eq + 1);
                w.name = w.name.substr(0, eq);
                w.hasValue = true;
            }
        }
        // The lambda holds w and i by reference and is called within this round of the loop.
        // Taking the next word moves i forward, so the loop does not read that value again as an
        // option or a file.
        w.takeValue = [&]() -> bool {
            if (w.hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            w.value = args[++i];
            return true;
        };
        const std::string &arg = w.name;
        // A lone "-" and an empty word count as file names, not options. The name is stored from
        // args[i], the word as given.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            if (haveFile)
                return "more than one file given";
            o.file = args[i];
            haveFile = true;
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        std::string problem = rank ? parseRankOption(w, o) : std::string();
        // When ranking, --can and --tunings are already done and parseSongOption would call them
        // unknown, so they must not reach it.
        if (problem.empty() && (!rank || (arg != "--can" && arg != "--tunings")))
            problem = parseSongOption(w, o);
        if (!problem.empty())
            return problem;
    }
    if (!haveFile)
        return "no file given";
    return {};
}

namespace {

void printNotes(std::ostream &out, bool showNotes)
{
    // The notes come from the shared shown song, and their texts from the tab table built by
    // loadCommandSong. The song must therefore be loaded and the table built before this is
    // called.
    for (const harp::DisplayNote &n : song::shownSong().displayNotes()) {
        harp::TabEntry entry;
        const bool onHarp = harp::lookupTab(n.key, entry) == 0;
        std::string text;
        std::string technique;
        if (onHarp) {
            // The remainder by 12 drops the octave: key 64 gives index 4, as do 52 and 76.
            text = showNotes ? harp::noteNames[n.key % 12] : entry.tabText;
            technique = harp::techniqueWords[entry.technique];
        } else {
            // A note the harp cannot play shows its note label and an empty technique. The tab
            // before that column is still written, so the row keeps its five columns.
            text = harp::noteLabel(n.key);
        }
        out << n.startTick << '\t' << n.endTick << '\t' << int{n.key} << '\t' << text << '\t'
            << technique << '\n';
    }
}

void printCounters(std::ostream &out)
{
    const harp::HoleUsage &u = harp::holeUsage;
    // The order of the rows is fixed and a count of zero is printed too, so the output has the
    // same seven lines for whatever song.
    const std::pair<const char *, int> rows[] = {
        {"Normal Blow", u.normalBlow}, {"Normal Draw", u.normalDraw}, {"Draw Bends", u.drawBends},
        {"Blow Bends", u.blowBends},   {"OverBlows", u.overblows},    {"OverDraws", u.overdraws},
        {"Unavailable", u.unavailable},
    };
    for (const auto &[label, count] : rows)
        out << label << '\t' << count << '\n';
}

// Message boxes of a load become lines on standard error while it lives.
class ErrorLineSink {
public:
    // Installing the new sink returns the one in force before, which is kept for the destructor.
    // The lambda holds err by reference, so the stream must outlive this object.
    explicit ErrorLineSink(std::ostream &err)
        : previous_(ui::setMessageSink(
              [&err](const ui::MessageBoxRequest &box) { err << ui::boxLine(box) << '\n'; }))
    {
    }
    ~ErrorLineSink() { ui::setMessageSink(std::move(previous_)); }
    // A copy would put the previous sink back a second time, perhaps while the original was still
    // meant to catch messages.
    ErrorLineSink(const ErrorLineSink &) = delete;
    ErrorLineSink &operator=(const ErrorLineSink &) = delete;

private:
    ui::MessageSink previous_;
};

// Breaks other than line and paragraph give an empty text, so the lyrics row keeps its third
// column. The paragraph mark is a single backslash.
const char *breakMark(midifile::LyricBreak b)
{
    switch (b) {
    case midifile::LyricBreak::Line: return "/";
    case midifile::LyricBreak::Paragraph: return "\\";
    default: return "";
    }
}

} // namespace

namespace {
// Empty until setExportCommand is called. While it is empty, runNamedCommand treats --export as no
// command at all.
CommandLineHandler exportCommand;
} // namespace

void setExportCommand(CommandLineHandler handler) { exportCommand = std::move(handler); }

std::string exportUsageText(const std::string &program)
{
    return "usage: " + program +
           " --export OUT.pdf|OUT.png|OUT.txt [--key NAME] [--octave N] [--tuning NAME]"
           " [--track SLOT] [--notes] [--notation NAME] FILE";
}

CommandSong loadCommandSong(const TabOptions &options, std::ostream &err)
{
    // These harp and notation settings are shared state and stay in force after the return:
    // printNotes looks up its tab texts later. tabNotation and overMarks are plain assignments, so
    // the table is built after them, and before the load.
    song::shownSong().chooseHarp(options.key, options.octave);
    song::shownSong().changeTuning(options.tuning);
    harp::tabNotation = options.notation;
    harp::overMarks = options.overMarks;
    harp::buildTabTable();

    // Declared before the window, the sink is in place for the whole load and is taken down after
    // the window is gone.
    ErrorLineSink sink(err);
    TextSongWindow window;
    // Clearing first makes the added file item 0, the index that PlayListGoTo and the
    // PlayListLoaded test below rely on.
    PlayListClear();
    PlayListAdd(options.file);
    {
        // The melody choice and the import options are shared settings that are lent to this one
        // load. They are set before PlayListGoTo, which does the loading, and put back right after
        // it.
        const bool before = midifile::preferMelodyTrack;
        const import::ImportOptions importBefore = midifile::songImportOptions;
        midifile::preferMelodyTrack = options.melody;
        midifile::songImportOptions.tune = options.tune;
        midifile::songImportOptions.notation = options.reading;
        PlayListGoTo(window, 0);
        midifile::preferMelodyTrack = before;
        midifile::songImportOptions = importBefore;
    }
    // A file that could not be converted leaves what was loaded before: it is not this one.
    const bool loaded = midifile::loadedTrackCount > 0 && PlayListLoaded() == 0;
    // A negative track means that none was asked for, and the choice made by the load stands. A
    // given track overrides that choice, even when --melody made it.
    if (loaded && options.track >= 0) {
        // As picking another item of the track list does (the model builds its notes).
        song::shownSong().showTrack(options.track);
        // Keeps the window's list in step with the model; runTabCommand puts its "*" by the
        // selected index returned from here.
        window.selectTrack(options.track);
    }
    return {loaded, window.title, window.trackList, window.selected};
}

std::string usageText(const std::string &program)
{
    return "usage: " + program +
           " [--tab [--key NAME] [--octave N] [--tuning NAME] [--track SLOT] [--notes] [--melody]"
           " [--notation NAME] | --lyrics]"
           " FILE...\n"
           "       " + program + " --rank [--track SLOT] [--melody] [--can LIST] [--tunings LIST] FILE";
}

namespace {

void printHelp(const std::string &program, std::ostream &out)
{
    out << usageText(program) << "\n\n"
        << "Plays Standard MIDI Files and shows one track as harmonica tablature; opens\n"
        << "ABC tunes, MusicXML scores and text tabs as well.\n\n"
        << "  FILE...          load the files into the play list and play the first\n"
        << "  --tab FILE       print the tablature of FILE instead of opening the window:\n"
        << "                   the title, the track list (the shown track marked *),\n"
        << "                   the harp, one line per note (start, end, key, text,\n"
        << "                   technique, tab-separated) and the hole usage counts\n"
        << "  --key NAME       harp key for --tab: G Ab A Bb B C C# D Eb E F F# (C);\n"
        << "                   Db Gb A# D# G# name the same harps as C# F# Bb Eb Ab;\n"
        << "                   \"Low G\" to \"Low F#\" an octave lower, \"High G\" (LowD)\n"
        << "  --octave N       octave the harp is read in, 0 to 10 (5)\n"
        << "  --tuning NAME    harp tuning for --tab: Richter, \"Paddy Richter\", Country,\n"
        << "                   \"Natural Minor\", \"Harmonic Minor\", \"Melody Maker\", Spiral,\n"
        << "                   Solo, PowerBender, PowerDraw, Wilde or a tuning file's name\n"
        << "                   (Richter; blanks may be left out: PaddyRichter)\n"
        << "  --notation NAME  tab texts for --tab and --export: classic (+4 4 4' 4o),\n"
        << "                   signs (+4 -4 -4'), draw-plain (4+ 4), letters (4B 4D 4Db)\n"
        << "                   or b-bends (-3b -3bb); after a comma the overblow and\n"
        << "                   overdraw marks: o, o/od or ob/od (classic,o)\n"
        << "  --track SLOT     track slot 0 to 15 to show (the one the load chooses)\n"
        << "  --notes          note names instead of tab texts\n"
        << "  --melody         show the track that carries the melody: one named like\n"
        << "                   a melody part, else the single line with the most notes\n"
        << "                   on the harp (--track still chooses another)\n"
        << "  --export OUT     write the tab sheet of FILE instead of opening the window:\n"
        << "                   OUT.pdf a PDF document, OUT.png one image per page\n"
        << "                   (OUT-1.png, OUT-2.png ... when there are several), OUT.txt\n"
        << "                   plain text; takes --key, --octave, --tuning, --track, --notes\n"
        << "  --to-midi OUT FILE  write FILE (an ABC tune, a MusicXML score or a text\n"
        << "                   tab) as the Standard MIDI File it is played from; takes\n"
        << "                   --key, --octave, --tuning (the harp of a tab), --tune\n"
        << "                   and --read-as\n"
        << "  --tune N         the tune of an ABC file with several: its X: number (the\n"
        << "                   first)\n"
        << "  --read-as NAME   how a text tab marks blow and draw, by the names of\n"
        << "                   --notation: auto, classic (+4 4), signs (+4 -4 or 4 -4),\n"
        << "                   draw-plain (4+ 4), letters (4B 4D) or b-bends (-3b)\n"
        << "                   (auto: found from the text)\n"
        << "  --lyrics FILE    print the words of FILE: one line per syllable (tick, the\n"
        << "                   syllable, and / or \\ where a line or paragraph ends,\n"
        << "                   tab-separated), then the karaoke @ information lines\n"
        << "  --rank FILE      rank every harp (each key, Low keys and High G, with the song moved\n"
        << "                   up to two octaves either way) for the shown track of FILE:\n"
        << "                   a header line, then one tab-separated row per harp, best\n"
        << "                   first (name, position, unplayable notes, bends, overblows\n"
        << "                   and overdraws, hardness, share of notes in holes 4 to 7)\n"
        << "  --can LIST       what the player can play, for --rank: bend1 bend2 bend3\n"
        << "                   (draw bends up to that depth) blowbend overblow overdraw,\n"
        << "                   or all or none, separated by commas (bend3,blowbend)\n"
        << "  --tunings LIST   tunings to rank, separated by commas, or all (Richter)\n"
        << "  --judge REC.wav FILE  judge a recording of a player (a WAV file) against\n"
        << "                   the shown track of FILE: right, wrong or missed per note,\n"
        << "                   then the score; --tolerance MS widens each note (80)\n"
        << "  --help           this text\n"
        << "  --version        the program's version\n\n"
        << "Exit status: 0 a song was loaded (and its sheet written), 1 it could not be\n"
        << "loaded, 2 bad options or a sheet that could not be written.\n";
}

// An argument that names a command which reads a --tuning (and so the tuning files).
bool namesCommand(const std::string &a)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for the "--export=OUT" and "--to-midi=OUT" forms.
    return a == "--export" || a.rfind("--export=", 0) == 0 || a == "--tab" || a == "--rank" ||
           a == "--judge" || a == "--lyrics" || a == "--to-midi" || a.rfind("--to-midi=", 0) == 0;
}

// The tuning files, read before a command reads its --tuning; a damaged one is reported on
// standard error and the command goes on with the others.
void loadTuningsFor(const std::string &program, const std::vector<std::string> &args, std::ostream &err)
{
    // Words from "--" on are file names, so a file called "--tab" does not cause the tuning files
    // to be read. Without "--" the search covers the whole list.
    const auto end = std::find(args.begin(), args.end(), "--");
    if (std::none_of(args.begin(), end, namesCommand))
        return;
    if (const std::string problems = harp::loadTuningFiles(); !problems.empty())
        err << program << ": " << problems << '\n';
}

/// The command named among the arguments (--export, --tab, --rank, --judge or --lyrics,
/// the first before "--"), run with the arguments that are its own; nothing when there is none.
std::optional<int> runNamedCommand(const std::string &program, const std::vector<std::string> &args,
                                   std::ostream &out, std::ostream &err)
{
    // Must come before the commands parse: a name defined in a tuning file is unknown to
    // tuningIndex until the file is read.
    loadTuningsFor(program, args, err);
    // --tab and --rank may stand anywhere before "--"; the other arguments are theirs.
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == "--export" || args[i].rfind("--export=", 0) == 0) {
            if (!exportCommand)
                return std::nullopt;
            // The arguments go on whole, --export included, because runExportCommand takes that
            // word and its value out itself.
            return exportCommand(program, args, out, err);
        }
        if (args[i] == "--tab" || args[i] == "--rank") {
            std::vector<std::string> rest(args.begin(), args.end());
            // Only the command word goes, and the order of the others stays: "song.mid --tab --key
            // A" becomes "song.mid --key A". args itself is untouched, so args[i] can still be
            // tested below.
            rest.erase(rest.begin() + static_cast<long>(i));
            return args[i] == "--tab" ? runTabCommand(program, rest, out, err)
                                      : runRankCommand(program, rest, out, err);
        }
        if (args[i] == "--judge") {
            // The recording follows --judge; the other arguments may stand on either side.
            std::vector<std::string> rest;
            // runJudgeCommand expects the recording first. "song.mid --judge take.wav --follow"
            // has i at 1 and becomes "take.wav song.mid --follow"; the + 2 skips both the command
            // and its recording. With --judge as the last word the list stays empty, and that
            // command reports the missing recording.
            if (i + 1 < args.size()) {
                rest.push_back(args[i + 1]);
                rest.insert(rest.end(), args.begin(), args.begin() + static_cast<long>(i));
                rest.insert(rest.end(), args.begin() + static_cast<long>(i) + 2, args.end());
            }
            return runJudgeCommand(program, rest, out, err);
        }
        if (args[i] == "--to-midi" || args[i].rfind("--to-midi=", 0) == 0) {
            std::vector<std::string> rest(args.begin(), args.end());
            rest.erase(rest.begin() + static_cast<long>(i));
            // Both forms put the output file first. The joined form cuts off the 10 characters of
            // "--to-midi=". In the other, "--key A --to-midi out.mid x.abc" has i at 2; after the
            // erase out.mid stands at index 2, and the rotation moves it to the front while the
            // rest keep their order. With nothing after --to-midi there is no word to move.
            if (args[i] != "--to-midi")
                rest.insert(rest.begin(), args[i].substr(10));
            else if (i < rest.size()) // the output file, first
                std::rotate(rest.begin(), rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 1);
            return runToMidiCommand(program, rest, out, err);
        }
        if (args[i] == "--lyrics") {
            std::vector<std::string> rest(args.begin(), args.end());
            rest.erase(rest.begin() + static_cast<long>(i));
            return runLyricsCommand(program, rest, out, err);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int> runCommandLine(const std::string &program,
                                  const std::vector<std::string> &args, std::ostream &out,
                                  std::ostream &err)
{
    if (args.empty())
        return std::nullopt;
    // The search ends at "--", so a file named "--help" can still be given after it.
    auto given = [&args](const char *option) {
        for (const std::string &a : args) {
            if (a == "--")
                return false;
            if (a == option)
                return true;
        }
        return false;
    };
    const std::string &first = args[0];
    // Help and version are looked for before the commands, so "--tab --help" prints the help and
    // loads nothing.
    if (given("--help") || given("-h")) {
        printHelp(program, out);
        return kExitLoaded;
    }
    if (given("--version")) {
        out << midifile::kApplicationTitle << '\n';
        return kExitLoaded;
    }
    // This tests whether a status is present, not its value: a command that ended with status 0
    // returns here as well.
    if (auto status = runNamedCommand(program, args, out, err))
        return status;
    // Reached when no command ran, and only the first word is checked. A lone "-" and "--" pass,
    // as they are not options.
    if (first.size() > 1 && first[0] == '-' && first != "--") {
        err << program << ": unknown option '" << first << "'\n" << usageText(program) << '\n';
        return kExitUsage;
    }
    return std::nullopt;
}

int runTabCommand(const std::string &program, const std::vector<std::string> &args,
                  std::ostream &out, std::ostream &err)
{
    TabOptions options;
    const std::string problem = parseTabOptions(args, options);
    if (!problem.empty()) {
        err << program << ": " << problem << '\n' << usageText(program) << '\n';
        return kExitUsage;
    }

    // The report is printed even when the load failed, so a script must go by the exit status and
    // not by whether there is output.
    const CommandSong song = loadCommandSong(options, err);
    const bool loaded = song.loaded;
    out << song.title << '\n';
    // The index is cast to match the signed selected; a selected value outside the list leaves
    // every line without a mark.
    for (std::size_t i = 0; i < song.trackList.size(); ++i)
        out << (static_cast<int>(i) == song.selected ? "* " : "  ") << song.trackList[i]
            << '\n';
    out << harp::currentHarpName() << '\n';
    // Notes and counts are read from shared state, not from the returned song, so they are printed
    // before the play list is cleared.
    printNotes(out, options.notes);
    printCounters(out);
    out.flush();

    PlayListClear();
    return loaded ? kExitLoaded : kExitNotLoaded;
}

int runRankCommand(const std::string &program, const std::vector<std::string> &args,
                   std::ostream &out, std::ostream &err)
{
    TabOptions options;
    const std::string problem = parseTabOptions(args, options, true);
    if (!problem.empty()) {
        err << program << ": " << problem << '\n' << usageText(program) << '\n';
        return kExitUsage;
    }

    const CommandSong song = loadCommandSong(options, err);
    const bool loaded = song.loaded;
    // Unlike --tab, a failed load prints no table, not even its header; the load's messages and
    // the exit status tell of it.
    if (loaded) {
        harp::PlayerProfile profile;
        profile.skills = options.skills;
        // The profile's own harps are dropped first, so that the ranking covers just the tunings
        // asked for. The loops add kAllKeyCount harps per tuning; two tunings give twice that
        // number.
        profile.harps.clear();
        for (int tuning : options.tunings)
            for (int key = 0; key < harp::kAllKeyCount; ++key)
                profile.harps.push_back({static_cast<int16_t>(key), static_cast<int16_t>(tuning)});
        const ShownTrackSummary summary = summarizeShownTrack();
        out << rankTableHeader() << '\n';
        for (const harp::HarpRank &r : rankShownTrack(summary, profile))
            out << rankTableRow(r) << '\n';
        out.flush();
    }
    PlayListClear();
    return loaded ? kExitLoaded : kExitNotLoaded;
}

std::string rankTableHeader()
{
    // The seven columns must stay in step with rankTableRow, which writes its values in the same
    // order.
    return "Harp\tPosition\tUnplayable\tBends\tOverblows/Overdraws\tHardness\tHoles 4-7";
}

std::string rankTableRow(const harp::HarpRank &r)
{
    // The share of middle notes is a fraction turned into a whole percentage by rounding: 0.666
    // becomes 66.6 and prints as "67%".
    return harp::rankName(r) + '\t' + harp::positionName(r.position) +
           '\t' + std::to_string(r.unplayable) + '\t' + std::to_string(r.bends) + '\t' +
           std::to_string(r.overs) + '\t' + std::to_string(r.hardness) + '\t' +
           std::to_string(static_cast<int>(std::lround(r.middleShare() * 100))) + '%';
}

} // namespace qorvina::shell

namespace qorvina::shell {

int runLyricsCommand(const std::string &program, const std::vector<std::string> &args,
                     std::ostream &out, std::ostream &err)
{
    std::string file;
    bool onlyFiles = false, haveFile = false;
    std::string problem;
    // This command has no options of its own, so it does not use parseTabOptions. Words starting
    // with "-" are refused, except a lone "-", which is a file name, and what follows "--". The
    // loop stops at the first problem.
    for (const std::string &arg : args) {
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option '" + arg + "'";
            break;
        } else if (haveFile) {
            problem = "more than one file given";
            break;
        } else {
            file = arg;
            haveFile = true;
        }
    }
    // An earlier problem is kept: a single bad option is reported as unknown, not as a missing
    // file.
    if (problem.empty() && !haveFile)
        problem = "no file given";
    if (!problem.empty()) {
        err << program << ": " << problem << '\n' << usageText(program) << '\n';
        return kExitUsage;
    }

    bool loaded = false;
    {
        // The block ends the sink's life before printing starts, so the earlier message sink is
        // back by then.
        ErrorLineSink sink(err);
        TextSongWindow window;
        PlayListClear();
        PlayListAdd(file);
        PlayListGoTo(window, 0);
        // Taken before the list is cleared, because PlayListLoaded asks which item of that list is
        // loaded. The words are read after the clear, so PlayListClear must leave songLyrics
        // alone.
        loaded = midifile::loadedTrackCount > 0 && PlayListLoaded() == 0;
        PlayListClear();
    }
    // The texts before the shown track starts are the song's credits: information lines.
    const midifile::SongLyrics &lyrics = midifile::songLyrics;
    const int32_t from = harp::shownTrackWordsFrom(midifile::songReader.division);
    // The count of syllables before from serves as the index of the first one to print, which
    // relies on their being in tick order. With three earlier syllables the loop starts at index
    // 3, and those three are left to creditLines below.
    for (std::size_t i = lyrics.countBefore(from); i < lyrics.syllables.size(); ++i) {
        const midifile::LyricSyllable &s = lyrics.syllables[i];
        out << s.tick << '\t' << s.text << '\t' << breakMark(s.breakAfter) << '\n';
    }
    // Information lines come after the syllables, first those the song marks as such and then the
    // credits, so the tab-separated rows stay together at the top.
    for (const std::string &line : lyrics.infoLines)
        out << line << '\n';
    for (const std::string &line : lyrics.creditLines(from))
        out << line << '\n';
    out.flush();
    return loaded ? kExitLoaded : kExitNotLoaded;
}

} // namespace qorvina::shell
