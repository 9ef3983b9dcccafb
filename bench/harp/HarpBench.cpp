// The costs of the tablature: building the note list of a full slot (two passes plus the
// searches for note ends, every event read through the library's copy-out call), finding the
// first visible note at the end of a long song, and one whole paint of a dense page.
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TabLayout.h"
#include "TabView.h"
#include "zentrax.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

using namespace qorvina::harp;

// A slot filled to the library's limit with alternating note-ons and note-offs, keys walking
// over the C harp's range, a sixteenth note each at division 96.
void fillFullSlot()
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    caps[0] = ZX_MAX_SLOT_EVENTS;
    MIDIALLOCMEMORY(caps.data());
    MIDISETFILEFORMAT(1);
    const int notes = ZX_MAX_SLOT_EVENTS / 2;
    for (int i = 0; i < notes; ++i) {
        const int16_t key = static_cast<int16_t>(60 + (i * 5) % 37);
        MIDIADDTRACKEVENT(0, 0, i * 24, 0x90, key, 90);
        MIDIADDTRACKEVENT(0, 0, i * 24 + 20, 0x80, key, 0);
    }
}

void BM_BuildDisplayNotesFullSlot(benchmark::State &state)
{
    fillFullSlot();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildDisplayNotes(0));
    state.counters["notes"] = displayNoteCount;
    state.counters["events"] = trackEventCount;
    freeDisplayNotes();
    MIDIFREEMEMORY();
}
BENCHMARK(BM_BuildDisplayNotesFullSlot)->Unit(benchmark::kMillisecond);

// A full slot of a hostile file: note-ons over all 256 key values that no note-off ends,
// then controllers to the end. A note ends at its key's next note-on or at the slot's last
// event, found in one pass rather than by searching on from every note.
void BM_BuildDisplayNotesHangingNotes(benchmark::State &state)
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    caps[0] = ZX_MAX_SLOT_EVENTS;
    MIDIALLOCMEMORY(caps.data());
    MIDISETFILEFORMAT(1);
    const int notes = ZX_MAX_SLOT_EVENTS / 2;
    for (int i = 0; i < ZX_MAX_SLOT_EVENTS; ++i)
        MIDIADDTRACKEVENT(0, 0, i * 24, i < notes ? 0x90 : 0xB0, static_cast<int16_t>(i % 256), 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildDisplayNotes(0));
    state.counters["notes"] = displayNoteCount;
    freeDisplayNotes();
    MIDIFREEMEMORY();
}
BENCHMARK(BM_BuildDisplayNotesHangingNotes)->Unit(benchmark::kMillisecond);

void BM_FirstVisibleNoteAtTheEndOfTheSong(benchmark::State &state)
{
    fillFullSlot();
    buildDisplayNotes(0);
    TabViewState view;
    SongView song{displayNotes[displayNoteCount - 1].startTick, 96, false, false};
    setViewGeometry(view, 0, 0, 1280, 600, 96);
    pageTimeWindow(view, song);
    for (auto _ : state)
        benchmark::DoNotOptimize(visibleNotes(view, displayNotes, displayNoteCount));
    freeDisplayNotes();
    MIDIFREEMEMORY();
}
BENCHMARK(BM_FirstVisibleNoteAtTheEndOfTheSong)->Unit(benchmark::kMicrosecond);

// The argument is the zoom: at 50 % twice as many notes are drawn (and their texts placed
// among each other), at 400 % an eighth.
void BM_PaintADensePage(benchmark::State &state)
{
    fillFullSlot();
    buildDisplayNotes(0);
    TabView view;
    const SongView song{12000, 96, false, false};
    view.setSongSource([&] { return song; });
    view.setViewGeometry(0, 0, 1280, 600);
    view.setZoom(static_cast<int>(state.range(0)));
    QImage image(1280, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        view.paintView(p);
    }
    state.counters["drawn"] = benchmark::Counter(
        visibleNotes(tabView, displayNotes, displayNoteCount).end - tabView.firstVisibleNote);
    freeDisplayNotes();
    MIDIFREEMEMORY();
}
BENCHMARK(BM_PaintADensePage)->Arg(100)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

// What a sounding note costs besides its repaint: the place of its text among the texts
// before it on the page (the last note of a dense page at 50 %, the worst case).
void BM_TextPlaceOfTheLastNoteOfADensePage(benchmark::State &state)
{
    fillFullSlot();
    buildDisplayNotes(0);
    TabViewState view;
    view.noteBoxHeight = 17;
    const SongView song{12000, 96, false, false};
    setViewGeometry(view, 0, 0, 1280, 600, 96);
    setViewZoom(view, 50, 96);
    pageTimeWindow(view, song);
    const VisibleNotes v = visibleNotes(view, displayNotes, displayNoteCount);
    const TextWidth width = [](const std::string &t) { return 7 * static_cast<int>(t.size()); };
    for (auto _ : state)
        benchmark::DoNotOptimize(textXOf(view, song, displayNotes, v, v.end - 1, width));
    state.counters["notes"] = v.end - v.first;
    freeDisplayNotes();
    MIDIFREEMEMORY();
}
BENCHMARK(BM_TextPlaceOfTheLastNoteOfADensePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    buildTabTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
