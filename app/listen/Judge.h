// The judge: each display note of the shown track against the pitches heard while it was
// due. A note is right when, between its start and its end widened by the time tolerance on
// both sides, the heard pitch stayed within the cents tolerance of its key for long enough
// (a quarter of the note, at least 30 ms, at most half of it); wrong when something else was heard while it
// sounded (the most heard key is reported, with its cents); missed when nothing was. A right
// note also gets how early or late the run of its pitch began. Notes of
// a chord (the same start) are right together when any of their keys was heard: a single
// pitch detector hears one pitch of a chord (a recording's chords are judged again on its
// spectrum, Chords.h). Bends are judged by pitch alone.
#pragma once

#include "PitchDetector.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qorvina::listen {

/// A note to judge, its times in milliseconds from the song's start.
struct JudgeNote {
    double startMs = 0.0;
    double endMs = 0.0;
    int key = 0;
};

enum class Verdict : uint8_t { Right, Wrong, Missed };
/// "right", "wrong", "missed".
const char *verdictWord(Verdict v);

struct NoteJudgement {
    Verdict verdict = Verdict::Missed;
    int heardKey = 0;        ///< for a wrong note: the key heard most while it was due
    double heardCents = 0.0; ///< and its mean cents off that key
    /// For a right note: how far from the note's start the matching pitch began (negative
    /// early, positive late), in milliseconds.
    double offsetMs = 0.0;
};

struct JudgeSettings {
    double toleranceMs = 80.0;
    double toleranceCents = 35.0;
    double minMatchMs = 30.0;
    /// How late the input heard what was played: heard times are this much after the playing.
    double latencyMs = 0.0;
};
inline constexpr int kDefaultToleranceMs = 80;
inline constexpr int kDefaultToleranceCents = 35;

/// Judges note index i of notes (sorted by start) against heard (sorted by time), heard
/// times already in the song's time (the input's delay taken off).
NoteJudgement judgeNote(const std::vector<JudgeNote> &notes, std::size_t i,
                        const std::vector<TimedPitch> &heard, const JudgeSettings &settings);
/// Whether note i's pitch (a key of its chord) has been heard unbroken for at least hops
/// heard entries inside its widened window, counted as the judge counts a right note's run:
/// enough for the live view to mark it right before the note has been heard long enough to
/// be judged.
bool heardSteadily(const std::vector<JudgeNote> &notes, std::size_t i, const std::vector<TimedPitch> &heard,
                   const JudgeSettings &settings, int hops);
/// heard (times as the input heard them) with the input's delay taken off.
std::vector<TimedPitch> withoutDelay(std::vector<TimedPitch> heard, double latencyMs);
/// Judges every note against heard as the input heard it: the settings' delay is taken off.
std::vector<NoteJudgement> judgeNotes(const std::vector<JudgeNote> &notes,
                                      const std::vector<TimedPitch> &heard,
                                      const JudgeSettings &settings);

/// The score of a pass.
struct Score {
    int right = 0;
    int total = 0;
    int percent() const;
    /// "38 of 42 notes, 90 %".
    std::string text() const;
};
Score scoreOf(const std::vector<NoteJudgement> &judged);

/// How early or late the right notes of a pass were.
struct Timing {
    int counted = 0;          ///< right notes
    double medianMs = 0.0;    ///< their median offset
    int withinPercent = 0;    ///< the share of them begun within kInTimeMs of the note
    static constexpr double kInTimeMs = 50.0;
    /// "median +12 ms, 90 % within 50 ms"; empty when no note was right.
    std::string text() const;
};
Timing timingOf(const std::vector<NoteJudgement> &judged);
/// The right share of the judged notes by how they are played on the chosen harp, blow and
/// draw unbent, bends (of either reed), overblows and overdraws: "blow 9 of 10, draw 7 of 9,
/// bends 1 of 3"; only the kinds the notes have. judged[i] is notes[i]'s; done, when given,
/// says which were judged.
std::string techniqueShares(const std::vector<JudgeNote> &notes, const std::vector<NoteJudgement> &judged,
                            const std::vector<bool> *done = nullptr);
/// An offset as the program shows it: "+40ms", "-5ms", "+0ms".
std::string offsetText(double ms);

/// Milliseconds at a tick of a song from its tempo records (tick, microseconds per quarter
/// note; sorted by tick) and its division; 500000 (120 BPM) before the first.
class TempoMap {
public:
    TempoMap(std::vector<std::pair<int32_t, int32_t>> tempos, int division);
    double msAt(int32_t tick) const;

private:
    std::vector<std::pair<int32_t, int32_t>> tempos_;
    std::vector<double> startMs_;
    int division_;
};

/// The tempo records of the song in the track store (slot 0) as the TempoMap reads them.
std::vector<std::pair<int32_t, int32_t>> storedTempos();
/// The display notes of the shown track as notes to judge.
std::vector<JudgeNote> shownTrackNotes(const TempoMap &map);

/// What the harp sounds at a heard key on the chosen harp, for the note display: "4 Draw",
/// "3'' 2Bend", or the note's name and octave ("C#+1") when the harp has no such note.
std::string heardOnHarp(int key);

} // namespace qorvina::listen
