#include "SongLyrics.h"
#include "TextDecoding.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <strings.h>

namespace qorvina::midifile {

SongLyrics songLyrics;

namespace {

constexpr char kKaraokeMark[] = "@KMIDI KARAOKE FILE";

bool isWordsName(const std::string &name)
{
    // Trailing blanks and the letter case vary between karaoke editors.
    std::size_t n = name.size();
    while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t'))
        --n;
    return n == 5 && strncasecmp(name.data(), "Words", 5) == 0;
}

LyricBreak stronger(LyricBreak a, LyricBreak b) { return a > b ? a : b; }

// The break a mark stands for: '/' or CR a line, '\' or LF a paragraph.
LyricBreak markBreak(char c, bool karaoke)
{
    if (c == '\r' || (karaoke && c == '/'))
        return LyricBreak::Line;
    if (c == '\n' || (karaoke && c == '\\'))
        return LyricBreak::Paragraph;
    return LyricBreak::None;
}

} // namespace

std::vector<std::string> SongLyrics::titles() const
{
    std::vector<std::string> out;
    for (const std::string &line : infoLines)
        if (line.size() >= 2 && line[0] == '@' && (line[1] == 'T' || line[1] == 't'))
            out.push_back(line.substr(2));
    return out;
}

int SongLyrics::sungAt(int32_t tick) const
{
    const auto it = std::upper_bound(syllables.begin(), syllables.end(), tick,
                                     [](int32_t t, const LyricSyllable &s) { return t < s.tick; });
    return static_cast<int>(it - syllables.begin()) - 1;
}

std::size_t SongLyrics::countBefore(int32_t tick) const
{
    const auto it = std::lower_bound(syllables.begin(), syllables.end(), tick,
                                     [](const LyricSyllable &s, int32_t t) { return s.tick < t; });
    return static_cast<std::size_t>(it - syllables.begin());
}

std::vector<std::string> SongLyrics::creditLines(int32_t tick) const
{
    std::vector<std::string> out;
    const std::size_t n = countBefore(tick);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string &t = syllables[i].text;
        const std::size_t first = t.find_first_not_of(' ');
        out.push_back(t.substr(first, t.find_last_not_of(' ') - first + 1));
    }
    return out;
}

void LyricsCollector::clear()
{
    lyricEvents_.clear();
    textEvents_.clear();
    namedWords_.clear();
    karaokeMark_ = false;
}

void LyricsCollector::addMeta(int track, int type, int32_t tick, const char *text, std::size_t n,
                              TextEnd end)
{
    if (track < 0 || (type != 1 && type != 3 && type != 5))
        return;
    const std::size_t length = strnlen(text, n);
    if (length < n)
        end = TextEnd::Whole; // it ends at its zero byte, before any limit
    n = length;
    if (type == 3) {
        if (static_cast<std::size_t>(track) >= namedWords_.size())
            namedWords_.resize(static_cast<std::size_t>(track) + 1, 0);
        namedWords_[static_cast<std::size_t>(track)] =
            isWordsName(decodeText(text, n, end)) ? 1 : 0;
        return;
    }
    if (type == 1 && n >= sizeof kKaraokeMark - 1 &&
        strncasecmp(text, kKaraokeMark, sizeof kKaraokeMark - 1) == 0)
        karaokeMark_ = true;
    std::vector<Text> &list = type == 5 ? lyricEvents_ : textEvents_;
    if (list.size() < kMaxLyricTexts)
        list.push_back({track, tick, decodeText(text, n, end)});
}

namespace {

// The syllables of one reading in tick order, before their verses are known: each with its
// track and the break its leading marks ask of the line before it.
struct Gathered {
    SongLyrics out;
    std::vector<int> tracks;
    std::vector<LyricBreak> before;
    std::vector<int> lastOfTrack; // per track chunk, its latest syllable; -1 none yet

