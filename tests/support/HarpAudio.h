// Harmonica-like test audio: notes rendered offline (as fast as the machine goes) by
// FluidSynth with the General MIDI Harmonica (program 22 counted from 0) of the Debian
// SoundFont, bends made with pitch bend; and plain sines and noise.
#pragma once

#include "HarpModel.h"
#include "PitchDetector.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace qorvina::test {

/// One note: a pitch as a fractional MIDI key (61.5 = a quarter tone above C#), its start
/// and its length in milliseconds, and the key it is bent from with pitch bend (0: the
/// nearest key, bent by the fraction).
struct AudioNote {
    double midi;
    double startMs;
    double lengthMs;
    int reedKey = 0;
};

inline const char *harpSoundFont()
{
    for (const char *p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                          "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (FILE *f = std::fopen(p, "rb")) {
            std::fclose(f);
            return p;
        }
    return nullptr;
}

/// The notes as the SoundFont plays them, its samples' own tuning and all.
inline std::vector<float> renderHarmonicaRaw(const std::vector<AudioNote> &notes, double totalMs,
                                             int rate = 48000, int program = 22)
{
    std::vector<float> out;
    const char *font = harpSoundFont();
    if (!font)
        return out;
    fluid_settings_t *settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t *synth = new_fluid_synth(settings);
    fluid_synth_set_gain(synth, 0.6f);
    if (fluid_synth_sfload(synth, font, 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return out;
    }
    fluid_synth_program_change(synth, 0, program);
    fluid_synth_pitch_wheel_sens(synth, 0, 4);   // bends of up to 4 semitones
    const std::size_t total = static_cast<std::size_t>(totalMs * rate / 1000.0);
    out.assign(total, 0.0f);
    std::vector<float> right(total, 0.0f);
    struct Edge { std::size_t at; bool on; int key; int bend; };
    std::vector<Edge> edges;
    for (const AudioNote &n : notes) {
        const int key = n.reedKey > 0 ? n.reedKey : static_cast<int>(std::lround(n.midi));
        const double cents = (n.midi - key) * 100.0;
        const int bend = 8192 + static_cast<int>(std::lround(cents / 400.0 * 8192.0));
        edges.push_back({static_cast<std::size_t>(n.startMs * rate / 1000.0), true, key, std::clamp(bend, 0, 16383)});
        edges.push_back({static_cast<std::size_t>((n.startMs + n.lengthMs) * rate / 1000.0), false, key, 8192});
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) {
        return a.at != b.at ? a.at < b.at : (!a.on && b.on);
    });
    std::size_t at = 0;
    for (const Edge &e : edges) {
        const std::size_t until = std::min(e.at, total);
        if (until > at) {
            fluid_synth_write_float(synth, static_cast<int>(until - at), out.data(), static_cast<int>(at), 1,
                                    right.data(), static_cast<int>(at), 1);
            at = until;
        }
        if (e.on) {
            fluid_synth_pitch_bend(synth, 0, e.bend);
            fluid_synth_noteon(synth, 0, e.key, 100);
        } else {
            fluid_synth_noteoff(synth, 0, e.key);
        }
    }
    if (total > at)
        fluid_synth_write_float(synth, static_cast<int>(total - at), out.data(), static_cast<int>(at), 1,
                                right.data(), static_cast<int>(at), 1);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = 0.5f * (out[i] + right[i]);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

/// How far the SoundFont's harmonica sounds off a key, in semitones (the Debian TimGM6mb
/// sample for holes 3 and 4 is about a third of a semitone flat): heard once per key.
inline double soundFontDetune(int key)
{
    static std::map<int, double> known;
    if (auto it = known.find(key); it != known.end())
        return it->second;
    const auto audio = renderHarmonicaRaw({{static_cast<double>(key), 0, 600}}, 600);
    std::vector<double> heard;
    for (const auto &t : listen::detectPitches(audio.data(), audio.size(), 48000))
        if (t.ms > 150 && t.ms < 550 && t.pitch.voiced)
            heard.push_back(t.pitch.midi - key);
    double detune = 0.0;
    if (!heard.empty()) {
        std::nth_element(heard.begin(), heard.begin() + heard.size() / 2, heard.end());
        detune = heard[heard.size() / 2];
        if (std::fabs(detune) > 0.5)   // an octave error or no note: leave the key alone
            detune = 0.0;
    }
    return known[key] = detune;
}

/// The notes played one after another on the synthesizer's harmonica, each key retuned by
/// pitch bend to sound where it should (a real harp in tune); empty when no SoundFont is there.
inline std::vector<float> renderHarmonica(const std::vector<AudioNote> &notes, double totalMs,
                                          int rate = 48000)
{
    if (!harpSoundFont())
        return {};
    std::vector<AudioNote> tuned = notes;
    for (AudioNote &n : tuned) {
        if (n.reedKey == 0)
            n.reedKey = static_cast<int>(std::lround(n.midi));
        n.midi -= soundFontDetune(n.reedKey);
    }
    return renderHarmonicaRaw(tuned, totalMs, rate);
}

/// A sine of the given pitch (fractional MIDI key) for the notes' times.
inline std::vector<float> renderSines(const std::vector<AudioNote> &notes, double totalMs, int rate = 48000,
                                      float amplitude = 0.4f)
{
    std::vector<float> out(static_cast<std::size_t>(totalMs * rate / 1000.0), 0.0f);
    for (const AudioNote &n : notes) {
        const double hz = 440.0 * std::pow(2.0, (n.midi - 69.0) / 12.0);
        const std::size_t from = static_cast<std::size_t>(n.startMs * rate / 1000.0);
        const std::size_t to = std::min(out.size(), static_cast<std::size_t>((n.startMs + n.lengthMs) * rate / 1000.0));
        for (std::size_t i = from; i < to; ++i)
            out[i] += amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * (i - from) / rate));
    }
    return out;
}

/// White noise of the given amplitude.
inline std::vector<float> renderNoise(double totalMs, int rate = 48000, float amplitude = 0.3f, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> out(static_cast<std::size_t>(totalMs * rate / 1000.0));
    for (float &s : out)
        s = d(gen);
    return out;
}

/// Every note a C harp plays in standard tuning, bends and overblows included, from low to
/// high: as its keys, with the tab text for messages. Leaves the harp state at that harp.
struct HarpNote {
    double midi;
    std::string tab;
    int reedKey;   ///< a bend is played as its reed bent down
};
inline std::vector<HarpNote> cHarpNotes()
{
    harp::harpKey = 5;
    harp::harpOctave = 5;
    harp::harpTuning = harp::Richter;
    harp::buildTabTable();
    std::vector<HarpNote> out;
    for (int i = 0; i < harp::kTabTableSize; ++i)
        if (harp::tabTable[i].tabText[0]) {
            const int t = harp::tabTable[i].technique;
            const int key = harp::tabLowKey + i;
            const int reed = t >= harp::Bend1 && t <= harp::Bend3 ? key + (t - harp::Bend1 + 1) : 0;
            out.push_back({static_cast<double>(key), harp::tabTable[i].tabText, reed});
        }
    return out;
}

} // namespace qorvina::test
