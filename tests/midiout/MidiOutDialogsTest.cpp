// The MIDI Setup and Transpose dialogs in the running program, offscreen: opened from the
// menu, driven through their controls by number, with a private settings folder and the
// capture device as the system's only real MIDI output.
#include "DialogDriving.h"
#include "ScrollBarPoints.h"
#include "ShellTestSupport.h"

#include "DisplayNotes.h"
#include "MidiSetupDlg.h"
#include "TDialogDlg.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

namespace qorvina::test {
namespace {

using qorvina::testing::barPoint;

// ---- Fake devices for MIDI Setup ----

struct FakeDevice {
    const char *name; ///< null: its capabilities cannot be read
};
std::vector<FakeDevice> fakeDevices;

uint32_t fakeNumDevs() { return static_cast<uint32_t>(fakeDevices.size()); }

MMRESULT fakeDevCaps(int id, MIDIOUTCAPS *caps, uint32_t size)
{
    if (id < 0 || static_cast<size_t>(id) >= fakeDevices.size() || size < sizeof *caps)
        return MMSYSERR_BADDEVICEID;
    if (!fakeDevices[id].name)
        return MMSYSERR_ERROR;
    std::memset(caps, 0, sizeof *caps);
    std::strncpy(caps->szPname, fakeDevices[id].name, MAXPNAMELEN - 1);
    return MMSYSERR_NOERROR;
}

class MidiSetupTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        oldQuery = midiout::setDeviceQuery({fakeNumDevs, fakeDevCaps});
        fakeDevices = {{"Fake Synth"}, {"Fake Port"}};
        ASSERT_TRUE(start());
    }
    void TearDown() override
    {
        midiout::setDeviceQuery(oldQuery);
        ShellTest::TearDown();
    }
    static QStringList entries(const Cwm_MidiSetupDlg &dlg)
    {
        QStringList out;
        const auto list = dlg.control<ui::CSimComboBox>(Cwm_MidiSetupDlg::kDeviceListId);
        for (int i = 0; i < list.count(); ++i)
            out << list.text(i);
        return out;
    }
    static int storedDevice() { return settings::ProfileFile(settingsPath()).getInt("MidiSetup", "MidiOutDevice", -99); }

    midiout::DeviceQuery oldQuery{};
};

TEST_F(MidiSetupTest, ListsTheDevicesThenTheMapperAndStoresTheChoice)
{
    struct Case {
        const char *what;
        int16_t chosenBefore;
        int shownSelection; ///< selected entry on opening, -1 none
        int pick;           ///< entry the user picks, -2 none
        int okOrCancel;     ///< button pressed
        int16_t chosenAfter;
        int stored; ///< -99: the file is left byte for byte
    } cases[] = {
        {"mapper kept", -1, 2, -2, res::ctl::midisetup::Ok, -1, -1},
        {"device 1 picked", -1, 2, 1, res::ctl::midisetup::Ok, 1, 1},
        {"device 0 kept", 0, 0, -2, res::ctl::midisetup::Ok, 0, 0},
        {"mapper picked", 1, 1, 2, res::ctl::midisetup::Ok, -1, -1},
        {"a device gone since: no selection, OK stores the mapper", 5, -1, -2, res::ctl::midisetup::Ok, -1, -1},
        {"Cancel after a pick", -1, 2, 0, res::ctl::midisetup::Cancel, -1, -99},
        {"Cancel on a stale number", 7, -1, 1, res::ctl::midisetup::Cancel, 7, -99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settings::ProfileFile(settingsPath()).writeInt("MidiSetup", "MidiOutDevice", 42));
        const std::string fileBefore = readFile(settingsPath());
        theMidiOut.m_nDeviceId = c.chosenBefore;
        theMidiOut.m_nDevices = 0; // the dialog counts afresh

        QStringList shown;
        int selection = -3;
        whenOpen<Cwm_MidiSetupDlg>([&](Cwm_MidiSetupDlg &dlg) {
            shown = entries(dlg);
            const auto list = dlg.control<ui::CSimComboBox>(Cwm_MidiSetupDlg::kDeviceListId);
            selection = list.curSel();
            if (c.pick != -2)
                list.combo()->setCurrentIndex(c.pick); // as the user's pick in the opened list
            dlg.control<ui::CSimButton>(c.okOrCancel).click();
        });
        trigger(res::cmd::MidiSetup);

        EXPECT_EQ(shown, (QStringList{"Fake Synth", "Fake Port", "Midi Mapper"}));
        EXPECT_EQ(selection, c.shownSelection);
        EXPECT_EQ(theMidiOut.m_nDevices, 2);
        EXPECT_EQ(theMidiOut.m_nDeviceId, c.chosenAfter);
        if (c.stored == -99)
            EXPECT_EQ(readFile(settingsPath()), fileBefore);
        else
            EXPECT_EQ(storedDevice(), c.stored);
        EXPECT_TRUE(sinks.boxes.empty());
    }
}

