// Chords and leaks heard in the audio itself. A single pitch detector hears one pitch of a
// chord, so a chord of the shown track (two or three holes at once, or a tongue-blocked
// octave) is judged on the spectrum: the expected pitches are known, so each one's level is
// measured at its fundamental (the Goertzel form of the discrete Fourier transform, over the
// middle of the note under a Hann window) and compared with the strongest of them. A pitch at
// a third of that level or more sounds. The upper note of an octave shares its fundamental
// with the lower note's second harmonic: it sounds when that frequency is clearly stronger
// than the lower fundamental (a single harp note's second harmonic is weaker than its
// fundamental). The holes next to the chord (or to a single note) on the same breath are
// listened for too: one at a third of the level or more is a leak, which makes the note
// wrong. A neighbour whose pitch is a harmonic of an expected one cannot be told apart and is
// not listened for.
#pragma once

#include "Judge.h"

#include <cstddef>
#include <vector>

namespace qorvina::listen {

/// The level of the pitch hz in samples fromMs .. toMs (mono at rate): the Goertzel magnitude
/// under a Hann window, as the amplitude of a sine would read.
double pitchLevel(const float *samples, std::size_t count, int rate, double fromMs, double toMs, double hz);

struct ChordHearing {
    Verdict verdict = Verdict::Missed;
    std::vector<int> missing;   ///< expected keys not heard
    std::vector<int> extra;     ///< neighbouring holes' keys heard with them
};

/// The keys of the holes next to keys on the chosen harp (blown beside blown, drawn beside
/// drawn), leaving out keys themselves and those a harmonic of one of keys hides.
std::vector<int> neighbourKeys(const std::vector<int> &keys);

/// How keys sounded together from fromMs to toMs of the audio (the middle of that span is
/// listened to): right when each sounds and no neighbour does, wrong when one is missing or
/// a neighbour sounds, missed when nothing sounds.
ChordHearing hearChord(const float *samples, std::size_t count, int rate, double fromMs, double toMs,
                       const std::vector<int> &keys, const std::vector<int> &neighbours);

/// The judgements of notes (in the audio's time) made again by the spectrum: every chord
/// gets its hearing for each of its notes, and a single note judged right but heard with a
/// leak becomes wrong. missing and extra of each note's chord go into faults.
void judgeChords(const std::vector<JudgeNote> &notes, const float *samples, std::size_t count, int rate,
                 std::vector<NoteJudgement> &judged, std::vector<ChordHearing> &faults);

} // namespace qorvina::listen
