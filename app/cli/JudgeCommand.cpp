// `qorvina --judge RECORDING.wav ... SONG.mid`: a recording of a player judged against the
// shown track of a song, as fast as the file can be read.
#include "TabCommand.h"
#include "SongModel.h"

#include "Chords.h"
#include "Follow.h"
#include "ListenSettings.h"
#include "NumberText.h"
#include "PlayList.h"
#include "SongLoader.h"
#include "TabLayout.h"
#include "WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qorvina::shell {

namespace {

std::string tabTextOf(int key)
{
    harp::TabEntry entry;
    return harp::lookupTab(key, entry) == 0 ? std::string(entry.tabText) : harp::noteLabel(key);
}

std::string signedCents(double cents)
{
    const long c = std::lround(cents);
    return (c >= 0 ? "+" : "") + std::to_string(c);
}

// Takes "NAME MS" (a whole number of milliseconds from 0 to most) out of args into into; a
// problem to report, or nothing.
std::string takeMilliseconds(std::vector<std::string> &args, const std::string &name, long most, double &into)
{
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] != name)
            continue;
        if (i + 1 >= args.size())
            return name + " needs a number of milliseconds";
        char *end = nullptr;
        const long ms = std::strtol(args[i + 1].c_str(), &end, 10);
        if (end == args[i + 1].c_str() || *end != '\0' || ms < 0 || ms > most)
            return name + " '" + args[i + 1] + "' is not a number of milliseconds from 0 to " + std::to_string(most);
        into = static_cast<double>(ms);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    return {};
}

// Seconds as a player reads them: tenths below ten seconds ("0.3 s"), else whole ("43 s").
std::string secondsText(double ms)
{
    const long tenths = std::lround(std::max(ms, 0.0) / 100.0);
    if (tenths < 100)
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    return std::to_string((tenths + 5) / 10) + " s";
}

// A recording that stops before the shown track's last note starts cannot have caught the
// notes after its end: the score alone would not say why it is low.
void tellShortRecording(const listen::WavAudio &audio, const std::string &program, std::ostream &err)
{
    const listen::TempoMap map(listen::storedTempos(), midifile::songReader.division);
    const std::vector<listen::JudgeNote> notes = listen::shownTrackNotes(map);
    if (notes.empty() || audio.rate <= 0)
        return;
    const double recordingMs = 1000.0 * static_cast<double>(audio.samples.size()) / audio.rate;
    if (recordingMs >= notes.back().startMs)
        return;
    double songMs = 0;
    for (const listen::JudgeNote &n : notes)
        songMs = std::max(songMs, n.endMs);
    err << program << ": the recording ends at " << secondsText(recordingMs) << "; the song at "
        << secondsText(songMs) << '\n';
}

// Takes --tolerance MS and --latency MS out of args into settings; a problem to report, or nothing.
std::string takeTimings(std::vector<std::string> &args, listen::JudgeSettings &settings)
{
    std::string problem =
        takeMilliseconds(args, "--tolerance", listen::ListenSettings::kMaxToleranceMs, settings.toleranceMs);
    if (problem.empty())
        problem = takeMilliseconds(args, "--latency", listen::ListenSettings::kMaxLatencyMs, settings.latencyMs);
    return problem;
}

// "38 of 42 notes, 90 %, median +12 ms, 85 % within 50 ms": the score and how early or late.
std::string scoreLine(const std::vector<listen::NoteJudgement> &judged)
{
    const std::string timing = listen::timingOf(judged).text();
    return listen::scoreOf(judged).text() + (timing.empty() ? "" : ", " + timing);
}

// A note's verdict: for a right note how early or late, for a wrong one what was heard (the
// pitches its chord missed or had beside it, or the key heard instead).
void printVerdict(const listen::NoteJudgement &j, const listen::ChordHearing &chord, std::ostream &out)
{
    out << listen::verdictWord(j.verdict);
    if (j.verdict == listen::Verdict::Right)
        out << '\t' << listen::offsetText(j.offsetMs);
    if (j.verdict != listen::Verdict::Wrong)
        return;
    if (chord.missing.empty() && chord.extra.empty()) {
        out << '\t' << j.heardKey << '\t' << tabTextOf(j.heardKey) << '\t' << signedCents(j.heardCents);
        return;
    }
    for (int key : chord.missing)
        out << "\tmissing\t" << key << '\t' << tabTextOf(key);
    for (int key : chord.extra)
        out << "\textra\t" << key << '\t' << tabTextOf(key);
}

// The player's tempo through a followed take: at each beat of the song from its first note
// to its last, the time in the take (seconds) and the beats a minute the player took it at.
void printTempo(const listen::TakeMap &take, const listen::TempoMap &map, const std::vector<listen::JudgeNote> &notes,
                std::ostream &out)
{
    const int division = midifile::songReader.division > 0 ? midifile::songReader.division : 192;
    const std::span<const harp::DisplayNote> shown = song::shownSong().displayNotes();
    if (shown.empty() || notes.empty())
        return;
    const int32_t first = shown.front().startTick / division * division;
    int32_t last = 0;
    for (const harp::DisplayNote &n : shown)
        last = std::max(last, n.startTick);
    for (int32_t beat = first; beat <= last; beat += division) {
        const double at = take.takeMs(map.msAt(beat));
        const double beatMs = take.takeMs(map.msAt(beat + division)) - at;
        // Through the locale-free number text: a decimal comma would break the column.
        out << "tempo\t" << settings::decimalText(at / 1000.0, 2) << '\t'
            << settings::integerText(std::lround(beatMs > 0 ? 60000.0 / beatMs : 0.0)) << '\n';
    }
}