TEST_F(MidiSetupTest, EscapeAndTheCloseBoxChangeNothing)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        theMidiOut.m_nDeviceId = 1;
        const std::string fileBefore = readFile(settingsPath());
        int result = 0;
        whenOpen<Cwm_MidiSetupDlg>([&](Cwm_MidiSetupDlg &dlg) {
            dlg.control<ui::CSimComboBox>(Cwm_MidiSetupDlg::kDeviceListId).combo()->setCurrentIndex(0);
            if (escape)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.close();
        });
        result = midiout::openMidiSetup(shell::mainWindow);
        EXPECT_EQ(result, ui::IDCANCEL);
        EXPECT_EQ(theMidiOut.m_nDeviceId, 1);
        EXPECT_EQ(readFile(settingsPath()), fileBefore);
    }
}

TEST_F(MidiSetupTest, TheKeyboardChoosesAndEnterConfirms)
{
    theMidiOut.m_nDeviceId = 0;
    int focused = 0;
    whenOpen<Cwm_MidiSetupDlg>([&](Cwm_MidiSetupDlg &dlg) {
        QWidget *w = QApplication::focusWidget();
        focused = ui::controlIdOf(w);
        QTest::keyClick(w, Qt::Key_Down);
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(midiout::openMidiSetup(shell::mainWindow), Cwm_MidiSetupDlg::kOkId);
    EXPECT_EQ(focused, Cwm_MidiSetupDlg::kDeviceListId) << "the list has the focus on opening";
    EXPECT_EQ(theMidiOut.m_nDeviceId, 1);
    EXPECT_EQ(storedDevice(), 1);
}

TEST_F(MidiSetupTest, ADeviceWithoutANameKeepsItsPlace)
{
    fakeDevices = {{"Fake Synth"}, {nullptr}, {""}, {"Fake Port"}};
    theMidiOut.m_nDeviceId = -1;
    QStringList shown;
    whenOpen<Cwm_MidiSetupDlg>([&](Cwm_MidiSetupDlg &dlg) {
        shown = entries(dlg);
        dlg.control<ui::CSimComboBox>(Cwm_MidiSetupDlg::kDeviceListId).combo()->setCurrentIndex(3);
        dlg.control<ui::CSimButton>(Cwm_MidiSetupDlg::kOkId).click();
    });
    trigger(res::cmd::MidiSetup);
    EXPECT_EQ(shown, (QStringList{"Fake Synth", "Midi Device 1 (no name)", "Midi Device 2 (no name)",
                                  "Fake Port", "Midi Mapper"}));
    EXPECT_EQ(theMidiOut.m_nDeviceId, 3) << "the entry's index is still the device's number";
    EXPECT_EQ(storedDevice(), 3);
}

TEST_F(MidiSetupTest, NoDeviceAtAllLeavesTheMapper)
{
    fakeDevices.clear();
    theMidiOut.m_nDeviceId = -1;
    QStringList shown;
    whenOpen<Cwm_MidiSetupDlg>([&](Cwm_MidiSetupDlg &dlg) {
        shown = entries(dlg);
        dlg.control<ui::CSimButton>(Cwm_MidiSetupDlg::kOkId).click();
    });
    trigger(res::cmd::MidiSetup);
    EXPECT_EQ(shown, QStringList{"Midi Mapper"});
    EXPECT_EQ(theMidiOut.m_nDevices, 0);
    EXPECT_EQ(storedDevice(), -1);
}

TEST_F(MidiSetupTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheChoiceStillHolds)
{
    // A folder where the file should be: the file cannot be replaced.
    std::remove(settingsPath().c_str());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settingsPath())));
    theMidiOut.m_nDeviceId = -1;
    whenOpen<Cwm_MidiSetupDlg>([](Cwm_MidiSetupDlg &dlg) {
        dlg.control<ui::CSimComboBox>(Cwm_MidiSetupDlg::kDeviceListId).combo()->setCurrentIndex(0);
        dlg.control<ui::CSimButton>(Cwm_MidiSetupDlg::kOkId).click();
    });
    trigger(res::cmd::MidiSetup);
    QDir(QString::fromStdString(settingsPath())).removeRecursively();
    EXPECT_EQ(theMidiOut.m_nDeviceId, 0);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "MidiSetup");
    EXPECT_NE(sinks.boxes[0].text.find("Cannot write the settings file"), std::string::npos);
}

