// Generated songs of a chosen size for benchmarks and load tests: a format-1 file whose
// first track holds the tempo map and whose other tracks play notes with a realistic
// mix of controllers, program changes, pitch bends and running status.
#pragma once

#include "SmfBuilder.h"

#include <cstdint>
#include <string>

namespace qorvina::testing {

/// A format-1 song of about targetBytes bytes in `tracks` tracks (2..16), division 480.
/// Without runningStatus every track writes a status byte for each message and ends
/// its notes with note-offs, as many sequencers do.
inline Bytes makeGeneratedSong(std::size_t targetBytes, int tracks = 8, bool runningStatus = true)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const std::size_t perTrack = targetBytes / static_cast<std::size_t>(tracks);

    SmfBuilder song;
    song.header(1, tracks, 480);

    TrackBuilder tempoMap;
    tempoMap.name(0, "Generated song").meta(0, 0x58, {4, 2, 24, 8});
    for (int i = 0; tempoMap.data.size() < 2000; ++i)
        tempoMap.tempo(i == 0 ? 0 : 1920, 400000 + next(200000));
    tempoMap.endOfTrack();
    song.track(tempoMap);

    for (int t = 1; t < tracks; ++t) {
        const int channel = (t - 1) % 15 + ((t - 1) % 15 >= 9 ? 1 : 0); // melodic channels
        // As sequencers write them: some tracks end notes with note-on velocity 0 in
        // running status, others with explicit note-offs; some play chords.
        const bool runningStatusStyle = runningStatus && t % 2 == 0;
        const int chordSize = t % 3 == 0 ? 3 : 1;
        // A one-bar rhythm of eight durations, repeated with variations as music is.
        uint32_t rhythm[8];
        for (uint32_t &d : rhythm)
            d = 120u << next(3); // eighth, quarter or half note at 480 ticks a quarter
        TrackBuilder tr;
        tr.name(0, "Track " + std::to_string(t)).program(0, channel, static_cast<int>(next(128)));
        tr.controller(0, channel, 7, 100).controller(0, channel, 10, 64);
        for (int bar = 0; tr.data.size() < perTrack; ++bar) {
            if (bar % 32 == 31)
                tr.program(0, channel, static_cast<int>(next(128)));
            tr.controller(0, channel, 1, static_cast<int>(next(128)));
            if (bar % 4 == 3) { // a pitch bend sweep
                tr.msg(0, 0xE0 | channel, 0, 64);
                for (int i = 1; i < 8; ++i) {
                    if (runningStatus)
                        tr.running(10, 0, 64 + i);
                    else
                        tr.msg(10, 0xE0 | channel, 0, 64 + i);
                }
            }
            for (int step = 0; step < 8; ++step) {
                const uint32_t length = next(8) == 0 ? rhythm[next(8)] : rhythm[step];
                int keys[3];
                for (int k = 0; k < chordSize; ++k) {
                    keys[k] = 48 + static_cast<int>(next(36));
                    const int velocity = 60 + static_cast<int>(next(60));
                    if (k == 0 || !runningStatusStyle)
                        tr.noteOn(0, channel, keys[k], velocity);
                    else
                        tr.running(0, keys[k], velocity);
                }
                for (int k = 0; k < chordSize; ++k) {
                    const uint32_t d = k == 0 ? length : 0;
                    if (runningStatusStyle)
                        tr.running(d, keys[k], 0);
                    else
                        tr.noteOff(d, channel, keys[k], 64);
                }
            }
        }
        tr.endOfTrack();
        song.track(tr);
    }
    return song.bytes;
}

} // namespace qorvina::testing
