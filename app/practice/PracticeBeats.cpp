// The loaded song's beats and bars as practice counts them: its meters, the meter at a tick,
// snapping to beats and sixteenths, steps of a bar or a beat, and whether it has drums of its own.
#include "Practice.h"
#include "PracticeState.h"

#include "ControlIds.h"
#include "SongState.h"

#include "SongLoader.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

namespace qorvina::shell::practice {

using namespace detail;
namespace cmd = res::cmd;

namespace {

// The last valid position is one tick before the length: in a song of 1920 ticks, 2000 becomes
// 1919. A length of 0 gives -1 first and then 0. The argument is 64 bits wide so that the callers'
// sums arrive unclipped.
int32_t clampToSong(int64_t tick)
{
    const int32_t length = songLength();
    if (tick >= length)
        tick = int64_t{length} - 1;
    return tick < 0 ? 0 : static_cast<int32_t>(tick);
}

} // namespace

// The result is never empty, which lets the other functions here take its first element without
// checking.
std::vector<Meter> songMeters()
{
    const int32_t d = std::max<int32_t>(1, songDivision());
    std::vector<Meter> out;
    for (const midifile::TimeSignature &ts : midifile::songTimeSignatures) {
        Meter m;
        m.tick = ts.tick;
        // The multiplication comes before the shift: with 480 ticks per quarter, power 3 (an
        // eighth) gives 240. So 6/8 becomes 2 beats of 720, while 3/8, whose numerator is not
        // above 3, stays at 3 beats of 240.
        const int64_t noteTicks = int64_t{d} * 4 >> ts.denominatorPower; // the signature's note value
        // Compound time (6/8, 9/8, 12/8 ...) is counted in dotted beats of three notes.
        const bool compound = ts.numerator > 3 && ts.numerator % 3 == 0 && ts.denominatorPower >= 3;
        m.beatsPerBar = compound ? ts.numerator / 3 : ts.numerator;
        // The floor of 1 keeps beatTicks usable as a divisor in snap and stepFrom, even for very
        // fine note values.
        m.beatTicks = static_cast<int32_t>(std::max<int64_t>(1, compound ? noteTicks * 3 : noteTicks));
        // A first signature after tick 0 leaves the opening without a meter, so 4/4 is put before
        // it.
        if (out.empty() && m.tick > 0)
            out.push_back({0, 4, d});
        out.push_back(m);
    }
    if (out.empty())
        out.push_back({0, 4, d});
    return out;
}

// The last meter in the list at or before tick wins, so of two at the same tick the later one
// counts.
Meter meterAt(int32_t tick)
{
    const std::vector<Meter> meters = songMeters();
    Meter m = meters.front();
    for (const Meter &x : meters)
        if (x.tick <= tick)
            m = x;
    return m;
}

int32_t snap(int32_t tick, bool fine)
{
    if (fine) {
        // The sixteenth grid counts from tick 0 whatever the meter. With 480 ticks per quarter the
        // step is 120: tick 130 goes to 120, and 180, halfway, goes up to 240.
        const int32_t step = std::max(1, songDivision() / 4);
        return static_cast<int32_t>((int64_t{tick} + step / 2) / step * step);
    }
    const std::vector<Meter> meters = songMeters();
    size_t i = 0;
    while (i + 1 < meters.size() && meters[i + 1].tick <= tick)
        ++i;
    const Meter &m = meters[i];
    // Beats count from the start of their own meter: with beats of 480 from 0, tick 700 goes to
    // 480 and 720 to 960.
    int64_t t = m.tick + (int64_t{tick} - m.tick + m.beatTicks / 2) / m.beatTicks * m.beatTicks;
    // A new meter starts a beat of its own, so rounding stops there: with one at 1700, tick 1690
    // would round to 1920 and becomes 1700.
    if (i + 1 < meters.size() && t > meters[i + 1].tick)
        t = meters[i + 1].tick;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}

int32_t stepFrom(int32_t tick, int direction, bool bar)
{
    const std::vector<Meter> meters = songMeters();
    size_t i = 0;
    while (i + 1 < meters.size() && meters[i + 1].tick <= tick)
        ++i;
    auto unitOf = [bar](const Meter &m) { return bar ? int64_t{m.beatsPerBar} * m.beatTicks : int64_t{m.beatTicks}; };
    const Meter &m = meters[i];
    const int64_t unit = unitOf(m);
    const int64_t rel = int64_t{tick} - m.tick;
    int64_t target;
    if (direction > 0) {
        // Goes to the next line of the grid, also from inside a unit: with bars of 1920, tick 2000
        // goes to 3840. The start of the next meter cuts the step short.
        target = m.tick + (rel / unit + 1) * unit;
        if (i + 1 < meters.size() && target > meters[i + 1].tick)
            target = meters[i + 1].tick;
    } else if (rel % unit != 0) {
        target = m.tick + rel / unit * unit;
    } else if (rel > 0) {
        target = int64_t{tick} - unit;
    } else if (i > 0) {
        // From the first beat of a time signature back into the one before.
        const Meter &p = meters[i - 1];
        const int64_t u = unitOf(p);
        // The bar or beat before a new meter may be a short one. With bars of 1920 from 0 and a
        // new meter at 3000, going back gives 2999 / 1920 * 1920 = 1920, not 3000 - 1920.
        target = p.tick + (int64_t{tick} - 1 - p.tick) / u * u;
    } else {
        target = 0;
    }
    return clampToSong(target);
}

bool songHasDrums()
{
    for (int16_t slot = 0; slot < ZX_TRACK_SLOTS; ++slot) {
        const int16_t n = MIDIGETTRACKLENGTH(slot);
        for (int16_t i = 0; i < n; ++i) {
            TrackEvent e{};
            MIDIGETTRACKEVENT(slot, i, &e);
            // A note-on with velocity 0 is a note-off in MIDI, so it does not count. The channel
            // is the one the clicks use, which is why a song's own notes there decide whether
            // clicks are left out.
            if (e.status == midi::NoteOn && e.channel == ZX_CLICK_CHANNEL && e.data2 > 0)
                return true;
        }
    }
    return false;
}

} // namespace qorvina::shell::practice