// ---- Transpose ----


class TransposeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        // 127 and 0 leave the MIDI range on the way and must still come back.
        song = writeSong("transpose.mid", 96, {{60, 0, 96}, {64, 96, 96}, {127, 192, 96}, {0, 288, 96}});
        loadSongs({song});
        ASSERT_GT(shell::loadedTrackCount(), 0);
        loadedKeys = noteKeys();
        ASSERT_EQ(loadedKeys.size(), 8u); // four note-ons, four note-offs
    }

    /// The keys of every note-on and note-off of the shown track, in order.
    static std::vector<int> noteKeys()
    {
        std::vector<int> keys;
        const int16_t slot = shell::selectedTrack();
        for (int16_t i = 0; i < MIDIGETTRACKLENGTH(slot); ++i) {
            TrackEvent e{};
            MIDIGETTRACKEVENT(slot, i, &e);
            if (e.status == 0x90 || e.status == 0x80)
                keys.push_back(e.data1);
        }
        return keys;
    }
    static std::vector<int> shifted(const std::vector<int> &keys, int by)
    {
        std::vector<int> out;
        for (int k : keys)
            out.push_back(k + by);
        return out;
    }
    static std::vector<int> displayKeys()
    {
        std::vector<int> keys;
        for (int i = 0; i < harp::displayNoteCount; ++i)
            keys.push_back(harp::displayNotes[i].key);
        return keys;
    }
    static ui::CSimScrollBar bar(const Cwm_TDialogDlg &dlg)
    {
        return dlg.control<ui::CSimScrollBar>(Cwm_TDialogDlg::kSemitoneBarId);
    }
    static QString label(const Cwm_TDialogDlg &dlg) { return dlg.control(Cwm_TDialogDlg::kValueLabelId).text(); }
    static void scroll(Cwm_TDialogDlg &dlg, int code, int pos = 0)
    {
        auto *s = static_cast<ui::ScrollBar *>(bar(dlg).bar());
        emit s->scrolled(code, pos);
    }
    /// Opens the dialog from the menu, lets act move the bar and presses OK (1) or Cancel (2).
    void run(const std::function<void(Cwm_TDialogDlg &)> &act, int button = ui::IDOK)
    {
        whenOpen<Cwm_TDialogDlg>([&](Cwm_TDialogDlg &dlg) {
            act(dlg);
            dlg.control<ui::CSimButton>(button).click();
        });
        trigger(res::cmd::Transpose);
    }

    std::string song;
    std::vector<int> loadedKeys;
};

TEST_F(TransposeTest, OpensAtZeroWithEveryControlAndOnlyTheWorkingOnesEnabled)
{
    run([](Cwm_TDialogDlg &dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Transpose Music");
        EXPECT_EQ(bar(dlg).rangeMin(), -48);
        EXPECT_EQ(bar(dlg).rangeMax(), 48);
        EXPECT_EQ(bar(dlg).pos(), 0);
        EXPECT_EQ(label(dlg), "0 semitones");
        namespace td = res::ctl::tdialog;
        for (int id : {td::SemitoneBar, td::ValueLabel, td::Ok, td::Cancel, td::Notice})
            EXPECT_TRUE(dlg.control(id).isEnabled()) << id;
        for (int id : {td::TracksGroup, td::DisplayedTrack, td::AllTracks, td::FromTrack, td::FromEdit, td::ToLabel,
                       td::ToEdit, td::Steps, td::StepsEdit, td::StepsLabel, td::Down, td::Up, td::StepsGroup,
                       td::DirectionGroup}) {
            ASSERT_TRUE(dlg.control(id).isValid()) << id;
            EXPECT_FALSE(dlg.control(id).isEnabled()) << id;
        }
        EXPECT_EQ(dlg.control(td::Notice).text(), "This version will transpose the displayed track");
    }, ui::IDCANCEL);
}

