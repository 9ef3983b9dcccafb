// The timer pass: what one timer event of the player does, step by step.
//
// The order of a pass (each step sees what the steps before it did; change it only here):
//
//  1. An event that is no longer the pending one (killed while it waited for the lock) does
//     nothing. The event has fired: timerId is 0. Not playing: nothing more.
//  2. A step of a wait longer than the timer's largest period sets the next step of that wait
//     and does nothing else: no message, no post.
//  3. A step of the pass, at most 64 of them (kMaxStepsPerPass):
//     a. While count-in clicks are left: one click (MPN_COUNTIN), and the wait is a count-in
//        beat at the tempo of the start; the position stays.
//     b. Otherwise the song's step:
//        1. The position moves on by the advance; at the loop's end the loop joint turns it
//           back (notes off, the chase to the start, MPN_TEMPO if the tempo changes, the
//           metronome's next beat, the speed step with MPN_SPEED and MPN_TEMPO). Else the
//           count-in's last click ends where the song begins (the metronome off).
//           MPN_POSITION, then MPN_LOOP after a joint.
//        2. In wait mode, a note of the monitored slot due here holds the song (MPN_WAIT):
//           the pass ends with no timer event set.
//        3. The pedals a hold lifted go down again.
//        4. The advance is set to the next grid point (a quarter of the division).
//        5. A metronome beat due here clicks, and the next beat is found.
//        6. What is due in every slot plays, slot 0 first: tempo records (MPN_TEMPO), channel
//           messages as the play mode lets them sound, MPN_NOTE for the monitored slot's
//           notes; the advance shortens to each slot's next event.
//        7. Every slot finished and no loop to turn back: the playback stops, MPN_END, and
//           the pass ends.
//        8. The advance shortens to the next metronome beat, then to the loop's end.
//        The wait is the advance at the song's tempo.
//     Both waits are scaled by the speed and less the lateness of the pass. A wait that is
//     behind (negative) takes the next step at once.
//  4. The next timer event is set for the wait (in steps of at most the largest period).
#include "Engine.h"
#include "MidiStatus.h"
#include "TrackStore.h"

#include <mmsystem.h>

#include <mutex>

namespace midi = qorvina::midi;

namespace zentrax::detail {

namespace {

/// Steps a pass takes at most to catch up when it is behind. A pass that cannot catch up
/// (a song too dense for the machine, a clock that jumped) goes on at the next timer event,
/// so the window and a stop always get the player's lock in between.
constexpr int kMaxStepsPerPass = 64;

/// Moves the position on by the advance, turning back at the loop's end, and tells the
/// window where it stands (step b1).
void movePosition(PlayerState &p)
{
    Timing &t = p.timing;
    const bool looping = inLoop(p, t.position);
    t.position += t.advance;
    const bool joined = looping && t.position >= p.loop.end;
    if (joined)
        loopJoint();
    else if (!p.clicks.metronome && p.clicks.clickSounding >= 0)
        endClick(p); // the count-in's last click ends where the song begins
    notify(p.notifyWindow, MPN_POSITION, t.position);
    if (joined)
        notify(p.notifyWindow, MPN_LOOP, p.loop.pass);
}

/// Plays what is due at the position in every slot, shortening the advance to the next
/// event of each (step b6). Returns how many slots have nothing left.
int playDueEvents(PlayerState &p)
{
    Timing &t = p.timing;
    const TrackStore &st = store();
    int finished = 0;
    for (int j = 0; j < ZX_TRACK_SLOTS && p.playing; ++j) {
        // The store may have been freed, refilled or resized since the last pass
        // (the caller should stop first): only records that exist now are read.
        const int16_t count = st.block ? st.slotCount[j] : 0;
        if (t.cursor[j] >= count)
            t.nextTime[j] = -1;
        while (count > 0 && t.nextTime[j] >= 0 && t.nextTime[j] <= t.position) {
            const TrackEvent e = readRecord(j, t.cursor[j]);
            if (isTempo(e)) {
                p.pace.tempo = tempoOf(e);
                postTempo(p);
            } else {
                if (sounds(p, j, e))
                    midiOutShortMsg(p.outHandle, shortMessage(e));
                if (j == p.monitoredTrack && (e.status == midi::NoteOn || e.status == midi::NoteOff))
                    notify(p.notifyWindow, MPN_NOTE, t.cursor[j]);
            }
            ++t.cursor[j];
            t.nextTime[j] = slotTime(j, t.cursor[j]);
        }
        if (t.nextTime[j] >= 0 && t.nextTime[j] - t.position < t.advance)
            t.advance = t.nextTime[j] - t.position;
        if (t.nextTime[j] < 0 || count == 0)
            ++finished;
    }
    return finished;
}

/// The song's part of a pass (step b): false when the song has ended, playback stopped or
/// the song holds for the player.
bool songStep()
{
    PlayerState &p = player();
    Timing &t = p.timing;
    Clicks &c = p.clicks;
    movePosition(p);
    if (holdsForPlayer(p))
        return false;
    if (p.wait.pedalsLifted) {
        p.wait.pedalsLifted = 0;
        pedalsBack(p);
    }
    const int32_t gridStep = p.division / 4;
    t.advance = gridStep - (t.position % gridStep);

    if (c.metronome && c.nextClick >= 0 && c.nextClick <= t.position) {
        click(p, c.nextClickAccent);
        findBeat(p, t.position + 1);
    }

    const int finished = playDueEvents(p);
    const bool looped = inLoop(p, t.position);
    if (finished == ZX_TRACK_SLOTS && !looped) {
        stopSequence();
        notify(p.notifyWindow, MPN_END, t.position);
        return false;
    }
    if (!p.playing)
        return false;
    if (c.metronome && c.nextClick > t.position && c.nextClick - t.position < t.advance)
        t.advance = c.nextClick - t.position;
    if (looped && p.loop.end - t.position < t.advance)
        t.advance = p.loop.end - t.position;
    return true;
}

/// One timer pass (step 3 and 4; the caller holds the lock and has checked that it is
/// playing).
void pass()
{
    PlayerState &p = player();
    int64_t delay = 0;
    for (int steps = 1;; ++steps) {
        if (p.clicks.countInLeft > 0) {
            countInStep();
            delay = waitFor(p, p.clicks.countInTicks, p.clicks.countInTempo);
        } else {
            if (!songStep())
                return;
            delay = waitFor(p, p.timing.advance, p.pace.tempo);
        }
        if (delay >= 0 || steps == kMaxStepsPerPass)
            break;
        // Behind: catch up at once instead of waiting for another event.
    }
    setNextEvent(p, delay);
}

} // namespace

} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

void MIDIINTTIMERHANDLER(uint16_t timerId, uint16_t, uint32_t, uint32_t, uint32_t)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    // An event killed while this callback waited for the lock is no longer the pending one.
    if (timerId != p.timing.timerId)
        return;
    p.timing.timerId = 0;
    if (!p.playing)
        return;
    if (p.timing.waitLeft > 0)
        setNextEvent(p, p.timing.waitLeft); // a step of a long wait: nothing is due yet
    else
        pass();
}

} // extern "C"
