#include "SongSheet.h"
#include "TextDecoding.h"

#include "DisplayNotes.h"
#include "FileByteSource.h"
#include "HarpModel.h"
#include "MidiFileReader.h"
#include "SongLoader.h"
#include "SongLyrics.h"
#include "TabLayout.h"
#include "WordsLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <strings.h>

namespace qorvina::sheet {
namespace {

class MetaReader final : public midifile::DirectMidiFileReader<MetaReader> {
public:
    int16_t readByte() override { return static_cast<int16_t>(source.get()); }
    // Lent to the parser, which then takes channel messages and text in runs.
    midifile::ByteRun bufferedBytes() const
    {
        return {source.bufferedNext(), source.bufferedEnd()};
    }
    void skipBufferedBytes(std::size_t n) { source.skipBuffered(n); }
    int16_t onHeader(int16_t, int16_t, int16_t fileDivision) override
    {
        meta.read = true;
        meta.division = fileDivision;
        return 0;
    }
    int16_t onText(int16_t type, int16_t length, const uint8_t *data) override
    {
        if ((type != 0x01 && type != 0x03) || length <= 0)
            return 0;
        const auto text = [&] {
            return midifile::decodeText(reinterpret_cast<const char *>(data),
                                        static_cast<std::size_t>(length));
        };
        const bool titleLine = length >= 2 && data[0] == '@' && (data[1] == 'T' || data[1] == 't');
        if (titleLine && !haveKaraokeTitle) {
            meta.karaokeTitle = text().substr(2);
            haveKaraokeTitle = true;
        }
        if (type == 0x03 && trackIndex == 0 && !haveName) {
            meta.sequenceName = text();
            haveName = true;
        }
        return 0;
    }
    int16_t onTempo(int32_t micros) override
    {
        if (!haveTempo && micros > 0) {
            meta.tempo = micros;
            haveTempo = true;
        }
        return 0;
    }
    int16_t onTimeSignature(int16_t numerator, int16_t power, int16_t, int16_t) override
    {
        if (power >= 0 && power <= 6)
            meta.timeSignatures.push_back({currentTime, numerator, 1 << power});
        return 0;
    }

    midifile::FileByteSource source;
    SongMeta meta;
    bool haveName = false;
    bool haveKaraokeTitle = false;
    bool haveTempo = false;
};

std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

SongMeta readSongMeta(const std::string &path)
{
    MetaReader reader;
    // A tune, score or tab was read from the file it was converted to, not from its own.
    if (!midifile::loadedSongMidi.empty() && path == midifile::loadedSongPath)
        reader.source.openMemory(midifile::loadedSongMidi.data(), midifile::loadedSongMidi.size());
    else if (!reader.source.open(path))
        return {};
    reader.read();
    reader.source.close();
    std::stable_sort(reader.meta.timeSignatures.begin(), reader.meta.timeSignatures.end(),
                     [](const TimeSignature &a, const TimeSignature &b) { return a.tick < b.tick; });
    return reader.meta;
}

bool isConductorName(const std::string &name)
{
    static const char *const kNames[] = {"tempo",        "tempo track",     "tempo map",
                                         "conductor",    "conductor track", "master track",
                                         "control track"};
    const std::string t = trimmed(name);
    return std::any_of(std::begin(kNames), std::end(kNames), [&t](const char *n) {
        return strcasecmp(t.c_str(), n) == 0;
    });
}

std::string songTitle(const SongMeta &meta, const std::vector<std::string> &karaokeTitles,
                      const std::string &path)
{
    // The loader's karaoke title is that of a file it reads as karaoke; a lone "@T" line
    // in another file is still meant as one.
    const std::string loaded = karaokeTitles.empty() ? std::string() : karaokeTitles.front();
    for (const std::string &candidate : {loaded, meta.karaokeTitle})
        if (const std::string title = trimmed(candidate); !title.empty())
            return title;
    const std::string name = trimmed(meta.sequenceName);
    if (!name.empty() && !isConductorName(name))
        return name;
    return std::filesystem::path(path).stem().string();
}

SheetNote sheetNote(int key, int32_t startTick, int32_t endTick, bool showNotes)
{
    SheetNote n;
    n.startTick = startTick;
    n.endTick = endTick;
    n.key = static_cast<uint8_t>(key);
    harp::TabEntry entry;
    n.playable = harp::lookupTab(key, entry) == 0;
    if (n.playable)
        n.text = showNotes ? harp::noteNames[key % 12] : entry.tabText;
    else
        n.text = "[" + harp::noteLabel(key) + "]";
    return n;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the text may take a hyphen: it ends in a letter or a digit (any character
// beyond ASCII counts as a letter), not in punctuation or a hyphen of its own.
bool endsInLetter(const std::string &text)
{
    const auto last = static_cast<unsigned char>(text.back());
    return last >= 0x80 || std::isalnum(last);
}

} // namespace

std::vector<Syllable> sheetWords(const std::vector<midifile::LyricSyllable> &syllables)
{
    const bool blanksEndWords =
        std::any_of(syllables.begin(), syllables.end(), [](const midifile::LyricSyllable &s) {
            return !s.text.empty() && (isBlank(s.text.front()) || isBlank(s.text.back()));
        });
    std::vector<Syllable> out;
    out.reserve(syllables.size());
    // Per verse, the syllable before in out and whether its word ended with it.
    std::array<int, kMaxSheetVerses> previous;
    previous.fill(-1);
    std::array<bool, kMaxSheetVerses> wordEnded{};
    for (const midifile::LyricSyllable &s : syllables) {
        const std::string text = trimmed(s.text);
        if (text.empty())
            continue;
        const int verse = std::min<int>(s.verse, kMaxSheetVerses - 1);
        const auto v = static_cast<std::size_t>(verse);
        if (previous[v] >= 0 && !wordEnded[v] && !isBlank(s.text.front())) {
            std::string &before = out[static_cast<std::size_t>(previous[v])].text;
            if (endsInLetter(before))
                before += '-';
        }
        previous[v] = static_cast<int>(out.size());
        wordEnded[v] = !blanksEndWords || isBlank(s.text.back()) ||
                       s.breakAfter != midifile::LyricBreak::None;
        out.push_back({s.tick, text, verse});
    }
    return out;
}

SheetInput songSheetInput(const std::string &path, bool showNotes)
{
    SheetInput in;
    const SongMeta meta = readSongMeta(path);
    in.title = songTitle(meta, midifile::songLyrics.titles(), path);

    // The caption names the tuning itself when it is not the standard one.
    in.harpName = harp::currentHarpName();

    in.division = midifile::songReader.division > 0 ? midifile::songReader.division
                                                     : (meta.division > 0 ? meta.division : 96);
    in.tempo = meta.tempo;
    in.timeSignatures = meta.timeSignatures;
    in.notes.reserve(static_cast<std::size_t>(std::max<int>(harp::displayNoteCount, 0)));
    for (int i = 0; i < harp::displayNoteCount; ++i) {
        const harp::DisplayNote &d = harp::displayNotes[i];
        in.notes.push_back(sheetNote(d.key, d.startTick, d.endTick, showNotes));
    }
    // The words before the shown track starts are the song's credits, not sung.
    const std::vector<midifile::LyricSyllable> &all = midifile::songLyrics.syllables;
    const std::size_t credits =
        midifile::songLyrics.countBefore(harp::shownTrackWordsFrom(in.division));
    in.words = sheetWords({all.begin() + static_cast<std::ptrdiff_t>(credits), all.end()});
    return in;
}

} // namespace qorvina::sheet