TEST_F(TransposeTest, TwoRightArrowClicksAndOkRaiseTheTrackByTwo)
{
    shell::noteDisplay.setText(QStringLiteral("C4 +4"));
    std::vector<bool> cursor;
    auto oldCursor = ui::setCursorSink([&](bool busy) { cursor.push_back(busy); });
    QString shown;
    run([&](Cwm_TDialogDlg &dlg) {
        QScrollBar *s = bar(dlg).bar();
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(s, Qt::LeftButton, {}, barPoint(s, QStyle::SC_ScrollBarAddLine));
        shown = label(dlg);
    });
    ui::setCursorSink(oldCursor);

    EXPECT_EQ(shown, "2 semitones");
    EXPECT_EQ(noteKeys(), shifted(loadedKeys, 2));
    EXPECT_EQ(displayKeys(), (std::vector<int>{62, 66, 129 & 0xFF, 2})) << "the note list was rebuilt";
    EXPECT_EQ(shell::noteDisplay.text(), QString()) << "the note display was cleared";
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
}

TEST_F(TransposeTest, TheKeyboardAloneTransposes)
{
    QString focused, shown;
    whenOpen<Cwm_TDialogDlg>([&](Cwm_TDialogDlg &dlg) {
        focused = QString::number(ui::controlIdOf(QApplication::focusWidget()));
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w, Qt::Key_Left);
        QTest::keyClick(w, Qt::Key_PageDown); // a page to the right on a horizontal bar
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Right);
        shown = label(dlg);
        QTest::keyClick(w, Qt::Key_Return);
    });
    trigger(res::cmd::Transpose);
    EXPECT_EQ(focused, QString::number(res::ctl::tdialog::SemitoneBar)) << "the bar has the focus on opening";
    EXPECT_EQ(shown, "13 semitones");
    EXPECT_EQ(noteKeys(), shifted(loadedKeys, 13));
}

