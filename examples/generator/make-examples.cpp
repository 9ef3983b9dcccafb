// Writes the example songs that ship with Qorvina into a folder (default: examples/), or
// lists the notes it writes into one of them.
//
//   make-examples [OUTDIR]
//   make-examples --notes FILE     e.g. --notes oh-susanna.mid
//
// The list has one line a sounding note (a note-on with a velocity), track by track in the
// order the tracks stand in the file and, within a track, in the order of its events:
// "tick track channel key". Tests take it as what the song holds, independent of the
// program's reader.
//
// The songs are the project's own arrangements, written note by note here:
//   oh-susanna.mid  format 1: a named tempo track, the melody (in C, for a C harp in first
//                   position), a guitar accompaniment and a bass line. Stephen Foster's 1848
//                   melody is in the public domain.
//   blues-in-g.mid  format 0: a twelve-bar blues in G for a C harp in second position; the riffs
//                   need draw bends on holes 2, 3 and 4, with piano and bass on other channels.
//   amazing-grace.kar  a karaoke file (format 1): the hymn in C for a C harp in first position
//                   (the A needs hole 3 bent twice), two verses of its words as karaoke text
//                   events in a "Words" track, piano and bass. The tune (New Britain, 1829) and
//                   John Newton's words (1779) are in the public domain; the arrangement and the
//                   typing of the words are our own.
//   red-river-valley.abc  an ABC tune in C with its words (w: lines) and chords for the
//                   accompaniment; the traditional song is in the public domain.
//   ode-to-joy.musicxml  a two-part MusicXML score: the theme of Beethoven's Ninth (1824) for
//                   harmonica in C and a bass line, our own arrangement.
//   when-the-saints.txt  a harmonica tab as players type it ("+4 +5 -5 +6 - - -") with the
//                   words under each line; the spiritual is in the public domain.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

