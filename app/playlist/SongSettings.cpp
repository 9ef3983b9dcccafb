/*
 * Converts a song's settings to and from one line of name=value fields separated by semicolons.
 * Reading starts from default settings and passes each field to apply, which sets it only if the
 * value is acceptable and returns its bit; the bits collected tell the caller what the text really
 * named. Writing goes the other way: a bit mask, by default the fields that differ from the
 * defaults, selects what is put out. The same masks let withFields merge chosen fields of one
 * settings object into another.
 */
#include "SongSettings.h"

#include "HarpModel.h"
#include "NumberText.h"

#include <optional>
#include <strings.h>

namespace qorvina::shell {
namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because a string_view need not end in a NUL; strncasecmp then
    // stays within both texts.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/// The whole of s as a decimal integer within lo..hi, or nothing.
std::optional<int32_t> intIn(std::string_view s, int32_t lo, int32_t hi)
{
    // Both bounds are 32-bit, so a number between them survives the cast unchanged.
    if (const auto v = settings::wholeNumberIn(s, lo, hi))
        return static_cast<int32_t>(*v);
    return std::nullopt;
}

/// Sets the field name names from value; the field set, 0 when none was.
unsigned apply(SongSettings &s, std::string_view name, std::string_view value)
{
    if (equalsNoCase(name, "key")) {
        if (const int k = harp::harpKeyIndex(value); k >= 0) { // also Db, Gb, A#, D#, G#
            s.key = k;
            return FieldKey;
        }
    } else if (equalsNoCase(name, "octave")) {
        if (auto v = intIn(value, 0, 10)) {
            s.octave = *v;
            return FieldOctave;
        }
    } else if (equalsNoCase(name, "tuning")) {
        // A name no tuning file has now still names the song's harp: Richter, with a notice.
        const int t = harp::tuningIndex(value);
        s.tuning = t >= 0 ? t : harp::Richter;
        // Emptied for a known name, so that a later tuning field also clears what an earlier
        // unknown one left behind.
        s.goneTuning = t >= 0 ? std::string() : std::string(value);
        return FieldTuning;
    } else if (equalsNoCase(name, "track")) {
        if (auto v = intIn(value, 0, 15)) {
            s.track = *v;
            return FieldTrack;
        }
    } else if (equalsNoCase(name, "speed")) {
        if (auto v = intIn(value, kMinSpeed, kMaxSpeed)) {
            s.speed = *v;
            return FieldSpeed;
        }
    } else if (equalsNoCase(name, "transpose")) {
        if (auto v = intIn(value, kMinTranspose, kMaxTranspose)) {
            s.transpose = *v;
            return FieldTranspose;
        }
    } else if (equalsNoCase(name, "loop")) {
        // Splits at the first dash, so "100-200" gives 100 and 200. Both ends must be valid and
        // the end greater than the start: "200-200" is refused. The two are set together or not at
        // all, so a bad loop never leaves half a range.
        const auto dash = value.find('-');
        if (dash == std::string_view::npos)
            return 0;
        const auto a = intIn(trim(value.substr(0, dash)), 0, INT32_MAX);
        const auto b = intIn(trim(value.substr(dash + 1)), 0, INT32_MAX);
        if (a && b && *b > *a) {
            s.loopStart = *a;
            s.loopEnd = *b;
            return FieldLoop;
        }
    } else if (equalsNoCase(name, "notes")) {
        if (auto v = intIn(value, 0, 1)) {
            s.notes = *v == 1;
            return FieldNotes;
        }
    }
    // Reached for an unknown name or a refused value; s is then unchanged, so one bad field does
    // not spoil the others.
    return 0;
}

} // namespace