TEST_F(TransposeTest, ScrollCodesMoveTheValueWithinFourOctaves)
{
    struct Step {
        int code, pos;
        int value;
        const char *label;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    } cases[] = {
        {"page left to -48 and beyond",
         {{ui::SB_PAGELEFT, 0, -12, "-12 semitones"},
          {ui::SB_PAGELEFT, 0, -24, "-24 semitones"},
          {ui::SB_PAGELEFT, 0, -36, "-36 semitones"},
          {ui::SB_PAGELEFT, 0, -48, "-48 semitones"},
          {ui::SB_PAGELEFT, 0, -48, "-48 semitones"},
          {ui::SB_LINELEFT, 0, -48, "-48 semitones"}}},
        {"page and line right to +48",
         {{ui::SB_PAGERIGHT, 0, 12, "12 semitones"},
          {ui::SB_LINERIGHT, 0, 13, "13 semitones"},
          {ui::SB_LINELEFT, 0, 12, "12 semitones"},
          {ui::SB_PAGERIGHT, 0, 24, "24 semitones"},
          {ui::SB_PAGERIGHT, 0, 36, "36 semitones"},
          {ui::SB_PAGERIGHT, 0, 48, "48 semitones"},
          {ui::SB_PAGERIGHT, 0, 48, "48 semitones"},
          {ui::SB_LINERIGHT, 0, 48, "48 semitones"}}},
        {"thumb tracking keeps the label until released",
         {{ui::SB_LINERIGHT, 0, 1, "1 semitones"},
          {ui::SB_THUMBTRACK, 20, 1, "1 semitones"},
          {ui::SB_THUMBTRACK, 30, 1, "1 semitones"},
          {ui::SB_THUMBPOSITION, 30, 30, "30 semitones"},
          {ui::SB_ENDSCROLL, 0, 30, "30 semitones"}}},
        {"a thumb released outside the range is kept inside",
         {{ui::SB_THUMBPOSITION, 90, 48, "48 semitones"},
          {ui::SB_THUMBPOSITION, -90, -48, "-48 semitones"},
          {ui::SB_TOP, 0, -48, "-48 semitones"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run([&](Cwm_TDialogDlg &dlg) {
            for (const Step &s : c.steps) {
                SCOPED_TRACE(s.label);
                scroll(dlg, s.code, s.pos);
                EXPECT_EQ(bar(dlg).pos(), s.value);
                EXPECT_EQ(label(dlg), s.label);
            }
        }, ui::IDCANCEL);
    }
    EXPECT_EQ(noteKeys(), loadedKeys) << "Cancel changes nothing";
}

TEST_F(TransposeTest, DraggingTheThumbShowsTheValueOnlyWhenReleased)
{
    int dragged = 0, released = 0;
    QString duringDrag, afterRelease;
    run([&](Cwm_TDialogDlg &dlg) {
        QScrollBar *s = bar(dlg).bar();
        const QPoint thumb = barPoint(s, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(s, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(s, thumb + QPoint(20, 0));
        duringDrag = label(dlg);
        dragged = s->sliderPosition();
        QTest::mouseRelease(s, Qt::LeftButton, {}, thumb + QPoint(20, 0));
        afterRelease = label(dlg);
        released = bar(dlg).pos();
    });
    EXPECT_GT(dragged, 0) << "the thumb followed the mouse";
    EXPECT_EQ(duringDrag, "0 semitones");
    EXPECT_EQ(released, dragged);
    EXPECT_EQ(afterRelease, QStringLiteral("%1 semitones").arg(dragged));
    EXPECT_EQ(noteKeys(), shifted(loadedKeys, released));
}

TEST_F(TransposeTest, RunsAddUpAndPlusFiveThenMinusFiveRestoresTheKeys)
{
    run([](Cwm_TDialogDlg &dlg) {
        for (int i = 0; i < 5; ++i)
            scroll(dlg, ui::SB_LINERIGHT);
    });
    EXPECT_EQ(noteKeys(), shifted(loadedKeys, 5));
    run([](Cwm_TDialogDlg &dlg) {
        EXPECT_EQ(label(dlg), "0 semitones") << "every run starts at 0";
        for (int i = 0; i < 5; ++i)
            scroll(dlg, ui::SB_LINELEFT);
    });
    EXPECT_EQ(noteKeys(), loadedKeys);
    EXPECT_EQ(displayKeys(), (std::vector<int>{60, 64, 127, 0}));

    // OK at 0 still runs: nothing moves.
    run([](Cwm_TDialogDlg &) {});
    EXPECT_EQ(noteKeys(), loadedKeys);
}

TEST_F(TransposeTest, WithoutASongOkDoesNothingHarmful)
{
    MIDIFREEMEMORY();
    midifile::loadedTrackCount = 0;
    harp::buildDisplayNotes(0);
    run([](Cwm_TDialogDlg &dlg) { scroll(dlg, ui::SB_PAGERIGHT); });
    EXPECT_EQ(harp::displayNoteCount, 0);
    EXPECT_TRUE(sinks.boxes.empty());
}

// ---- Both refuse while a song plays ----

TEST_F(ShellTest, BothDialogsRefuseWhileASongPlays)
{
    ASSERT_TRUE(start());
    const std::string path = writeSong("long.mid", 96, {{60, 0, 96 * 400}});
    loadSongs({path});
    const std::vector<int> before = [] {
        TrackEvent e{};
        MIDIGETTRACKEVENT(shell::selectedTrack(), 0, &e);
        return std::vector<int>{e.data1};
    }();
    shell::Play();
    ASSERT_EQ(MIDIISPLAYING(), 1);
    theMidiOut.m_nDeviceId = -1;

    // A dialog opened by mistake is closed at once, so that the test fails instead of hanging.
    bool opened = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            dlg->done(ui::IDCANCEL);
        }
    });
    guard.start(10);

    struct Case {
        int command;
        const char *caption;
    } cases[] = {{res::cmd::MidiSetup, "MidiSetup"}, {res::cmd::Transpose, "Music Transpose"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        sinks.boxes.clear();
        trigger(c.command);
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_EQ(sinks.boxes[0].text, "Please STOP playing first");
        EXPECT_EQ(sinks.boxes[0].caption, c.caption);
    }
    guard.stop();
    EXPECT_FALSE(opened);
    EXPECT_EQ(midiout::openTranspose(shell::mainWindow), 0);
    EXPECT_EQ(midiout::openMidiSetup(shell::mainWindow), 0);
    shell::Stop();

    TrackEvent e{};
    MIDIGETTRACKEVENT(shell::selectedTrack(), 0, &e);
    EXPECT_EQ(std::vector<int>{e.data1}, before);
    EXPECT_EQ(theMidiOut.m_nDeviceId, -1);
}

} // namespace
} // namespace qorvina::test

// The application object must exist before the first test builds a widget.
static ::testing::Environment *const shellEnvironment =
    ::testing::AddGlobalTestEnvironment(new qorvina::test::ShellEnvironment);