    int &lastOf(int track)
    {
        const auto t = static_cast<std::size_t>(track);
        if (t >= lastOfTrack.size())
            lastOfTrack.resize(t + 1, -1);
        return lastOfTrack[t];
    }
};

// One word event: an information line ("@..."), or a syllable with the breaks its marks
// give (at the front they end the line before it; at the back, lyric events only, this
// syllable), control characters shown as blanks. A bare mark ends the line of its track's
// latest syllable.
void addWord(Gathered &g, int track, int32_t tick, const std::string &s, bool fromLyrics)
{
    SongLyrics &out = g.out;
    if (!s.empty() && s[0] == '@') {
        if (fromLyrics && out.infoLines.size() < kMaxLyricTexts)
            out.infoLines.push_back(s);
        return;
    }
    std::size_t begin = 0, end = s.size();
    LyricBreak before = LyricBreak::None, after = LyricBreak::None;
    for (LyricBreak b; begin < end && (b = markBreak(s[begin], !fromLyrics)) != LyricBreak::None; ++begin)
        before = stronger(before, b);
    if (fromLyrics)
        for (LyricBreak b; end > begin && (b = markBreak(s[end - 1], false)) != LyricBreak::None; --end)
            after = stronger(after, b);

    std::string text(s, begin, end - begin);
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    int &last = g.lastOf(track);
    if (text.find_first_not_of(' ') == std::string::npos) {
        // Nothing to show: a bare mark, an empty or a blank event.
        if (last >= 0) {
            LyricBreak &b = out.syllables[static_cast<std::size_t>(last)].breakAfter;
            b = stronger(b, stronger(before, after));
        }
        return;
    }
    last = static_cast<int>(out.syllables.size());
    out.syllables.push_back({tick, std::move(text), after});
    g.tracks.push_back(track);
    g.before.push_back(before);
}

// Gives every syllable its verse (see the header) and hands each leading mark's break to the
// syllable before it on the same verse.
void assignVerses(Gathered &g)
{
    std::vector<LyricSyllable> &syl = g.out.syllables;
    const bool severalTracks =
        std::adjacent_find(g.tracks.begin(), g.tracks.end(), std::not_equal_to<>()) != g.tracks.end();
    std::vector<int> verseOfTrack(g.lastOfTrack.size(), 0);
    std::vector<int> lastOfVerse(kMaxVerses, -1);
    for (std::size_t i = 0; i < syl.size();) {
        std::size_t groupEnd = i + 1;
        while (groupEnd < syl.size() && syl[groupEnd].tick == syl[i].tick)
            ++groupEnd;
        for (std::size_t k = i; k < groupEnd; ++k) {
            const auto track = static_cast<std::size_t>(g.tracks[k]);
            int verse = std::min<int>(static_cast<int>(k - i), kMaxVerses - 1);
            if (groupEnd - i == 1 && severalTracks)
                verse = verseOfTrack[track];
            syl[k].verse = static_cast<uint8_t>(verse);
            verseOfTrack[track] = verse;
            if (const int previous = lastOfVerse[static_cast<std::size_t>(verse)]; previous >= 0) {
                LyricBreak &b = syl[static_cast<std::size_t>(previous)].breakAfter;
                b = stronger(b, g.before[k]);
            }
            lastOfVerse[static_cast<std::size_t>(verse)] = static_cast<int>(k);
        }
        i = groupEnd;
    }
}

} // namespace

SongLyrics LyricsCollector::finish() const
{
    Gathered g;
    SongLyrics &out = g.out;
    auto namedWords = [this](int track) {
        return static_cast<std::size_t>(track) < namedWords_.size() &&
               namedWords_[static_cast<std::size_t>(track)] != 0;
    };
    const bool haveWordsTrack =
        std::any_of(textEvents_.begin(), textEvents_.end(),
                    [&](const Text &t) { return namedWords(t.track); });
    const bool karaoke = karaokeMark_ || haveWordsTrack;

    // The information lines of a karaoke file may stand in any of its tracks.
    if (karaoke)
        for (const Text &t : textEvents_)
            if (!t.text.empty() && t.text[0] == '@' && out.infoLines.size() < kMaxLyricTexts)
                out.infoLines.push_back(t.text);

    std::vector<const Text *> words;
    const bool fromLyrics = !lyricEvents_.empty();
    words.reserve(fromLyrics ? lyricEvents_.size() : textEvents_.size());
    if (fromLyrics) {
        for (const Text &t : lyricEvents_)
            words.push_back(&t);
    } else if (karaoke) {
        for (const Text &t : textEvents_)
            if (!haveWordsTrack || namedWords(t.track))
                words.push_back(&t);
    }
    // One track's words come in time order already; only several tracks need sorting.
    const auto byTick = [](const Text *a, const Text *b) { return a->tick < b->tick; };
    if (!std::is_sorted(words.begin(), words.end(), byTick))
        std::stable_sort(words.begin(), words.end(), byTick);
    out.syllables.reserve(words.size());

    for (const Text *t : words)
        addWord(g, t->track, t->tick, t->text, fromLyrics);
    assignVerses(g);
    return std::move(g.out);
}

} // namespace qorvina::midifile
