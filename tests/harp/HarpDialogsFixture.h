// The Harp Layout and Statistics dialog tests' fixture: a QApplication, the program's own
// templates, a C harp, and the callbacks the main window would install recorded as events;
// with the helpers that read and drive the dialogs' controls by number. Shared by the
// dialog, hole button and statistics tests.
#pragma once

#include "ScrollBarPoints.h"
#include "NoteStrip.h"
#include "AppResources.h"
#include "DisplayNotes.h"
#include "HarpLayoutDlg.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "Notify.h"
#include "Resources.h"
#include "TuningFiles.h"
#include "StatisticsDlg.h"
#include "TabLayout.h"
#include "zentrax.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qorvina::harp::harpdialogstest {

using qorvina::testing::barPoint;

using qorvina::testing::barPoint;

inline QApplication &app() { return qorvina::testing::testApplication("harp_dialogs_test"); }

// Fills track slot 0 with one note per key, one after the other, and builds the note list.
inline void loadTrack(std::initializer_list<int> keys)
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    caps[0] = static_cast<int32_t>(2 * keys.size());
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), 0);
    MIDISETFILEFORMAT(1);
    int32_t t = 0;
    for (int key : keys) {
        ASSERT_EQ(MIDIADDTRACKEVENT(0, 0, t, 0x90, static_cast<int16_t>(key), 90), 0);
        ASSERT_EQ(MIDIADDTRACKEVENT(0, 0, t + 40, 0x80, static_cast<int16_t>(key), 0), 0);
        t += 48;
    }
    ASSERT_EQ(buildDisplayNotes(0), 0);
}

inline void processDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class HarpDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        res::install();
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
        MIDIFREEMEMORY();
        freeDisplayNotes();
        recountStatistics();
        oldMessages = ui::setMessageSink([this](const ui::MessageBoxRequest &r) { boxes.push_back(r); });
        oldCallbacks = setHarpLayoutCallbacks({
            [this] {
                // The harp key button shows the key and octave the tab table was built for.
                events.push_back("caption " + std::to_string(tabLowKey));
                recountStatistics();
            },
            [this] { events.emplace_back("note display"); },
        });
        setNoteStripInvalidator([this] { events.emplace_back("view"); });
    }

    void TearDown() override
    {
        if (Cwm_HarpLayoutDlg *dlg = harpLayoutDialog())
            dlg->destroyWindow();
        if (Cwm_StatisticsDlg *dlg = statisticsDialog())
            dlg->destroyWindow();
        processDeletions();
        setNoteStripInvalidator({});
        setHarpLayoutCallbacks(oldCallbacks);
        ui::setMessageSink(oldMessages);
        freeDisplayNotes();
        MIDIFREEMEMORY();
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
    }

    Cwm_HarpLayoutDlg *openLayout()
    {
        Cwm_HarpLayoutDlg *dlg = showHarpLayout(nullptr);
        EXPECT_NE(dlg, nullptr);
        events.clear();
        return dlg;
    }

    static QString text(const ui::CSimForm &dlg, int id) { return dlg.control(id).text(); }
    static int state(const ui::CSimForm &dlg, int id) { return dlg.control<ui::CSimButton>(id).state(); }

    // The label of every hole button, keyed by number.
    static std::vector<std::pair<int, std::string>> labels(const Cwm_HarpLayoutDlg &dlg)
    {
        std::vector<std::pair<int, std::string>> out;
        for (int id = harplayout::FirstHole; id <= harplayout::LastHole; ++id)
            if (dlg.holeButton(id))
                out.emplace_back(id, dlg.holeButton(id).text().toStdString());
        return out;
    }
    static int pressedCount(const Cwm_HarpLayoutDlg &dlg)
    {
        int n = 0;
        for (int id = harplayout::FirstHole; id <= harplayout::LastHole; ++id)
            if (dlg.holeButton(id).state() & ui::BST_PUSHED)
                ++n;
        return n;
    }

    void clickButton(Cwm_HarpLayoutDlg *dlg, int id)
    {
        QTest::mouseClick(dlg->control<ui::CSimButton>(id).button(), Qt::LeftButton);
    }
    void clickBar(Cwm_HarpLayoutDlg *dlg, QStyle::SubControl part)
    {
        QScrollBar *bar = dlg->control<ui::CSimScrollBar>(harplayout::OctaveBar).bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, barPoint(bar, part));
    }
    void chooseKey(Cwm_HarpLayoutDlg *dlg, int index)
    {
        QComboBox *combo = dlg->control<ui::CSimComboBox>(harplayout::KeyList).combo();
        combo->setCurrentIndex(index);
        emit combo->activated(index); // as the user's pick in the opened list reports it
    }

    std::vector<ui::MessageBoxRequest> boxes;
    std::vector<std::string> events;
    ui::MessageSink oldMessages;
    HarpLayoutCallbacks oldCallbacks;
};

// A player's own tunings beside the shipped ones while a test runs: one that bends where no
// shipped harp does (hole 2's blow reed and hole 10's draw reed three half steps deep, valve
// bends in holes 5-7) and a fully valved standard harp.
class OwnTunings {
public:
    OwnTunings()
    {
        std::vector<Tuning> list = shippedTunings();
        for (const char *text : {"name = Odd Bends\n"
                                 "blow = 0 7 7 12 16 19 24 28 31 32\n"
                                 "draw = 2 3 11 14 17 21 23 26 29 36\n"
                                 "valves = 5-7\n",
                                 "name = Full Valved\n"
                                 "blow = 0 4 7 12 16 19 24 28 31 36\n"
                                 "draw = 2 7 11 14 17 21 23 26 29 33\n"
                                 "valves = all\n"}) {
            TuningError error;
            const std::optional<Tuning> t = parseTuning(text, error);
            EXPECT_TRUE(t) << error.what;
            if (t)
                list.push_back(*t);
        }
        setTunings(std::move(list));
    }
    ~OwnTunings()
    {
        harpTuning = Richter;
        setTunings(shippedTunings());
    }
    OwnTunings(const OwnTunings &) = delete;
    OwnTunings &operator=(const OwnTunings &) = delete;
};

// The hole button shown pressed, or null.
inline QAbstractButton *pressedButton(const Cwm_HarpLayoutDlg &dlg)
{
    for (QAbstractButton *b : dlg.findChildren<QAbstractButton *>())
        if (b->isDown())
            return b;
    return nullptr;
}

inline std::vector<std::string> fields(const Cwm_StatisticsDlg &dlg)
{
    std::vector<std::string> out;
    for (int id = 10074; id <= 10080; ++id)
        out.push_back(dlg.control(id).text().toStdString());
    return out;
}

using Counts = std::vector<std::string>;

} // namespace qorvina::harp::harpdialogstest
