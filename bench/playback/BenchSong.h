// The benchmarks' song, generated: tempo changes, a melody in eighths, sixteenths and
// triplets, three-note chords on every beat and a bass line; and its tempo map.
#pragma once

#include "zentrax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace benchsong {

struct Event {
    int slot;
    int32_t time;
    uint16_t channel, status, data1, data2;
    int index = 0; ///< order within the slot
    bool isTempo() const { return status == ZX_TEMPO_MARK && channel == ZX_TEMPO_MARK; }
    int32_t tempo() const { return static_cast<int32_t>((uint32_t(data1) << 16) | data2); }
};

struct Section {
    int bars;
    int32_t tempo;  ///< microseconds per quarter
    bool triplets;  ///< melody in triplet eighths instead of eighths and sixteenths
};

/// Sections of four-beat bars; about 23 seconds at the tempos below.
inline const std::vector<Section> &sections()
{
    static const std::vector<Section> s = {
        {4, 500000, false},  // 120 bpm
        {3, 666667, true},   // 90 bpm: steps of fractional milliseconds
        {4, 428571, false},  // 140 bpm
        {1, 600000, true},   // 100 bpm
    };
    return s;
}

inline std::vector<Event> makeSong(int division)
{
    std::vector<Event> ev;
    auto add = [&](int slot, int32_t t, int ch, int st, int d1, int d2) {
        ev.push_back({slot, t, uint16_t(ch), uint16_t(st), uint16_t(d1), uint16_t(d2)});
    };
    const int melody[] = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62};
    const int chords[][3] = {{48, 52, 55}, {53, 57, 60}, {55, 59, 62}, {52, 55, 60}};
    add(1, 0, 0, 0xC0, 22, 0);  // harmonica
    add(2, 0, 1, 0xC0, 0, 0);   // piano
    add(3, 0, 2, 0xC0, 32, 0);  // bass
    int32_t t = 0;
    int m = 0;
    for (const Section &s : sections()) {
        add(0, t, ZX_TEMPO_MARK, ZX_TEMPO_MARK, uint16_t(uint32_t(s.tempo) >> 16), uint16_t(s.tempo & 0xFFFF));
        for (int bar = 0; bar < s.bars; ++bar) {
            for (int beat = 0; beat < 4; ++beat, t += division) {
                // Melody: triplets, or two eighths with the second split into sixteenths.
                std::vector<int32_t> onsets;
                if (s.triplets)
                    onsets = {0, division / 3, 2 * division / 3};
                else if (beat % 2)
                    onsets = {0, division / 2, 3 * division / 4};
                else
                    onsets = {0, division / 2};
                for (size_t k = 0; k < onsets.size(); ++k) {
                    const int32_t end = k + 1 < onsets.size() ? onsets[k + 1] : division;
                    const int key = melody[m++ % 14];
                    add(1, t + onsets[k], 0, 0x90, key, 96);
                    add(1, t + end - 1, 0, 0x80, key, 0);
                }
                // A chord on every beat, held just under the beat.
                const int *c = chords[(bar + beat / 2) % 4];
                for (int k = 0; k < 3; ++k)
                    add(2, t, 1, 0x90, c[k], 70);
                for (int k = 0; k < 3; ++k)
                    add(2, t + division - 2, 1, 0x80, c[k], 0);
                add(3, t, 2, 0x90, c[0] - 12, 90);
                add(3, t + division / 2, 2, 0x80, c[0] - 12, 0);
            }
        }
    }
    std::stable_sort(ev.begin(), ev.end(), [](const Event &a, const Event &b) {
        return a.slot != b.slot ? a.slot < b.slot : a.time < b.time;
    });
    std::array<int, ZX_TRACK_SLOTS> next{};
    for (Event &e : ev)
        e.index = next[e.slot]++;
    return ev;
}

/// Fills the track store through the library's exports (format 1).
inline bool store(const std::vector<Event> &song)
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    for (const Event &e : song)
        ++caps[e.slot];
    if (MIDIALLOCMEMORY(caps.data()) != ZX_OK)
        return false;
    MIDISETFILEFORMAT(1);
    for (const Event &e : song)
        if (MIDIADDTRACKEVENT(int16_t(e.slot), int16_t(e.channel), e.time, int16_t(e.status), int16_t(e.data1),
                              int16_t(e.data2)) != ZX_OK)
            return false;
    return true;
}

/// The channel messages in the order the engine sends them: by time, then slot, then
/// stored order.
inline std::vector<Event> sendingOrder(const std::vector<Event> &song)
{
    std::vector<Event> out;
    for (const Event &e : song)
        if (!e.isTempo())
            out.push_back(e);
    std::stable_sort(out.begin(), out.end(), [](const Event &a, const Event &b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.slot != b.slot ? a.slot < b.slot : a.index < b.index;
    });
    return out;
}

/// Microseconds from tick 0 to tick t on the song's tempo map.
class TempoMap {
public:
    TempoMap(const std::vector<Event> &song, int division) : division_(division)
    {
        for (const Event &e : song)
            if (e.isTempo())
                changes_.push_back({e.time, e.tempo()});
        std::stable_sort(changes_.begin(), changes_.end(), [](auto &a, auto &b) { return a.first < b.first; });
    }
    double micros(int32_t tick) const
    {
        double us = 0;
        int32_t at = 0;
        int32_t tempo = changes_.empty() ? 500000 : changes_.front().second;
        for (const auto &[t, tp] : changes_) {
            if (t >= tick)
                break;
            us += double(t - at) * tempo / division_;
            at = t;
            tempo = tp;
        }
        return us + double(tick - at) * tempo / division_;
    }
    int32_t firstTempo() const { return changes_.empty() ? 500000 : changes_.front().second; }

private:
    int division_;
    std::vector<std::pair<int32_t, int32_t>> changes_;
};

} // namespace benchsong