unsigned differingFields(const SongSettings &a, const SongSettings &b)
{
    unsigned fields = 0;
    fields |= a.key != b.key ? FieldKey : 0u;
    fields |= a.octave != b.octave ? FieldOctave : 0u;
    fields |= a.tuning != b.tuning ? FieldTuning : 0u;
    fields |= a.track != b.track ? FieldTrack : 0u;
    fields |= a.speed != b.speed ? FieldSpeed : 0u;
    fields |= a.transpose != b.transpose ? FieldTranspose : 0u;
    // Both ends share one bit: 100-200 against 100-300 marks the whole loop as different, and
    // withFields copies both ends too.
    fields |= a.loopStart != b.loopStart || a.loopEnd != b.loopEnd ? FieldLoop : 0u;
    fields |= a.notes != b.notes ? FieldNotes : 0u;
    return fields;
}

// Works on its own copy of into, so the caller's object changes only if the result is assigned
// back to it.
SongSettings withFields(SongSettings into, const SongSettings &from, unsigned fields)
{
    into.key = fields & FieldKey ? from.key : into.key;
    into.octave = fields & FieldOctave ? from.octave : into.octave;
    into.tuning = fields & FieldTuning ? from.tuning : into.tuning;
    into.track = fields & FieldTrack ? from.track : into.track;
    into.speed = fields & FieldSpeed ? from.speed : into.speed;
    into.transpose = fields & FieldTranspose ? from.transpose : into.transpose;
    if (fields & FieldLoop) {
        into.loopStart = from.loopStart;
        into.loopEnd = from.loopEnd;
    }
    into.notes = fields & FieldNotes ? from.notes : into.notes;
    return into;
}

// Settings that differ from the defaults only in speed 80 and a loop from 100 to 200 give
// "speed=80;loop=100-200"; all defaults give an empty text.
std::string formatSongSettings(const SongSettings &s) { return formatSongSettings(s, differingFields(s, SongSettings{})); }

std::string formatSongSettings(const SongSettings &s, unsigned fields)
{
    std::string out;
    auto add = [&out](const char *name, const std::string &value) {
        if (!out.empty())
            out += ';';
        out += name;
        out += '=';
        out += value;
    };
    // The range test guards the table access; a key outside it is left out even when its bit is
    // set. Tuning is handled the same way below.
    if ((fields & FieldKey) && s.key >= 0 && s.key < harp::kAllKeyCount)
        add("key", harp::harpKeyTable[s.key].name);
    if (fields & FieldOctave)
        add("octave", settings::integerText(s.octave));
    if ((fields & FieldTuning) && s.tuning >= 0 && s.tuning < harp::tuningCount())
        add("tuning", harp::tuningAt(s.tuning).name);
    // A negative track is not written, as apply accepts only 0 to 15 when reading it back.
    if ((fields & FieldTrack) && s.track >= 0)
        add("track", settings::integerText(s.track));
    if (fields & FieldSpeed)
        add("speed", settings::integerText(s.speed));
    if (fields & FieldTranspose)
        add("transpose", settings::integerText(s.transpose));
    if ((fields & FieldLoop) && s.hasLoop())
        add("loop", settings::integerText(s.loopStart) + "-" + settings::integerText(s.loopEnd));
    if (fields & FieldNotes)
        add("notes", s.notes ? "1" : "0");
    return out;
}

// Fields may come in any order, and of two valid ones with the same name the later wins. A field
// that is absent or refused keeps its default; only the mask in named tells that from a default
// written out explicitly.
SongSettings parseSongSettings(std::string_view text, unsigned *named)
{
    SongSettings s;
    unsigned fields = 0;
    while (!text.empty()) {
        const auto semi = text.find(';');
        // Without a semicolon semi is npos and substr takes all that is left, so the last field
        // needs no terminator.
        std::string_view field = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
        const auto eq = field.find('=');
        // A piece without '=' is skipped, including the empty one between two semicolons. In
        // "octave=4; speed=80;x" the first two are applied, the blank being trimmed, and "x" is
        // ignored.
        if (eq == std::string_view::npos)
            continue;
        fields |= apply(s, trim(field.substr(0, eq)), trim(field.substr(eq + 1)));
    }
    if (named)
        *named = fields;
    return s;
}

} // namespace qorvina::shell
