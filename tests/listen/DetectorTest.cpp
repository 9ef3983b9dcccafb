// The pitch detector on what a microphone in front of a harp hears: sines across the harp's
// range, the synthesizer's harmonica on every hole and bend of a C harp (judged right at its
// pitch, never right a semitone off), silence and noise.
#include "HarpAudio.h"
#include "HarpModel.h"
#include "Judge.h"
#include "PitchDetector.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace qorvina;
using listen::TimedPitch;

/// The median heard pitch between two times; 0 when less than half of it was voiced.
double medianHeard(const std::vector<TimedPitch> &heard, double fromMs, double toMs)
{
    std::vector<double> v;
    int all = 0;
    for (const TimedPitch &t : heard)
        if (t.ms >= fromMs && t.ms < toMs) {
            ++all;
            if (t.pitch.voiced)
                v.push_back(t.pitch.midi);
        }
    if (v.size() * 2 < static_cast<std::size_t>(all) || v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double midiOfHz(double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); }

TEST(PitchDetector, SinesAcrossTheHarpRangeAtCommonRates)
{
    for (int rate : {44100, 48000, 96000})
        for (double hz : {100.0, 131.0, 175.0, 262.0, 440.0, 880.0, 1397.0, 2093.0, 2400.0}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz rate, " + std::to_string(hz) + " Hz");
            const auto audio = test::renderSines({{midiOfHz(hz), 0, 500}}, 500, rate);
            const auto heard = listen::detectPitches(audio.data(), audio.size(), rate);
            EXPECT_NEAR(medianHeard(heard, 100, 400), midiOfHz(hz), 0.1);
        }
}

TEST(PitchDetector, SilenceAndNoiseAreNoNote)
{
    const std::vector<float> silence(48000, 0.0f);
    const auto quiet = test::renderSines({{69, 0, 1000}}, 1000, 48000, 0.001f);   // -60 dB
    for (const auto *audio : {&silence, &quiet}) {
        for (const TimedPitch &t : listen::detectPitches(audio->data(), audio->size(), 48000))
            EXPECT_FALSE(t.pitch.voiced) << t.ms;
    }
    const auto noise = test::renderNoise(2000);
    int voiced = 0;
    const auto heard = listen::detectPitches(noise.data(), noise.size(), 48000);
    for (const TimedPitch &t : heard)
        voiced += t.pitch.voiced;
    EXPECT_LT(voiced * 20, static_cast<int>(heard.size())) << "noise heard as notes";
}


TEST(PitchDetector, HarmonicaOnEveryHoleAndBendJudgedRightNeverASemitoneOff)
{
    if (!test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    const std::vector<test::HarpNote> notes = test::cHarpNotes();
    ASSERT_GE(notes.size(), 30u);
    constexpr double kStep = 450, kLength = 380;
    std::vector<test::AudioNote> played;
    std::vector<test::AudioNote> sharp, flat;   // every note played a semitone off
    std::vector<listen::JudgeNote> wanted;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double start = 100 + i * kStep;
        played.push_back({notes[i].midi, start, kLength, notes[i].reedKey});
        wanted.push_back({start, start + kLength, static_cast<int>(notes[i].midi)});
        sharp.push_back({notes[i].midi + 1, start, kLength, notes[i].reedKey});
        flat.push_back({notes[i].midi - 1, start, kLength, notes[i].reedKey});
    }
    const double total = 100 + notes.size() * kStep + 300;
    const auto audio = test::renderHarmonica(played, total);
    ASSERT_FALSE(audio.empty());
    const auto heard = listen::detectPitches(audio.data(), audio.size(), 48000);
    const listen::JudgeSettings settings;
    const auto right = listen::judgeNotes(wanted, heard, settings);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(right[i].verdict, listen::Verdict::Right)
            << notes[i].tab << " (key " << notes[i].midi << ") judged "
            << listen::verdictWord(right[i].verdict) << ", heard " << right[i].heardKey;
    }
    for (const auto *off : {&sharp, &flat}) {
        const auto offAudio = test::renderHarmonica(*off, total);
        const auto offHeard = listen::detectPitches(offAudio.data(), offAudio.size(), 48000);
        const auto judged = listen::judgeNotes(wanted, offHeard, settings);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(judged[i].verdict, listen::Verdict::Wrong) << notes[i].tab << " a semitone off";
            EXPECT_EQ(judged[i].heardKey, static_cast<int>((*off)[i].midi)) << notes[i].tab;
        }
    }
}

TEST(PitchDetector, PitchBendMovesTheHeardPitchByTheBend)
{
    if (!test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // A reed (D5 = 74, the 4 draw) unbent, bent a quarter tone, a half, a whole and a step
    // and a half; the SoundFont's own tuning drops out of the difference to the unbent reed.
    const double bends[] = {0.0, -0.5, -1.0, -2.0, -3.0};
    std::vector<test::AudioNote> played;
    for (int i = 0; i < 5; ++i)
        played.push_back({74 + bends[i], 100.0 + i * 500, 400, 74});
    const auto audio = test::renderHarmonica(played, 2700);
    const auto heard = listen::detectPitches(audio.data(), audio.size(), 48000);
    const double reed = medianHeard(heard, 200, 450);
    ASSERT_NEAR(reed, 74, 0.35);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(medianHeard(heard, 200.0 + i * 500, 450.0 + i * 500) - reed, bends[i], 0.1)
            << bends[i];
}

} // namespace