namespace {

// One timed event of a track, before it is written with delta times.
struct Event {
    int32_t tick;
    int order; // keeps note-offs before note-ons at the same tick, meta events first
    std::vector<uint8_t> bytes;
};

class Track {
public:
    void meta(int32_t tick, uint8_t type, const std::vector<uint8_t> &data)
    {
        std::vector<uint8_t> b{0xFF, type};
        appendVlq(b, static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        events_.push_back({tick, 0, b});
    }
    void name(const std::string &n) { meta(0, 0x03, {n.begin(), n.end()}); }
    void tempo(int32_t tick, uint32_t usPerQuarter)
    {
        meta(tick, 0x51, {uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
    }
    void program(int32_t tick, int channel, int program)
    {
        events_.push_back({tick, 1, {uint8_t(0xC0 | channel), uint8_t(program)}});
    }
    void controller(int32_t tick, int channel, int number, int value)
    {
        events_.push_back({tick, 1, {uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value)}});
    }
    void note(int32_t tick, int32_t length, int channel, int key, int velocity)
    {
        events_.push_back({tick, 3, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
        // Note-off as a note-on with velocity 0, as many sequencers write it.
        events_.push_back({tick + length, 2, {uint8_t(0x90 | channel), uint8_t(key), 0}});
    }
    void merge(const Track &other) { events_.insert(events_.end(), other.events_.begin(), other.events_.end()); }

    /// The events in the order they are written: by tick, then meta events, other channel
    /// messages, note-offs and note-ons, otherwise as they were added.
    std::vector<Event> sorted() const
    {
        std::vector<Event> sorted = events_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Event &a, const Event &b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        return sorted;
    }

    std::vector<uint8_t> chunk() const
    {
        const std::vector<Event> sorted = this->sorted();
        std::vector<uint8_t> body;
        int32_t last = 0;
        uint8_t runningStatus = 0;
        for (const Event &e : sorted) {
            appendVlq(body, static_cast<uint32_t>(e.tick - last));
            last = e.tick;
            // Running status for channel messages, as real files use it.
            if (e.bytes[0] < 0xF0 && e.bytes[0] == runningStatus) {
                body.insert(body.end(), e.bytes.begin() + 1, e.bytes.end());
            } else {
                body.insert(body.end(), e.bytes.begin(), e.bytes.end());
                runningStatus = e.bytes[0] < 0xF0 ? e.bytes[0] : 0;
            }
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
        appendBe32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    static void appendVlq(std::vector<uint8_t> &b, uint32_t v)
    {
        uint8_t tmp[5];
        int n = 0;
        tmp[n++] = v & 0x7F;
        while (v >>= 7)
            tmp[n++] = uint8_t(0x80 | (v & 0x7F));
        while (n)
            b.push_back(tmp[--n]);
    }
    static void appendBe32(std::vector<uint8_t> &b, uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(v >> s));
    }

private:
    std::vector<Event> events_;
};

// One example song as it is written to its file.
struct Song {
    std::string file;
    int format, division;
    std::vector<Track> tracks;
};

bool writeSong(const std::string &path, int format, int division, const std::vector<Track> &tracks)
{
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format)};
    out.push_back(uint8_t(tracks.size() >> 8));
    out.push_back(uint8_t(tracks.size()));
    out.push_back(uint8_t(division >> 8));
    out.push_back(uint8_t(division));
    for (const Track &t : tracks) {
        auto c = t.chunk();
        out.insert(out.end(), c.begin(), c.end());
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    return bool(f);
}

// A note of a melody: key (0 = rest) and length in sixteenths.
struct Step {
    int key;
    int sixteenths;
};

// Lays a melody out from a tick; returns the tick after its last note.
int32_t layMelody(Track &t, int channel, int32_t tick, int32_t sixteenth, const std::vector<Step> &steps,
                  int velocity)
{
    for (const Step &s : steps) {
        const int32_t len = s.sixteenths * sixteenth;
        if (s.key > 0)
            t.note(tick, len - sixteenth / 4, channel, s.key, velocity); // slightly detached
        tick += len;
    }
    return tick;
}

enum : int { C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81 };

// Oh! Susanna's lines in sixteenths.
const std::vector<Step> susannaLineA = {{E5, 2}, {G5, 2}, {G5, 3}, {A5, 1}, {G5, 2}, {E5, 2}, {C5, 3}, {D5, 1},
                                        {E5, 2}, {E5, 2}, {D5, 2}, {C5, 2}, {D5, 4}, {C5, 2}, {D5, 2}};
const std::vector<Step> susannaLineB = {{E5, 2}, {G5, 2}, {G5, 3}, {A5, 1}, {G5, 2}, {E5, 2}, {C5, 3}, {D5, 1},
                                        {E5, 2}, {E5, 2}, {D5, 2}, {D5, 2}, {C5, 8}};
// "Oh! Susanna, oh don't you cry for me", ending on the pickup of the last line.
const std::vector<Step> susannaChorus = {{F5, 4}, {F5, 4}, {A5, 4}, {A5, 4}, {G5, 4}, {G5, 2}, {E5, 2},
                                         {C5, 2}, {D5, 2}, {C5, 2}, {D5, 2}};
const std::vector<Step> susannaPickup = {{0, 4}, {C5, 2}, {D5, 2}}; // half a bar of rest, then "I come"

// Oh! Susanna's guitar (boom-chick strums) and bass under the chords, one root letter a
// bar of 2/4, with the final chord under the last long C.
void susannaAccompaniment(Track &guitar, Track &bass, const std::string &chords, int division)
{
    const int32_t bar = division * 2;
    auto chordKeys = [](char root) -> std::vector<int> {
        switch (root) {
        case 'F': return {53, 57, 60, 65};
        case 'G': return {55, 59, 62, 67};
        default: return {52, 55, 60, 64};
        }
    };
    auto bassKey = [](char root) { return root == 'F' ? 41 : root == 'G' ? 43 : 36; };
    auto fifth = [](char root) { return root == 'F' ? 48 : root == 'G' ? 50 : 43; };

    // Accompaniment bars follow the melody's layout: each verse starts with half a bar of
    // pickup, then one chord per bar; the chorus is preceded by no extra bar.
    int32_t at = 0;
    size_t c = 0;
    for (int verse = 0; verse < 2; ++verse) {
        at += bar; // the pickup bar (rest, then "I come")
        for (int b = 0; b < 16; ++b, ++c) {
            const char root = chords[c];
            for (int beat = 0; beat < 2; ++beat) {
                const int32_t bt = at + beat * division;
                // boom-chick: bass on the beat, strum on the off-beat
                bass.note(bt, division / 2, 2, beat == 0 ? bassKey(root) : fifth(root), 92);
                for (int k : chordKeys(root))
                    guitar.note(bt + division / 2, division / 2 - 10, 1, k, 62);
            }
            at += bar;
        }
    }
    for (int k : {48, 52, 55, 60, 64})
        guitar.note(at, division * 2, 1, k, 70);
    bass.note(at, division * 2, 2, 36, 92);
}

Song ohSusanna()
{
    const int division = 120;
    const int32_t sixteenth = division / 4;

    // Chord roots per bar, one letter a bar of 2/4 (the pickup bar has none).
    const std::string verseChords = "CCGG" "CCGC";
    const std::string chorusChords = "FFCG" "CCGC";

    Track tempo, melody, guitar, bass;
    tempo.name("Tempo");
    tempo.meta(0, 0x58, {2, 2, 24, 8}); // 2/4
    tempo.meta(0, 0x59, {0, 0});       // C major
    tempo.tempo(0, 600000);            // 100 bpm
    melody.name("Melody");
    melody.program(0, 0, 22); // harmonica
    melody.controller(0, 0, 7, 110);
    guitar.name("Guitar");
    guitar.program(0, 1, 25); // steel-string guitar
    guitar.controller(0, 1, 7, 80);
    bass.name("Bass");
    bass.program(0, 2, 32); // acoustic bass
    bass.controller(0, 2, 7, 90);

    int32_t t = 0;
    std::string chords;
    for (int verse = 0; verse < 2; ++verse) {
        t = layMelody(melody, 0, t, sixteenth, susannaPickup, 100);
        t = layMelody(melody, 0, t, sixteenth, susannaLineA, 100);
        t = layMelody(melody, 0, t, sixteenth, susannaLineB, 100);
        t = layMelody(melody, 0, t, sixteenth, susannaChorus, 105);
        t = layMelody(melody, 0, t, sixteenth, susannaLineB, 100);
        chords += verseChords + chorusChords;
    }
    layMelody(melody, 0, t, sixteenth, {{C5, 8}}, 96); // held over the final chord
    susannaAccompaniment(guitar, bass, chords, division);

    return {"oh-susanna.mid", 1, division, {tempo, melody, guitar, bass}};
}

// The twelve-bar blues' riffs in eighths for a C harp in second position (G): 2 = 67,
// 3' = 70, 3 = 71, 4 = 74, 4' = 73, +4 = 72, 3'' = 69, 2'' = 65, 2' = 66, 1 = 62. (Step
// lengths are in eighths here.)
const std::vector<Step> bluesOne = {{67, 2}, {70, 1}, {71, 1}, {74, 2}, {70, 1}, {67, 1}};
const std::vector<Step> bluesOneB = {{74, 1}, {73, 1}, {74, 2}, {70, 2}, {67, 2}};
const std::vector<Step> bluesFour = {{72, 2}, {73, 1}, {74, 1}, {72, 2}, {69, 2}};
const std::vector<Step> bluesFourB = {{65, 2}, {67, 2}, {69, 2}, {70, 2}};
const std::vector<Step> bluesFive = {{74, 2}, {69, 2}, {66, 2}, {62, 2}};
const std::vector<Step> bluesTurn = {{74, 4}, {73, 2}, {62, 2}};

std::vector<int> bluesChord(char r)
{
    switch (r) {
    case 'C': return {48, 52, 55, 58};
    case 'D': return {50, 54, 57, 60};
    default: return {55, 59, 62, 65};
    }
}
std::vector<int> bluesWalk(char r)
{
    switch (r) {
    case 'C': return {36, 40, 43, 45};
    case 'D': return {38, 42, 45, 47};
    default: return {43, 47, 50, 52};
    }
}

// One bar of the blues from tick t: the riff swung on channel 0, the walking bass on
// channel 2 and the piano's chord on beats 2 and 4 on channel 1.
void layBluesBar(Track &song, int32_t t, int division, const std::vector<Step> &riff, char root)
{
    const int32_t eighth = division / 2;
    int32_t n = t;
    for (const Step &s : riff) {
        // Swing: the second eighth of a beat comes a triplet later and is shorter.
        const bool offBeat = ((n - t) % division) != 0;
        const int32_t start = offBeat ? n + eighth / 3 : n;
        const int32_t len = s.sixteenths * eighth - (offBeat ? eighth / 3 : 0);
        song.note(start, len - 6, 0, s.key, 104);
        n += s.sixteenths * eighth;
    }
    for (int beat = 0; beat < 4; ++beat) {
        song.note(t + beat * division, division - 8, 2, bluesWalk(root)[beat], 96);
        if (beat % 2 == 1)
            for (int k : bluesChord(root))
                song.note(t + beat * division, division / 2, 1, k, 58);
    }
}

Song bluesInG()
{
    const int division = 96;
    const int32_t bar = division * 4;
    const std::vector<const std::vector<Step> *> form = {&bluesOne, &bluesOneB, &bluesOne,   &bluesOneB,
                                                         &bluesFour, &bluesFourB, &bluesOne, &bluesOneB,
                                                         &bluesFive, &bluesFourB, &bluesOne, &bluesTurn};
    const std::string roots = "GGGGCCGGDCGD";

    Track song;
    song.name("Blues in G");
    song.meta(0, 0x58, {4, 2, 24, 8});
    song.tempo(0, 714285); // 84 bpm (60000000 / 714285 rounds down to 84, not 83)
    song.program(0, 0, 22);
    song.program(0, 1, 0);
    song.program(0, 2, 32);
    song.controller(0, 0, 7, 115);
    song.controller(0, 1, 7, 70);
    song.controller(0, 2, 7, 95);

    int32_t t = 0;
    for (int chorusNo = 0; chorusNo < 2; ++chorusNo)
        for (size_t b = 0; b < form.size(); ++b, t += bar)
            layBluesBar(song, t, division, *form[b], roots[b]);
    // Slow down into the last G.
    song.tempo(t - bar, 800000);
    song.tempo(t, 1000000);
    song.note(t, bar, 0, 67, 100);
    for (int k : bluesChord('G'))
        song.note(t, bar, 1, k, 60);
    song.note(t, bar, 2, 43, 96);

    return {"blues-in-g.mid", 0, division, {song}};
}

enum : int { G4 = 67, A4 = 69, C5n = 72, D5n = 74, E5n = 76, G5n = 79 };

// One verse in eighths: the pickup, then sixteen bars; `sung` marks the notes that take a
// syllable (the second eighth of a pair is slurred).
struct Sung {
    int key;
    int eighths;
    bool sung;
};
const std::vector<Sung> graceVerse = {
    {G4, 2, true},                                       // A-
    {C5n, 4, true}, {E5n, 1, true}, {C5n, 1, false},    // ma-zing
    {E5n, 4, true}, {D5n, 2, true},                      // grace, how
    {C5n, 4, true}, {A4, 2, true},                       // sweet the
    {G4, 4, true}, {G4, 2, true},                        // sound, That
    {C5n, 4, true}, {E5n, 1, true}, {C5n, 1, false},    // saved a
    {E5n, 4, true}, {D5n, 2, true},                      // wretch like
    {G5n, 10, true}, {E5n, 2, true},                     // me. I
    {G5n, 4, true}, {E5n, 1, true}, {C5n, 1, false},    // once was
    {E5n, 4, true}, {D5n, 2, true},                      // lost, but
    {C5n, 4, true}, {A4, 2, true},                       // now am
    {G4, 4, true}, {G4, 2, true},                        // found, Was
    {C5n, 4, true}, {E5n, 1, true}, {C5n, 1, false},    // blind, but
    {E5n, 4, true}, {D5n, 2, true},                      // now I
    {C5n, 10, true},                                     // see.
};
// Karaoke marks: '\\' begins a verse, '/' a line.
const std::vector<std::vector<std::string>> graceWords = {
    {"\\A", "ma", "zing ", "grace, ", "how ", "sweet ", "the ", "sound ", "/That ", "saved ", "a ",
     "wretch ", "like ", "me. ", "/I ", "once ", "was ", "lost, ", "but ", "now ", "am ", "found, ",
     "/Was ", "blind, ", "but ", "now ", "I ", "see."},
    {"\\'Twas ", "grace ", "that ", "taught ", "my ", "heart ", "to ", "fear, ", "/And ", "grace ",
     "my ", "fears ", "re", "lieved; ", "/How ", "pre", "cious ", "did ", "that ", "grace ", "ap",
     "pear ", "/The ", "hour ", "I ", "first ", "be", "lieved."},
};

// One verse of Amazing Grace from tick t, division ticks a quarter: the melody with one
// syllable a sung note, the bass on each bar's first beat and the piano's chord on the
// other two (one chord a bar; the pickup has none). Returns the tick after the verse.
int32_t layGraceVerse(Track &melody, Track &lyrics, Track &piano, Track &bass, int32_t t, int division,
                      const std::vector<std::string> &verseWords)
{
    const int32_t eighth = division / 2;
    const int32_t bar = division * 3; // 3/4
    const std::string chords = "CCFC" "CCGG" "CCFC" "CGCC";
    auto chordKeys = [](char root) -> std::vector<int> {
        switch (root) {
        case 'F': return {53, 57, 60};
        case 'G': return {55, 59, 62};
        default: return {52, 55, 60};
        }
    };
    auto bassKey = [](char root) { return root == 'F' ? 41 : root == 'G' ? 43 : 36; };

    std::size_t w = 0;
    const int32_t firstBar = t + 2 * eighth; // after the pickup
    for (const Sung &n : graceVerse) {
        const int32_t len = n.eighths * eighth;
        melody.note(t, len - eighth / 4, 0, n.key, n.sung ? 100 : 90);
        if (n.sung && w < verseWords.size()) {
            const std::string &syllable = verseWords[w++];
            lyrics.meta(t, 0x01, {syllable.begin(), syllable.end()});
        }
        t += len;
    }
    for (std::size_t b = 0; b < chords.size(); ++b) {
        const int32_t at = firstBar + static_cast<int32_t>(b) * bar;
        if (at >= t)
            break;
        const char root = chords[b];
        bass.note(at, division - 10, 2, bassKey(root), 88);
        for (int beat = 1; beat < 3; ++beat)
            for (int k : chordKeys(root))
                piano.note(at + beat * division, division - 20, 1, k, 55);
    }
    return t;
}

Song amazingGrace()
{
    const int division = 120;

    Track tempo, lyrics, melody, piano, bass;
    tempo.name("Amazing Grace");
    tempo.meta(0, 0x01, {'@', 'K', 'M', 'I', 'D', 'I', ' ', 'K', 'A', 'R', 'A', 'O', 'K', 'E', ' ',
                         'F', 'I', 'L', 'E'});
    tempo.meta(0, 0x58, {3, 2, 24, 8}); // 3/4
    tempo.meta(0, 0x59, {0, 0});       // C major
    tempo.tempo(0, 750000);            // 80 bpm
    lyrics.name("Words");
    for (const char *info : {"@LENGL", "@TAmazing Grace", "@TWords: John Newton, 1779",
                             "@TArranged for Qorvina"}) {
        const std::string text = info;
        lyrics.meta(0, 0x01, {text.begin(), text.end()});
    }
    melody.name("Melody");
    melody.program(0, 0, 22); // harmonica
    melody.controller(0, 0, 7, 110);
    piano.name("Piano");
    piano.program(0, 1, 0);
    piano.controller(0, 1, 7, 70);
    bass.name("Bass");
    bass.program(0, 2, 32);
    bass.controller(0, 2, 7, 85);

    int32_t t = 0;
    for (const std::vector<std::string> &verseWords : graceWords)
        t = layGraceVerse(melody, lyrics, piano, bass, t, division, verseWords);
    return {"amazing-grace.kar", 1, division, {tempo, lyrics, melody, piano, bass}};
}

} // namespace

namespace {

// ---- The tunes that are not MIDI files, as their text

const char kRedRiverValley[] = R"abc(X:1
T:Red River Valley
C:Traditional
M:4/4
L:1/4
Q:1/4=100
K:C
"C"z2 Gc | e e e d | e d c2 | "G"d4 |
w:From this val-ley they say you are go-ing
"G"z2 cd | e c e g | "F"f2 e d | "C"e4 |]
w:For they say you are tak-ing the sun-shine
)abc";

// One measure of the harmonica part and of the bass, the harmonica's in quarters (a phrase's
// last bar, without a fourth note, as a dotted quarter, an eighth and a half).
struct ScoreBar {
    const char *melody[4];
    const char *bass;
};

std::string pitchXml(const char *note, int duration, const char *type)
{
    // note: the step letter, then the octave digit ("E5").
    return std::string("<note><pitch><step>") + note[0] + "</step><octave>" + note[1] +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration><type>" + type +
           "</type></note>";
}

std::string scoreMeasures(bool melodyPart)
{
    const ScoreBar bars[] = {
        {{"E5", "E5", "F5", "G5"}, "C3"}, {{"G5", "F5", "E5", "D5"}, "G2"},
        {{"C5", "C5", "D5", "E5"}, "C3"}, {{"E5", "D5", "D5", nullptr}, "G2"},
        {{"E5", "E5", "F5", "G5"}, "C3"}, {{"G5", "F5", "E5", "D5"}, "G2"},
        {{"C5", "C5", "D5", "E5"}, "C3"}, {{"D5", "C5", "C5", nullptr}, "C3"},
    };
    std::string xml;
    int number = 1;
    for (const ScoreBar &bar : bars) {
        xml += "<measure number=\"" + std::to_string(number) + "\">";
        if (number == 1)
            xml += "<attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>4"
                   "</beats><beat-type>4</beat-type></time></attributes>";
        if (number == 1 && melodyPart)
            xml += "<direction placement=\"above\"><direction-type><metronome><beat-unit>quarter"
                   "</beat-unit><per-minute>108</per-minute></metronome></direction-type><sound tempo=\"108\"/>"
                   "</direction>";
        if (!melodyPart)
            xml += pitchXml(bar.bass, 8, "whole");
        else if (!bar.melody[3])
            xml += pitchXml(bar.melody[0], 3, "quarter") + pitchXml(bar.melody[1], 1, "eighth") +
                   pitchXml(bar.melody[2], 4, "half");
        else
            for (const char *n : bar.melody)
                xml += pitchXml(n, 2, "quarter");
        xml += "</measure>\n";
        ++number;
    }
    return xml;
}

std::string odeToJoy()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<score-partwise version=\"4.0\">\n"
           "<work><work-title>Ode to Joy</work-title></work>\n"
           "<part-list>\n"
           "<score-part id=\"P1\"><part-name>Harmonica</part-name><midi-instrument id=\"P1-I1\"><midi-program>23"
           "</midi-program></midi-instrument></score-part>\n"
           "<score-part id=\"P2\"><part-name>Bass</part-name><midi-instrument id=\"P2-I1\"><midi-program>33"
           "</midi-program></midi-instrument></score-part>\n"
           "</part-list>\n"
           "<part id=\"P1\">\n" + scoreMeasures(true) + "</part>\n<part id=\"P2\">\n" + scoreMeasures(false) +
           "</part>\n</score-partwise>\n";
}

const char kWhenTheSaints[] = R"tab(When the Saints Go Marching In
Key: C
Tempo 120 BPM

+4 +5 -5 +6 - - -
Oh when the saints
+4 +5 -5 +6 - - -
Oh when the saints
+4 +5 -5 +6 - +5 - +4 - +5 - -4 - - -
Oh when the saints go march-ing in
+5 - +5 -4 +4 - - +4 +5 - +6 +6 -5 - - -
Lord I want to be in that num-ber
+5 -5 +6 - +5 - +4 - -4 - +4 - - -
when the saints go march-ing in
)tab";

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

// The sounding notes of a song, one line each: "tick track channel key".
void printNotes(const Song &song)
{
    for (size_t t = 0; t < song.tracks.size(); ++t)
        for (const Event &e : song.tracks[t].sorted())
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes.size() == 3 && e.bytes[2] > 0)
                std::printf("%d %zu %d %d\n", e.tick, t, e.bytes[0] & 0x0F, e.bytes[1]);
}

int main(int argc, char **argv)
{
    const Song songs[] = {ohSusanna(), bluesInG(), amazingGrace()};
    if (argc > 1 && std::string(argv[1]) == "--notes") {
        for (const Song &song : songs)
            if (argc > 2 && song.file == argv[2]) {
                printNotes(song);
                return 0;
            }
        std::fprintf(stderr, "make-examples: --notes takes one of oh-susanna.mid, blues-in-g.mid, amazing-grace.kar\n");
        return 2;
    }
    const std::string dir = argc > 1 ? argv[1] : "examples";
    bool written = true;
    for (const Song &song : songs)
        written = written && writeSong(dir + "/" + song.file, song.format, song.division, song.tracks);
    written = written && writeText(dir + "/red-river-valley.abc", kRedRiverValley) &&
              writeText(dir + "/ode-to-joy.musicxml", odeToJoy()) &&
              writeText(dir + "/when-the-saints.txt", kWhenTheSaints);
    if (!written) {
        std::fprintf(stderr, "make-examples: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
