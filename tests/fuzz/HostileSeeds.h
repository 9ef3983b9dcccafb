// The hostile seed files of the load fuzzer, built in code: each one pushes a single limit of
// the reader, the track store or the note list that a broken or malicious file can reach.
// Shared by the seed writer (fuzz_seeds) and the hostile-file benchmark.
#pragma once

#include "SmfBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace qorvina::testing {

namespace detail {

// A short playable track: tempo, program, two notes, end of track.
inline TrackBuilder smallTrack(int channel = 0)
{
    TrackBuilder t;
    t.tempo(0, 500000).program(0, channel, 22);
    t.noteOn(0, channel, 60).noteOff(96, channel, 60).noteOn(0, channel, 64).noteOff(96, channel, 64);
    return t.endOfTrack();
}

} // namespace detail

/// Every hostile file, by name (without extension).
inline std::vector<std::pair<std::string, Bytes>> hostileSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    const auto add = [&](const std::string &name, const SmfBuilder &b) { seeds.emplace_back(name, b.bytes); };

    add("one-byte", SmfBuilder().raw({'M'}));
    add("empty-file", SmfBuilder());

    // Header chunk lengths 0, 5 and 0xFFFFFFFF, each followed by a good track.
    for (const uint32_t length : {0u, 5u, 0xFFFFFFFFu})
        add("header-length-" + std::to_string(length), SmfBuilder().header(0, 1, 96, length).track(detail::smallTrack()));

    // 20 bytes that declare a system-exclusive event of 0x0FFFFFFF bytes: a header chunk of
    // length 0 (its words are read from what follows) and a track cut inside the event.
    {
        SmfBuilder b;
        b.raw({'M', 'T', 'h', 'd', 0, 0, 0, 0, 'M', 'T', 'r', 'k', 0x0F, 0xFF, 0xFF, 0xFF,
               0x00, 0xF0, 0xFF, 0xFF});
        add("sysex-0x0fffffff-20-bytes", b);
        SmfBuilder whole;
        TrackBuilder t;
        t.delta(0).raw({0xF0}).raw(vlq(0x0FFFFFFF)).raw({1, 2, 3, 0xF7});
        whole.header(0, 1, 96).trackWithLength(t, 0x0FFFFFFF);
        add("sysex-0x0fffffff-declared", whole);
    }

    // 65,535 declared tracks with only one present; and more track chunks than slots.
    add("declared-tracks-65535", SmfBuilder().header(1, 0xFFFF, 96).track(detail::smallTrack()));
    {
        SmfBuilder b;
        b.header(1, 0xFFFF, 96);
        for (int i = 0; i < 40; ++i)
            b.track(detail::smallTrack(i % 16));
        add("tracks-40-format-1", b);
        // More track chunks than the 16-bit track index counts.
        SmfBuilder many;
        many.header(1, 0xFFFF, 96).track(detail::smallTrack());
        for (int i = 0; i < 33000; ++i)
            many.raw({'M', 'T', 'r', 'k', 0, 0, 0, 0});
        many.track(detail::smallTrack(5));
        add("tracks-33000-empty", many);
    }

    // A five-byte variable-length quantity as a delta time and as a meta length.
    {
        TrackBuilder t;
        t.raw({0x81, 0x80, 0x80, 0x80, 0x00}).raw({0x90, 60, 100});
        t.raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}).raw({0x80, 60, 0});
        t.raw({0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00});
        add("varlen-five-bytes", SmfBuilder().header(0, 1, 96).track(t));
    }

    // Division 0, a tiny division, SMPTE division; tempo 0 and the largest tempo.
    for (const int division : {0, 1, 3, 0xE728})
        add("division-" + std::to_string(division), SmfBuilder().header(0, 1, division).track(detail::smallTrack()));
    for (const uint32_t tempo : {0u, 1u, 0xFFFFFFu}) {
        TrackBuilder t;
        t.tempo(0, tempo).noteOn(0, 0, 60).noteOff(10, 0, 60).tempo(0, tempo).endOfTrack();
        add("tempo-" + std::to_string(tempo), SmfBuilder().header(0, 1, 96).track(t));
    }

    // 40,000 note-ons on one channel: more than a slot holds.
    {
        TrackBuilder t;
        t.noteOn(0, 3, 60);
        for (int i = 1; i < 40000; ++i)
            t.running(1, 40 + i % 60, 1 + i % 127);
        add("note-ons-40000", SmfBuilder().header(0, 1, 96).track(t.endOfTrack()));
        SmfBuilder f1;
        f1.header(1, 1, 96).track(t);
        add("note-ons-40000-format-1", f1);
    }

    // Running status after every kind of event: each channel message type, a meta, a
    // system-exclusive event, an escape, a stray byte; and running data before any status.
    {
        TrackBuilder t;
        for (const int status : {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0}) {
            const bool one = status == 0xC0 || status == 0xD0;
            if (one)
                t.msg(1, status | 1, 5).delta(1).raw({6});
            else
                t.msg(1, status | 1, 60, 70).running(1, 61, 71);
        }
        t.noteOn(1, 2, 62);
        t.meta(1, 0x01, {'x'}).running(1, 63, 64);
        t.sysex(1, {1, 2, 0xF7}).running(1, 65, 66);
        t.escape(1, {0xF8}).running(1, 67, 68);
        t.delta(1).raw({0xF4}).running(1, 69, 0);
        t.endOfTrack().running(1, 70, 0);
        add("running-status-after-everything", SmfBuilder().header(0, 1, 96).track(t));
        TrackBuilder early;
        early.running(0, 60, 100).noteOn(0, 0, 60).endOfTrack();
        add("running-status-first", SmfBuilder().header(0, 1, 96).track(early));
    }

    // Times that reach the limit of 32 bits; a track length that lies both ways; a file cut
    // inside a note; format 2; a header word fragment at the end.
    {
        TrackBuilder t;
        t.noteOn(0x0FFFFFFF, 0, 60).noteOff(0x0FFFFFFF, 0, 60);
        for (int i = 0; i < 10; ++i)
            t.noteOn(0x0FFFFFFF, 0, 61).noteOff(0x0FFFFFFF, 0, 61);
        add("time-overflow", SmfBuilder().header(0, 1, 96).track(t.endOfTrack()));
        add("track-length-short", SmfBuilder().header(0, 1, 96).trackWithLength(detail::smallTrack(), 5));
        add("track-length-long", SmfBuilder().header(0, 1, 96).trackWithLength(detail::smallTrack(), 0xFFFFFFFF));
        add("cut-in-note", SmfBuilder().header(0, 1, 96).track(detail::smallTrack()).cut(6));
        add("format-2", SmfBuilder().header(2, 2, 96).track(detail::smallTrack()).track(detail::smallTrack(1)));
        add("header-fragment", SmfBuilder().header(0, 1, 96).truncateTo(11));
        add("bad-track-header", SmfBuilder().header(0, 1, 96).raw({'M', 'T', 'x', 'k', 0, 0, 0, 0}));
    }
    return seeds;
}

} // namespace qorvina::testing