// The heard notes a followed take has that the song has not: time in the take (ms), key, tab.
void printExtra(const std::vector<listen::HeardNote> &extra, std::ostream &out)
{
    for (const listen::HeardNote &n : extra)
        out << "extra\t" << std::lround(n.startMs) << '\t' << n.key << '\t' << tabTextOf(n.key) << '\n';
}

// A recording that heard many more notes than the shown track has holds another sound as well:
// most likely the song itself, played through the speakers while the player was recorded.
void sayWhenMoreWasHeard(std::size_t heardCount, const std::vector<listen::JudgeNote> &notes, std::ostream &out)
{
    std::size_t starts = 0; // a chord's notes begin as one
    for (std::size_t i = 0; i < notes.size(); ++i)
        starts += i == 0 || notes[i].startMs != notes[i - 1].startMs;
    if (heardCount * 4 > starts * 5 + 8)
        out << "heard " << heardCount << " notes where the shown track has " << starts
            << ": the recording may hold the song's own sound (play all but the shown track, Mute, while recording)\n";
}

// The shown track's notes judged against the recording: one line a note (ticks, key, tab,
// verdict, for a right note how early or late, for a wrong note what was heard); for a
// followed take the extra notes and the player's tempo; then the score.
void printJudgement(const listen::WavAudio &audio, const listen::JudgeSettings &settings, bool follow,
                    std::ostream &out)
{
    const listen::TempoMap map(listen::storedTempos(), midifile::songReader.division);
    const std::vector<listen::JudgeNote> notes = listen::shownTrackNotes(map);
    const std::vector<listen::TimedPitch> heard =
        listen::detectPitches(audio.samples.data(), audio.samples.size(), audio.rate);
    listen::FollowedTake followed;
    if (follow)
        followed = listen::followAndJudge(notes, heard, settings);
    std::vector<listen::NoteJudgement> judged =
        follow ? std::move(followed.judged) : listen::judgeNotes(notes, heard, settings);
    // Chords, and leaks beside single notes, judged on the spectrum where the notes sounded.
    std::vector<listen::JudgeNote> inAudio = follow ? followed.inTake : notes;
    for (listen::JudgeNote &n : inAudio) {
        n.startMs += settings.latencyMs;
        n.endMs += settings.latencyMs;
    }
    std::vector<listen::ChordHearing> faults;
    listen::judgeChords(inAudio, audio.samples.data(), audio.samples.size(), audio.rate, judged, faults);
    const std::span<const harp::DisplayNote> shown = song::shownSong().displayNotes();
    for (std::size_t at = 0; at < shown.size(); ++at) {
        const harp::DisplayNote &n = shown[at];
        out << n.startTick << '\t' << n.endTick << '\t' << int{n.key} << '\t' << tabTextOf(n.key) << '\t';
        printVerdict(judged[at], faults[at], out);
        out << '\n';
    }
    if (follow) {
        printExtra(followed.extra, out);
        printTempo(followed.map, map, notes, out);
    }
    sayWhenMoreWasHeard(listen::heardNotes(listen::withoutDelay(heard, settings.latencyMs), settings).size(),
                        notes, out);
    out << scoreLine(judged) << '\n';
    out.flush();
}

// Takes the flag name out of args; whether it was there.
bool takeFlag(std::vector<std::string> &args, const std::string &name)
{
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

} // namespace

std::string judgeUsageText(const std::string &program)
{
    return "usage: " + program +
           " --judge RECORDING.wav [--key NAME] [--octave N] [--tuning NAME] [--track SLOT]"
           " [--tolerance MS] [--latency MS] [--follow] SONG.mid";
}

int runJudgeCommand(const std::string &program, const std::vector<std::string> &args,
                    std::ostream &out, std::ostream &err)
{
    // args: the recording first, then the options of --tab, --tolerance, --latency and --follow, and the song.
    auto usage = [&](const std::string &problem) {
        err << program << ": " << problem << '\n' << judgeUsageText(program) << '\n';
        return kExitUsage;
    };
    if (args.empty() || (args[0].size() > 1 && args[0][0] == '-'))
        return usage("--judge needs a recording (a WAV file)");
    const std::string recording = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // The tolerances chosen in Listen Setup, 80 ms and 35 cents unless changed there, and the
    // input's delay measured there.
    listen::JudgeSettings settings = listen::readListenSettings().judgeSettings();
    if (const std::string problem = takeTimings(rest, settings); !problem.empty())
        return usage(problem);
    const bool follow = takeFlag(rest, "--follow");
    for (const std::string &a : rest)
        if (a == "--notes" || a == "--melody")
            return usage("unknown option '" + a + "' for --judge");
    TabOptions options;
    const std::string problem = parseTabOptions(rest, options);
    if (!problem.empty())
        return usage(problem);

    const listen::WavAudio audio = listen::readWav(recording);
    if (!audio.ok()) {
        err << program << ": " << recording << ": " << audio.error << '\n';
        return kExitUsage;
    }
    if (const std::string why = listen::pitchDetectorProblem(); !why.empty()) {
        err << program << ": " << why << '\n';
        return kExitUsage;
    }

    const CommandSong song = loadCommandSong(options, err);
    if (song.loaded) {
        printJudgement(audio, settings, follow, out);
        tellShortRecording(audio, program, err);
    }
    PlayListClear();
    return song.loaded ? kExitLoaded : kExitNotLoaded;
}

} // namespace qorvina::shell
