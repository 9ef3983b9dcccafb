// What a song needs loaded in the built-in synthesizer before it plays (MMSYNTHPLAN): the
// presets its program changes name, and the channels whose first note comes before any
// program change and so sound their default preset. Read from the song's events alone, so
// that the synthesizer loads the samples of a handful of instruments, not of a SoundFont.
#pragma once

#include "SynthSetup.h"
#include "zentrax.h"

#include <vector>

namespace qorvina::midiout {

/// The plan for the events of each track slot (in each slot's order). A program change
/// takes the bank of the last bank select before it on its channel in its slot; the drum
/// channel's presets are drum kits. A channel needs its default when one of its notes may
/// sound before its first program change: it comes earlier, or at the same tick in another
/// slot. clickChannel (or -1) is a channel whose notes may sound at any time (the
/// count-in's and the metronome's clicks). Presets beyond MM_SYNTH_HELD_PRESETS are left out.
MMSYNTHPLAN soundPlan(const std::vector<std::vector<TrackEvent>> &slots, int clickChannel);

/// The plan of the song in the player's track store.
MMSYNTHPLAN storedSongSoundPlan(int clickChannel);

bool operator==(const MMSYNTHPLAN &a, const MMSYNTHPLAN &b);

} // namespace qorvina::midiout
