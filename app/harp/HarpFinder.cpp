#include "HarpFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace qorvina::harp {

const char kRankingRule[] =
    "Harps are ranked by the notes they cannot play for you (not on the harp, or a technique "
    "your profile lacks), fewest first; then by how hard the other notes are (half-step bend 1, "
    "whole-step bend 2, step-and-a-half bend 3, blow bend 2, overblow or overdraw 4, summed over "
    "the notes), least first; then the common positions first (1st, 2nd, 3rd, 12th, 4th, 5th); "
    "then by the share of notes in holes 4 to 7, most first.";

namespace {

// Krumhansl and Kessler's probe-tone ratings of the twelve degrees above the tonic.
constexpr double kMajorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                      2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double kMinorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                      2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

int pitchClass(int v) { return ((v % 12) + 12) % 12; }

double correlation(const double (&x)[12], const double (&profile)[12], int tonic)
{
    double mx = 0, my = 0;
    for (int i = 0; i < 12; ++i) {
        mx += x[i];
        my += profile[i];
    }
    mx /= 12;
    my /= 12;
    double sxy = 0, sxx = 0, syy = 0;
    for (int pc = 0; pc < 12; ++pc) {
        const double dx = x[pc] - mx;
        const double dy = profile[pitchClass(pc - tonic)] - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

template <class F>
void forEachItem(std::string_view text, F f)
{
    while (true) {
        const auto comma = text.find(',');
        f(trim(text.substr(0, comma)));
        if (comma == std::string_view::npos)
            return;
        text.remove_prefix(comma + 1);
    }
}

} // namespace

SongKey keyFromSignature(int sharpsFlats, bool minor)
{
    // Each sharp is a fifth up from C (major) or A (minor).
    const int major = pitchClass(7 * sharpsFlats);
    return SongKey{minor ? pitchClass(major - 3) : major, minor, true};
}

std::string keyName(const SongKey &key)
{
    return std::string(noteNames[pitchClass(key.tonic)]) + (key.minor ? " minor" : " major");
}

NoteCounts countNotes(const DisplayNote *notes, int count)
{
    NoteCounts c;
    for (int i = 0; i < count && notes; ++i) {
        const DisplayNote &n = notes[i];
        ++c.notes[n.key];
        c.ticks[n.key] += int64_t{n.endTick} - n.startTick;
        ++c.total;
    }
    return c;
}

SongKey estimateKey(const NoteCounts &counts)
{
    double durations[12] = {};
    for (std::size_t k = 0; k < counts.ticks.size(); ++k)
        durations[k % 12] += static_cast<double>(counts.ticks[k]);
    SongKey best{0, false, false};
    double bestR = -2;
    for (int minor = 0; minor < 2; ++minor)
        for (int tonic = 0; tonic < 12; ++tonic) {
            const double r = correlation(durations, minor ? kMinorProfile : kMajorProfile, tonic);
            if (r > bestR + 1e-12) {
                bestR = r;
                best = SongKey{tonic, minor != 0, false};
            }
        }
    return best;
}

SongKey songKey(const NoteCounts &counts, std::optional<KeySignatureValue> signature)
{
    if (signature)
        return keyFromSignature(signature->sharpsFlats, signature->minor);
    return estimateKey(counts);
}

int harpPosition(int harpKeyIndex, int songTonic)
{
    const int harpTonic = pitchClass(harpKeyTable[std::clamp(harpKeyIndex, 0, kAllKeyCount - 1)].semitoneOffset);
    // Seven semitones (a fifth) is one step on the circle of fifths, and 7 * 7 = 49 = 1 mod 12.
    return pitchClass(7 * (songTonic - harpTonic)) + 1;
}

std::string positionName(int position)
{
    const char *suffix = "th";
    if (position == 1)
        suffix = "st";
    else if (position == 2)
        suffix = "nd";
    else if (position == 3)
        suffix = "rd";
    return std::to_string(position) + suffix;
}

int keyForPosition(int songTonic, int position)
{
    const int tonic = pitchClass(songTonic - 7 * (position - 1));
    for (int k = 0; k < kKeyCount; ++k)
        if (pitchClass(harpKeyTable[k].semitoneOffset) == tonic)
            return k;
    return 5;
}

std::string positionsText(const SongKey &key)
{
    std::string text;
    for (int p = 1; p <= 4; ++p) {
        text += (p > 1 ? "\n" : "") + positionName(p) + " position: ";
        text += harpKeyTable[keyForPosition(key.tonic, p)].name;
        text += " harp";
    }
    return text;
}

std::vector<OwnedHarp> twelveRichterHarps()
{
    std::vector<OwnedHarp> harps;
    for (int k = 0; k < kKeyCount; ++k)
        harps.push_back({static_cast<int16_t>(k), Richter});
    return harps;
}

bool canPlay(const PlayerSkills &skills, int tuning, int hole, int technique)
{
    switch (technique) {
    case Draw:
    case Blow: return true;
    case Bend1:
    case Bend2:
    case Bend3:
        return drawIsHigher(tuning, hole) ? technique - Bend1 + 1 <= skills.drawBendDepth
                                          : skills.blowBends;
    case Over: return drawIsHigher(tuning, hole) ? skills.overblows : skills.overdraws;
    // A valved hole's lower reed: a blow bend where the blow reed is the lower one.
    case ValveBend: return drawIsHigher(tuning, hole) ? skills.blowBends : skills.drawBendDepth >= 1;
    default: return false;
    }
}

int techniqueWeight(int tuning, int hole, int technique)
{
    switch (technique) {
    case Bend1:
    case Bend2:
    case Bend3: return drawIsHigher(tuning, hole) ? technique - Bend1 + 1 : 2;
    case ValveBend: return drawIsHigher(tuning, hole) ? 2 : 1;
    case Over: return 4;
    default: return 0;
    }
}

std::string ownedHarpText(const OwnedHarp &harp)
{
    std::string text = harpKeyTable[std::clamp<int>(harp.key, 0, kAllKeyCount - 1)].name;
    if (harp.tuning > Richter && harp.tuning < tuningCount())
        text += std::string(" ") + tuningAt(harp.tuning).name;
    return text;
}

namespace {

// An owned harp's text as its key and its tuning ("" for Richter); "Low D Country": a Low key
// or High G is two words.
std::pair<std::string, std::string_view> splitOwnedHarp(std::string_view text)
{
    text = trim(text);
    auto blank = text.find(' ');
    if (blank != std::string_view::npos &&
        (lower(text.substr(0, blank)) == "low" || lower(text.substr(0, blank)) == "high"))
        blank = text.find(' ', text.find_first_not_of(' ', blank));
    return {std::string(text.substr(0, blank)),
            blank == std::string_view::npos ? std::string_view{} : trim(text.substr(blank + 1))};
}

} // namespace

std::optional<OwnedHarp> parseOwnedHarp(std::string_view text)
{
    const auto [key, tuning] = splitOwnedHarp(text);
    OwnedHarp harp;
    harp.key = static_cast<int16_t>(harpKeyIndex(key)); // also Db, Gb, A#, D#, G#
    if (harp.key < 0)
        return std::nullopt;
    if (!tuning.empty()) {
        const int t = tuningIndex(tuning);
        if (t < 0)
            return std::nullopt;
        harp.tuning = static_cast<int16_t>(t);
    }
    return harp;
}

std::string ownedHarpsText(std::span<const OwnedHarp> harps)
{
    std::string text;
    for (const OwnedHarp &h : harps) {
        if (!text.empty())
            text += ',';
        text += ownedHarpText(h);
    }
    return text;
}

std::optional<std::vector<OwnedHarp>> parseOwnedHarps(std::string_view text,
                                                      std::vector<std::string> *goneTunings)
{
    std::vector<OwnedHarp> harps;
    bool bad = false;
    forEachItem(text, [&](std::string_view item) {
        auto h = parseOwnedHarp(item);
        if (!h && goneTunings) {
            // "D Mine" with Mine gone is the D harp.
            const auto [key, tuning] = splitOwnedHarp(item);
            if (const int k = harpKeyIndex(key); k >= 0 && !tuning.empty()) {
                h = OwnedHarp{static_cast<int16_t>(k), Richter};
                goneTunings->push_back(std::string(tuning));
            }
        }
        if (!h)
            bad = true;
        else if (std::find(harps.begin(), harps.end(), *h) == harps.end())
            harps.push_back(*h);
    });
    if (bad || harps.empty())
        return std::nullopt;
    return harps;
}

std::optional<PlayerSkills> parseSkills(std::string_view text)
{
    PlayerSkills s = kNoSkills;
    bool bad = false;
    forEachItem(text, [&](std::string_view item) {
        const std::string w = lower(item);
        if (w == "bend1")
            s.drawBendDepth = std::max(s.drawBendDepth, 1);
        else if (w == "bend2")
            s.drawBendDepth = std::max(s.drawBendDepth, 2);
        else if (w == "bend3")
            s.drawBendDepth = 3;
        else if (w == "blowbend")
            s.blowBends = true;
        else if (w == "overblow")
            s.overblows = true;
        else if (w == "overdraw")
            s.overdraws = true;
        else if (w == "all")
            s = kAllSkills;
        else if (w != "none")
            bad = true;
    });
    if (bad)
        return std::nullopt;
    return s;
}

namespace {

/// How commonly a position is played, 0 the most: 1st, 2nd (cross harp), 3rd, 12th, 4th,
/// 5th, then the others in their order.
int positionRank(int position)
{
    constexpr int common[] = {1, 2, 3, 12, 4, 5};
    for (int i = 0; i < static_cast<int>(std::size(common)); ++i)
        if (common[i] == position)
            return i;
    return static_cast<int>(std::size(common)) + position;
}

} // namespace

bool ranksBefore(const HarpRank &a, const HarpRank &b)
{
    if (a.unplayable != b.unplayable)
        return a.unplayable < b.unplayable;
    if (a.hardness != b.hardness)
        return a.hardness < b.hardness;
    if (positionRank(a.position) != positionRank(b.position))
        return positionRank(a.position) < positionRank(b.position);
    if (a.middle != b.middle)
        return a.middle > b.middle;
    if (a.tuning != b.tuning)
        return a.tuning < b.tuning;
    if (a.key != b.key)
        return a.key < b.key;
    if (std::abs(songMove(a)) != std::abs(songMove(b)))
        return std::abs(songMove(a)) < std::abs(songMove(b));
    return a.octave < b.octave;
}

std::string rankName(const HarpRank &r)
{
    std::string text = harpKeyTable[std::clamp<int>(r.key, 0, kAllKeyCount - 1)].name;
    if (r.tuning > Richter && r.tuning < tuningCount())
        text += " " + tuningAt(r.tuning).name;
    text += " harp";
    if (const std::string sold = soldAsKeyName(r.key, r.tuning); !sold.empty())
        text += " (sold as " + sold + ")";
    const int move = songMove(r);
    if (move != 0) {
        text += std::abs(move) == 1 ? ", song an octave" : ", song two octaves";
        text += move > 0 ? " up" : " down";
    }
    return text;
}

HarpRank judgeHarp(const NoteCounts &counts, int songTonic, const PlayerSkills &skills, int key,
                   int octave, int tuning)
{
    HarpRank r;
    r.key = static_cast<int16_t>(key);
    r.octave = static_cast<int16_t>(octave);
    r.tuning = static_cast<int16_t>(tuning);
    r.position = static_cast<int8_t>(harpPosition(key, songTonic));
    r.total = counts.total;
    const TabEntry *table = tuningTabTable(tuning);
    const int low = octave * 12 + harpKeyTable[key].semitoneOffset;
    int32_t playable = 0;
    // Only the keys of the harp's range can be played; every other note is unplayable.
    for (int i = std::max(0, -low); i < kTabTableSize && low + i < int(counts.notes.size()); ++i) {
        const int32_t n = counts.notes[static_cast<std::size_t>(low + i)];
        if (n == 0)
            continue;
        const TabEntry &e = table[i];
        if (e.tabText[0] == '\0' || !canPlay(skills, tuning, e.holeIndex, e.technique))
            continue;
        playable += n;
        r.hardness += n * techniqueWeight(tuning, e.holeIndex, e.technique);
        if (e.technique == Over)
            r.overs += n;
        else if (e.technique >= Bend1)
            r.bends += n;
        if (e.holeIndex >= 3 && e.holeIndex <= 6)
            r.middle += n;
    }
    r.unplayable = counts.total - playable;
    return r;
}

std::vector<HarpRank> rankHarps(const NoteCounts &counts, int songTonic,
                                const PlayerSkills &skills, std::span<const OwnedHarp> harps)
{
    std::vector<HarpRank> ranks;
    ranks.reserve(harps.size() * (2 * kMaxSongMove + 1));
    for (const OwnedHarp &h : harps) {
        if (h.key < 0 || h.key >= kAllKeyCount || h.tuning < 0 || h.tuning >= tuningCount())
            continue;
        // Each harp in the octave it is made in; the song moves instead.
        for (int move = -kMaxSongMove; move <= kMaxSongMove; ++move)
            ranks.push_back(judgeHarp(counts, songTonic, skills, h.key, 5 - move, h.tuning));
    }
    std::sort(ranks.begin(), ranks.end(), ranksBefore);
    return ranks;
}

namespace {

std::function<FindHarpInput()> &inputSource()
{
    static std::function<FindHarpInput()> source;
    return source;
}

} // namespace

void setFindHarpInputSource(std::function<FindHarpInput()> source) { inputSource() = std::move(source); }

FindHarpInput findHarpInput() { return inputSource() ? inputSource()() : FindHarpInput{}; }

} // namespace qorvina::harp
