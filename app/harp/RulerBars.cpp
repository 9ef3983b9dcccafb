#include "RulerBars.h"

#include "TabLayout.h"

#include <algorithm>

namespace qorvina::harp {
namespace {

int64_t barTicksOf(const BarMeter &m) { return int64_t{m.beatsPerBar} * m.beatTicks; }

// The tick up to which meter i is in force (its next meter's tick), or none for the last.
int64_t endOf(const std::vector<BarMeter> &meters, std::size_t i)
{
    return i + 1 < meters.size() ? meters[i + 1].tick : INT64_MAX;
}

// Whole bars (a short last one counting) from meter i's start to its end.
int64_t barsIn(const std::vector<BarMeter> &meters, std::size_t i)
{
    const int64_t len = barTicksOf(meters[i]);
    return (endOf(meters, i) - meters[i].tick + len - 1) / len;
}

bool usable(const std::vector<BarMeter> &meters)
{
    return !meters.empty() && std::all_of(meters.begin(), meters.end(),
                                          [](const BarMeter &m) { return barTicksOf(m) > 0; });
}

} // namespace

BarBeat barBeatAt(const std::vector<BarMeter> &meters, int32_t tick)
{
    if (!usable(meters))
        return {};
    int64_t bars = 0;
    for (std::size_t i = 0; i < meters.size(); ++i) {
        if (endOf(meters, i) > tick) {
            const BarMeter &m = meters[i];
            const int64_t rel = std::max<int64_t>(0, int64_t{tick} - m.tick);
            return {bars + rel / barTicksOf(m) + 1, static_cast<int>((rel % barTicksOf(m)) / m.beatTicks + 1)};
        }
        bars += barsIn(meters, i);
    }
    return {};
}

std::string barBeatText(const std::vector<BarMeter> &meters, int32_t tick)
{
    const BarBeat b = barBeatAt(meters, tick);
    return std::to_string(b.bar) + "." + std::to_string(b.beat);
}

std::vector<BarStart> barStarts(const std::vector<BarMeter> &meters, int32_t from, int32_t to)
{
    std::vector<BarStart> out;
    if (!usable(meters))
        return out;
    int64_t bars = 0;
    for (std::size_t i = 0; i < meters.size() && meters[i].tick < to; ++i) {
        const BarMeter &m = meters[i];
        const int64_t len = barTicksOf(m);
        const int64_t end = std::min<int64_t>(endOf(meters, i), to);
        const int64_t first = std::max<int64_t>(0, (int64_t{from} - m.tick + len - 1) / len);
        for (int64_t k = first; m.tick + k * len < end; ++k)
            out.push_back({static_cast<int32_t>(m.tick + k * len), bars + k + 1});
        if (i + 1 < meters.size())
            bars += barsIn(meters, i);
    }
    return out;
}

int barNumberStep(int barPixels, int labelPixels)
{
    constexpr int kGap = 6;
    int step = 1;
    while (step < (1 << 20) && int64_t{step} * std::max(1, barPixels) < labelPixels + kGap)
        step *= 2;
    return step;
}

std::vector<RulerNumber> rulerNumbers(const TabViewState &state, const std::vector<BarMeter> &meters,
                                      int division, const std::function<int(const std::string &)> &textWidth)
{
    std::vector<RulerNumber> out;
    if (division <= 0 || state.viewStart < 0)
        return out;
    const std::vector<BarStart> bars = barStarts(meters, state.viewStart, state.viewEnd);
    if (bars.empty())
        return out;
    // The closest bars in view and the widest number decide the step for the whole window.
    int closest = state.geometry.viewWidth;
    for (std::size_t i = 1; i < bars.size(); ++i)
        closest = std::min(closest, tickToX(state, bars[i].tick, division) - tickToX(state, bars[i - 1].tick, division));
    const int step = barNumberStep(closest, textWidth(std::to_string(bars.back().number)));
    for (const BarStart &b : bars)
        if (barNumbered(b.number, step))
            out.push_back({tickToX(state, b.tick, division), b.number});
    return out;
}

} // namespace qorvina::harp
