// The tablature view tests' fixture: a QApplication, a track of seven notes stored through
// the library's exports and a 640 x 400 view painting them, with the helpers that read what
// it drew. Shared by the view's painting, repaint and zoom, and words line tests.
#pragma once

#include "DisplayNotes.h"
#include "HarpModel.h"
#include "NoteBrushes.h"
#include "Notify.h"
#include "TabLayout.h"
#include "TabView.h"
#include "zentrax.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QWheelEvent>

#include "Controls.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <memory>

namespace qorvina::harp::tabviewtest {

inline QApplication &app() { return qorvina::testing::testApplication("harp_tabview_test"); }

inline QColor rgb(NoteBrush kind)
{
    const Rgb &c = noteBrushColours[kind];
    return QColor(c.r, c.g, c.b);
}

struct Ev {
    int32_t time;
    int16_t status, key, velocity;
};

// Stores the events as slot 0 of a format-1 song and builds its note list.
inline ::testing::AssertionResult storeAndBuild(std::span<const Ev> events)
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    caps[0] = static_cast<int32_t>(events.size());
    if (MIDIALLOCMEMORY(caps.data()) != 0)
        return ::testing::AssertionFailure() << "no store";
    MIDISETFILEFORMAT(1);
    for (const Ev &e : events)
        if (MIDIADDTRACKEVENT(0, 0, e.time, e.status, e.key, e.velocity) != 0)
            return ::testing::AssertionFailure() << "event at " << e.time << " not stored";
    if (buildDisplayNotes(0) != 0)
        return ::testing::AssertionFailure() << "no note list";
    return ::testing::AssertionSuccess();
}

class TabViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
        tabView = TabViewState{};
        previousBeep = ui::setBeepSink([this] { ++beeps; });

        // Division 48: a quarter note is 64 pixels.
        const Ev events[] = {
            {0, 0x90, 60, 90},   {0, 0x90, 48, 90},   {48, 0x80, 60, 0},   {48, 0x80, 48, 0},
            {96, 0x90, 67, 90},  {144, 0x80, 67, 0},  {144, 0x90, 61, 90}, {192, 0x80, 61, 0},
            {192, 0x90, 63, 90}, {240, 0x80, 63, 0},  {240, 0x90, 55, 90}, {288, 0x80, 55, 0},
            {288, 0x90, 100, 90}, {336, 0x80, 100, 0}, {400, 0xB0, 7, 100},
        };
        ASSERT_TRUE(storeAndBuild(events));
        ASSERT_EQ(displayNoteCount, 7);

        view = std::make_unique<TabView>();
        view->setSongSource([this] { return song; });
        song.division = 48;
        song.songPosition = 10;
        view->resize(640, 400);
        view->setViewGeometry(0, 0, 640, 400);
        resetTimeWindow(); // as a song load does: the next paint pages afresh
    }
    void TearDown() override
    {
        ui::setBeepSink(previousBeep);
        view.reset();
        freeDisplayNotes();
        MIDIFREEMEMORY();
        deleteNoteBrushes();
    }

    QImage paint()
    {
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        view->paintView(p);
        return image;
    }

    // The box of display note i as drawn, and a point inside it clear of its text.
    NoteRect drawnBox(int i) { return noteLook(tabView, song, i, displayNotes[i]).box; }
    static QPoint fillPoint(const NoteRect &b) { return {b.right - 3, (b.top + b.bottom) / 2}; }

    SongView song;
    std::unique_ptr<TabView> view;
    int beeps = 0;
    ui::BeepSink previousBeep;
};

// Records the regions Qt asks the view to paint.
class RecordingView : public TabView {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        TabView::paintEvent(event);
    }
};

inline bool covers(const QRegion &region, const QRect &rect) { return (QRegion(rect) - region).isEmpty(); }

inline QRect qrect(const NoteRect &r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

} // namespace qorvina::harp::tabviewtest
