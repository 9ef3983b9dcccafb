// Seed files of the load fuzzer in the shapes songs come in, built in code: a format-1
// arrangement of 16 tracks with a tempo map, a karaoke file whose words are text events,
// and a song in a RIFF wrapper (.rmi). Mutations of them reach what small hostile files do
// not: many slots at once, tempo changes, long text, a header that is not at the start.
#pragma once

#include "SmfBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace qorvina::testing {

namespace detail {

/// A bar-by-bar line on one channel: program, volume, pan, then quarter notes in running
/// status (velocity 0 ends each), a pitch bend and the sustain pedal now and then.
inline TrackBuilder arrangedTrack(int channel, int bars, const std::string &name)
{
    TrackBuilder t;
    t.name(0, name).program(0, channel, (channel * 7) % 128).controller(0, channel, 7, 100);
    t.controller(0, channel, 10, (channel * 9) % 128);
    const int base = channel == 9 ? 36 : 48 + channel;
    for (int bar = 0; bar < bars; ++bar) {
        if (bar % 4 == 0)
            t.controller(0, channel, 64, 127);
        t.noteOn(0, channel, base + bar % 12, 80 + bar % 40);
        for (int beat = 1; beat < 4; ++beat) {
            t.running(96, base + (bar + beat) % 12, 0);
            t.running(0, base + (bar + beat + 1) % 12, 70 + beat);
        }
        t.running(96, base + (bar + 4) % 12, 0);
        if (bar % 4 == 3)
            t.controller(0, channel, 64, 0).msg(0, 0xE0 | channel, 0, 64 + bar % 32);
    }
    return t.endOfTrack();
}

} // namespace detail

/// Every real-world seed, by name (without extension).
inline std::vector<std::pair<std::string, Bytes>> realWorldSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;

    // Format 1, 16 tracks: a conductor track (name, time and key signatures, a tempo map of
    // eight changes) and fifteen parts on channels 0-14, drums on 9.
    SmfBuilder song;
    {
        song.header(1, 16, 96);
        TrackBuilder conductor;
        conductor.name(0, "Arrangement").meta(0, 0x58, {4, 2, 24, 8}).meta(0, 0x59, {0xFF, 0});
        for (int change = 0; change < 8; ++change)
            conductor.tempo(change == 0 ? 0 : 384 * 2, 400000 + 40000 * change);
        song.track(conductor.endOfTrack());
        for (int channel = 0; channel < 15; ++channel)
            song.track(detail::arrangedTrack(channel, 16, "Part " + std::to_string(channel + 1)));
        seeds.emplace_back("format-1-16-tracks-tempo-map", song.bytes);
    }

    // A karaoke file: the usual "@K"/"@T" header texts and one text event a syllable
    // (words start with "/" or "\\"), lyrics events beside them, the melody in its own track.
    {
        SmfBuilder kar;
        kar.header(1, 3, 96);
        TrackBuilder head;
        head.text(0, 0x01, "@KMIDI KARAOKE FILE").text(0, 0x01, "@V0100").text(0, 0x01, "@IQorvina");
        kar.track(head.tempo(0, 500000).endOfTrack());
        const char *const syllables[] = {"\\Oh ", "I ", "come ", "from ", "A", "la", "ba", "ma ",
                                         "/With ", "a ", "ban", "jo ", "on ", "my ", "knee"};
        TrackBuilder words, melody;
        words.name(0, "Words").text(0, 0x01, "@LENGL").text(0, 0x01, "@TOh! Susanna");
        melody.name(0, "Melody").program(0, 0, 22);
        int key = 60;
        for (const char *s : syllables) {
            words.text(96, 0x01, s).text(0, 0x05, s);
            melody.noteOn(0, 0, key).noteOff(96, 0, key);
            key = 60 + (key - 58) % 12;
        }
        kar.track(words.endOfTrack()).track(melody.endOfTrack());
        seeds.emplace_back("karaoke-text-events", kar.bytes);
    }

    // The 16-track song in a RIFF MIDI wrapper: "RIFF", size, "RMID", then a "data" chunk
    // holding the Standard MIDI File.
    {
        SmfBuilder rmi;
        rmi.raw({'R', 'I', 'F', 'F'});
        const auto size = static_cast<uint32_t>(4 + 8 + song.bytes.size());
        for (int i = 0; i < 4; ++i)
            rmi.bytes.push_back(static_cast<uint8_t>(size >> (8 * i))); // little-endian
        rmi.raw({'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
        for (int i = 0; i < 4; ++i)
            rmi.bytes.push_back(static_cast<uint8_t>(song.bytes.size() >> (8 * i)));
        rmi.raw(song.bytes);
        seeds.emplace_back("riff-rmid-wrapper", rmi.bytes);
    }
    return seeds;
}

} // namespace qorvina::testing
