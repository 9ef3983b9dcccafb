// The Harp Layout and Statistics dialogs driven through their controls by number, offscreen,
// with the program's own templates and the callbacks the main window would install recorded.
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

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qorvina::harp {
namespace {

using qorvina::testing::barPoint;

QApplication &app()
{
    static int argc = 1;
    static char name[] = "harp_dialogs_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics are gone before a static application would be.
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

// Fills track slot 0 with one note per key, one after the other, and builds the note list.
void loadTrack(std::initializer_list<int> keys)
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

void processDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }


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

TEST_F(HarpDialogs, LayoutOpensOnTheChosenHarpWithItsKeysAndOctave)
{
    harpOctave = 6;
    Cwm_HarpLayoutDlg *dlg = openLayout();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(harpLayoutOpen, 1);
    EXPECT_EQ(dlg->windowTitle(), "HarpLayout");

    const ui::CSimComboBox keys = dlg->control<ui::CSimComboBox>(harplayout::KeyList);
    ASSERT_EQ(keys.count(), kAllKeyCount);
    EXPECT_EQ(keys.text(0), "G");
    EXPECT_EQ(keys.text(11), "F#");
    EXPECT_EQ(keys.text(19), "Low D");
    EXPECT_EQ(keys.text(24), "High G");
    EXPECT_EQ(keys.curSel(), 5);
    const ui::CSimScrollBar bar = dlg->control<ui::CSimScrollBar>(harplayout::OctaveBar);
    EXPECT_EQ(bar.rangeMin(), 0);
    EXPECT_EQ(bar.rangeMax(), 10);
    EXPECT_EQ(bar.pos(), 6);
    EXPECT_EQ(text(*dlg, harplayout::OctaveLabel), "Octave (+1va)");

    const std::vector<std::pair<int, std::string>> cHarp = {
        {10000, "C"},  {10001, "D"},  {10002, "E"},  {10003, "G"}, {10004, "G"}, {10005, "B"},
        {10006, "C"},  {10007, "D"},  {10008, "E"},  {10009, "F"}, {10010, "G"}, {10011, "A"},
        {10012, "B"},  {10013, "C"},  {10014, "D"},  {10015, "E"}, {10016, "F"}, {10017, "G"},
        {10018, "A"},  {10019, "C"},  {10030, "C#"}, {10031, "F"}, {10032, "F#"}, {10033, "Ab"},
        {10034, "A"},  {10035, "Bb"}, {10036, "C#"}, {10037, "Ab"}, {10038, "Eb"}, {10039, "F#"},
        {10040, "B"},  {10041, "Bb"},
    };
    EXPECT_EQ(labels(*dlg), cHarp);
    EXPECT_EQ(pressedCount(*dlg), 0);

    // A tuning its makers sell by the 2nd-position key names both keys in the list.
    chooseHarp(5, 6, MelodyMaker);
    EXPECT_EQ(keys.text(5), "C layout (sold as G)");
    EXPECT_EQ(keys.text(12 + 5), "Low C layout (sold as Low G)");
    EXPECT_EQ(keys.curSel(), 5);
    chooseHarp(5, 6, Richter);
    EXPECT_EQ(keys.text(5), "C");

    // Showing it again only brings the same window to the front.
    EXPECT_EQ(showHarpLayout(nullptr), dlg);
}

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
QAbstractButton *pressedButton(const Cwm_HarpLayoutDlg &dlg)
{
    for (QAbstractButton *b : dlg.findChildren<QAbstractButton *>())
        if (b->isDown())
            return b;
    return nullptr;
}

// In every tuning, shipped or a player's own: every note of the tab table but the overblows
// and overdraws presses exactly one button, the bends the template has no place for
// (Country's 5 draw bend, the draw bends of holes 7-10, valve bends) on buttons of their own
// shown only while the tuning has them.
TEST_F(HarpDialogs, EveryNoteTheHarpPlaysUnderOverblowsHasAButton)
{
    const OwnTunings own;
    Cwm_HarpLayoutDlg *dlg = openLayout();
    auto pressed = [dlg] {
        int n = pressedCount(*dlg);
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
            n += b->property("qorvinaSpareBend").toBool() && b->isDown();
        return n;
    };
    auto spareShown = [dlg] {
        std::vector<std::string> shown;
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
            if (b->property("qorvinaSpareBend").toBool() && b->isVisibleTo(dlg))
                shown.push_back(std::to_string(b->property(kHoleNumberProperty).toInt()) + " " + b->text().toStdString());
        return shown;
    };
    ASSERT_EQ(tuningCount(), int(shippedTunings().size()) + 2);
    for (int tuning = 0; tuning < tuningCount(); ++tuning) {
        SCOPED_TRACE(tuningAt(tuning).name);
        chooseHarp(5, 5, tuning);
        if (tuning == Richter) {
            EXPECT_TRUE(spareShown().empty()) << "the standard harp's layout as it always was";
        }
        if (tuning == Country) {
            EXPECT_EQ(spareShown(), std::vector<std::string>{"5 F"});
        }
        for (int key = 0; key < kKeyCount; ++key) {
            harpKey = static_cast<int16_t>(key);
            buildTabTable();
            for (const TabEntry &e : tabTable) {
                if (e.technique == Over || !e.tabText[0])
                    continue;
                highlightHole(e.holeIndex, e.technique, e.tabText, true);
                EXPECT_EQ(pressed(), 1) << "key " << key << " tab " << e.tabText;
                const QAbstractButton *b = pressedButton(*dlg);
                EXPECT_TRUE(b && b->isVisibleTo(dlg) && b->text() == e.tabText) << "key " << key << " tab " << e.tabText;
                releaseAllHighlights();
                EXPECT_EQ(pressed(), 0);
            }
        }
    }
    chooseHarp(5, 5, Richter);
    EXPECT_TRUE(spareShown().empty());
}

// In every tuning each bend's button stands in its hole's column in the row of its reed:
// a blow bend above the blow row, a draw bend below the draw row, each half step deeper one
// row farther out; no two controls overlap and none leaves the dialog, which grows for the
// rows a tuning needs and is the template's own again for the standard harp.
TEST_F(HarpDialogs, EveryBendSitsInTheRowOfItsReedAndNothingOverlaps)
{
    const OwnTunings own;
    Cwm_HarpLayoutDlg *dlg = openLayout();
    const QWidget *frame = dlg->control(harplayout::HoleFrame).widget();
    auto shownControls = [&] {
        std::vector<const QWidget *> shown;
        for (const QWidget *w : dlg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != frame && !w->isWindow() && w->isVisibleTo(dlg))
                shown.push_back(w);
        return shown;
    };
    auto geometryOf = [dlg](int hole, int technique) {
        highlightHole(hole, technique, "x", true);
        const QAbstractButton *b = pressedButton(*dlg);
        const QRect r = b ? b->geometry() : QRect();
        releaseAllHighlights();
        return r;
    };
    int tallest = 0;
    for (int tuning = 0; tuning < tuningCount(); ++tuning) {
        SCOPED_TRACE(tuningAt(tuning).name);
        chooseHarp(5, 5, tuning);
        tallest = std::max(tallest, dlg->height());
        const std::vector<const QWidget *> shown = shownControls();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(dlg->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " " << shown[i]->property(kHoleNumberProperty).toInt()
                    << " over " << shown[j]->objectName().toStdString() << " "
                    << shown[j]->property(kHoleNumberProperty).toInt();
        }
        for (int hole = 0; hole < kHoleCount; ++hole) {
            const QRect blow = geometryOf(hole, Blow), draw = geometryOf(hole, Draw);
            for (int technique : {Bend1, Bend2, Bend3, ValveBend}) {
                if (!hasTechnique(tuning, hole, technique))
                    continue;
                const std::string tab = tabTextIn(tuning, hole, technique, TabNotation::Signs, OverMarks::O);
                SCOPED_TRACE(tab);
                const QRect r = geometryOf(hole, technique);
                // The row it hangs from: the reed's own row, or the bend a half step shallower.
                const bool fromReed = technique == Bend1 || technique == ValveBend;
                const QRect inner = tab[0] == '+' ? (fromReed ? blow : geometryOf(hole, technique - 1))
                                                  : (fromReed ? draw : geometryOf(hole, technique - 1));
                EXPECT_EQ(r.x(), blow.x());
                if (tab[0] == '+')
                    EXPECT_LT(r.bottom(), inner.top());
                else
                    EXPECT_GT(r.top(), inner.bottom());
            }
        }
    }
    EXPECT_GT(tallest, dlg->height()) << "some tuning needs more rows than the standard harp";

    // Back on the standard harp every control stands where the template puts it.
    chooseHarp(5, 5, Richter);
    const ui::DialogTemplate *t = res::dialogTemplate("HARPLAYOUT");
    ASSERT_NE(t, nullptr);
    const ui::DialogUnits units = dlg->dialogUnits();
    EXPECT_EQ(dlg->size(), units.toPixels(QSize(t->cx, t->cy)));
    for (const ui::ControlTemplate &c : t->controls) {
        const QRect want = units.toPixels(QRect(c.x, c.y, c.cx, c.cy));
        const QRect got = dlg->control(c.id).widget()->geometry();
        EXPECT_EQ(got.topLeft(), want.topLeft()) << c.id;
        EXPECT_EQ(got.width(), want.width()) << c.id;
    }
}

TEST_F(HarpDialogs, FifthsStepRoundTheTwelveKeys)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    const ui::CSimComboBox keys = dlg->control<ui::CSimComboBox>(harplayout::KeyList);

    clickButton(dlg, harplayout::Next5th);
    EXPECT_EQ(harpKey, 0); // C to G
    EXPECT_EQ(keys.curSel(), 0);
    clickButton(dlg, harplayout::Next5th);
    EXPECT_EQ(harpKey, 7); // G to D
    clickButton(dlg, harplayout::Prev5th);
    EXPECT_EQ(harpKey, 0); // back to G
    clickButton(dlg, harplayout::Prev5th);
    EXPECT_EQ(harpKey, 5); // G to C
    clickButton(dlg, harplayout::Prev5th);
    EXPECT_EQ(harpKey, 10); // C to F
    harpKey = 11;
    clickButton(dlg, harplayout::Next5th);
    EXPECT_EQ(harpKey, 6); // F# to C#

    harpKey = 5;
    std::vector<bool> seen(kKeyCount, false);
    for (int i = 0; i < 12; ++i) {
        clickButton(dlg, harplayout::Next5th);
        EXPECT_FALSE(seen[harpKey]) << "key " << harpKey << " came twice";
        seen[harpKey] = true;
        EXPECT_EQ(keys.curSel(), harpKey);
        EXPECT_EQ(text(*dlg, harplayout::Blow[0]), harpKeyTable[harpKey].name); // hole 1 blow names the key
    }
    EXPECT_EQ(harpKey, 5);
}

TEST_F(HarpDialogs, FHarpFromTheListRelabelsTheHoles)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    chooseKey(dlg, 10);
    EXPECT_EQ(harpKey, 10);
    const std::pair<int, const char *> fHarp[] = {
        {harplayout::Blow[0], "F"}, {harplayout::Draw[0], "G"},                                  // hole 1
        {harplayout::Blow[2], "C"}, {harplayout::Draw[2], "E"},                                  // hole 3
        {harplayout::Bend[0][2], "Eb"}, {harplayout::Bend[1][2], "D"}, {harplayout::Bend[2][2], "C#"}, // hole 3 bends
        {harplayout::Blow[9], "F"}, {harplayout::Draw[9], "D"}, {harplayout::Bend[0][9], "E"},
        {harplayout::Bend[1][9], "Eb"}, // hole 10
    };
    for (const auto &[id, name] : fHarp)
        EXPECT_EQ(text(*dlg, id), name) << id;
    EXPECT_EQ(tabLowKey, 5 * 12 + 5); // the tab table follows the key
    EXPECT_EQ(text(*dlg, harplayout::OctaveLabel), "Octave (+0va)");
}

TEST_F(HarpDialogs, AKeyChangeRefreshesInOrderAndReleasesThePressedButton)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    highlightHole(3, Blow, "+4", true);
    ASSERT_TRUE(state(*dlg, harplayout::Blow[3]) & ui::BST_PUSHED);
    ASSERT_EQ(text(*dlg, harplayout::Blow[3]), "+4");

    clickButton(dlg, harplayout::Next5th); // G harp: hole 4 blow is G, tab table from key 55
    EXPECT_EQ(events, (std::vector<std::string>{"note display", "caption 55", "view"}));
    EXPECT_EQ(state(*dlg, harplayout::Blow[3]) & ui::BST_PUSHED, 0);
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "G");
    EXPECT_EQ(pressedCount(*dlg), 0);

    events.clear();
    highlightHole(2, Bend2, "3''", true);
    chooseKey(dlg, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"note display", "caption 60", "view"}));
    EXPECT_EQ(pressedCount(*dlg), 0);
    EXPECT_EQ(text(*dlg, harplayout::Bend[1][2]), "A");
}

TEST_F(HarpDialogs, OctaveArrowsStepAndRebuildEvenAtTheLimits)
{
    struct Case {
        int start;
        QStyle::SubControl arrow;
        int octave;
        const char *label;
    } cases[] = {
        {5, QStyle::SC_ScrollBarSubLine, 6, "Octave (+1va)"}, // the upper arrow raises
        {5, QStyle::SC_ScrollBarAddLine, 4, "Octave (-1va)"},
        {0, QStyle::SC_ScrollBarAddLine, 0, "Octave (-5va)"},
        {10, QStyle::SC_ScrollBarSubLine, 10, "Octave (+5va)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        harpOctave = static_cast<int16_t>(c.start);
        Cwm_HarpLayoutDlg *dlg = openLayout();
        highlightHole(0, Draw, "1", true);
        clickBar(dlg, c.arrow);
        EXPECT_EQ(harpOctave, c.octave);
        EXPECT_EQ(dlg->control<ui::CSimScrollBar>(harplayout::OctaveBar).pos(), c.octave);
        EXPECT_EQ(text(*dlg, harplayout::OctaveLabel), c.label);
        EXPECT_EQ(events, (std::vector<std::string>{"caption " + std::to_string(c.octave * 12), "view"}));
        EXPECT_EQ(pressedCount(*dlg), 0); // the buttons were refreshed
        EXPECT_EQ(text(*dlg, harplayout::Draw[0]), "D");
        dlg->destroyWindow();
        processDeletions();
    }
}

TEST_F(HarpDialogs, OctaveThumbAndPageAreasChangeNothing)
{
    harpOctave = 5;
    Cwm_HarpLayoutDlg *dlg = openLayout();
    highlightHole(3, Blow, "+4", true);
    QScrollBar *bar = dlg->control<ui::CSimScrollBar>(harplayout::OctaveBar).bar();

    // Drag the thumb towards the bottom and let go.
    const QPoint thumb = barPoint(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(bar, thumb + QPoint(0, 6));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 6));
    // The page areas, reached as the keyboard's page keys and the bar's own actions do.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);

    EXPECT_EQ(harpOctave, 5);
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(text(*dlg, harplayout::OctaveLabel), "Octave (+0va)");
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_TRUE(state(*dlg, harplayout::Blow[3]) & ui::BST_PUSHED);
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "+4");
}

TEST_F(HarpDialogs, HighlightsPressAndReleaseTheHoleOfTheTechnique)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    highlightHole(3, Blow, "+4", true);
    highlightHole(9, Bend2, "+10''", true);
    highlightHole(7, Draw, "8", true);
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "+4");
    EXPECT_EQ(text(*dlg, harplayout::Bend[1][9]), "+10''");
    EXPECT_EQ(pressedCount(*dlg), 3);

    highlightHole(3, Blow, "+4", false);
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "C");
    EXPECT_EQ(state(*dlg, harplayout::Blow[3]) & ui::BST_PUSHED, 0);

    // An overblow has no button; holes outside the harp and missing bends are ignored.
    const auto before = labels(*dlg);
    highlightHole(5, Over, "6o", true);
    highlightHole(10, Blow, "+11", true);
    highlightHole(-1, Draw, "0", true);
    highlightHole(4, Bend1, "5'", true);
    EXPECT_EQ(labels(*dlg), before);
    EXPECT_EQ(pressedCount(*dlg), 2);

    releaseAllHighlights();
    EXPECT_EQ(pressedCount(*dlg), 0);
    EXPECT_EQ(text(*dlg, harplayout::Bend[1][9]), "Bb");
    EXPECT_EQ(text(*dlg, harplayout::Draw[7]), "D");
}

// A pressed hole shows in the view's colour of its technique, which reads from a music stand;
// released, the button has the dialog's colours again. Every hole button draws its number.
TEST_F(HarpDialogs, PressedHolesShowTheTechniquesColourAndEveryButtonItsNumber)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    auto button = [dlg](int id) { return dlg->holeButton(id).button(); };
    const QColor released = button(harplayout::Blow[3])->palette().color(QPalette::Button);
    highlightHole(3, Blow, "+4", true);
    highlightHole(2, Bend2, "3''", true);
    highlightHole(7, Draw, "8", true);
    EXPECT_EQ(button(harplayout::Blow[3])->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(button(harplayout::Draw[7])->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(button(harplayout::Bend[1][2])->palette().color(QPalette::Button), QColor(255, 255, 0));
    EXPECT_EQ(button(harplayout::Blow[3])->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_NE(released, QColor(0, 255, 0));
    // The pressed button's pixels are green indeed, not the style's grey.
    const QImage pressed = button(harplayout::Blow[3])->grab().toImage();
    const QColor middle = pressed.pixelColor(pressed.width() / 2, pressed.height() - 4);
    EXPECT_GT(middle.green(), 150);
    EXPECT_LT(middle.red(), 100);

    highlightHole(3, Blow, "+4", false);
    EXPECT_EQ(button(harplayout::Blow[3])->palette().color(QPalette::Button), released);
    releaseAllHighlights();
    EXPECT_EQ(button(harplayout::Bend[1][2])->palette().color(QPalette::Button), released);
    EXPECT_EQ(button(harplayout::Draw[7])->palette().color(QPalette::Button), released);
    // A key change releases in the same way.
    highlightHole(0, Draw, "1", true);
    clickButton(dlg, harplayout::Next5th);
    EXPECT_EQ(button(harplayout::Draw[0])->palette().color(QPalette::Button), released);

    // The hole numbers, and that the number is drawn: the corner where it stands changes
    // when the number is taken away.
    for (int hole = 0; hole < kHoleCount; ++hole) {
        EXPECT_EQ(blowButtons[hole].button()->property(kHoleNumberProperty).toInt(), hole + 1);
        EXPECT_EQ(drawButtons[hole].button()->property(kHoleNumberProperty).toInt(), hole + 1);
    }
    EXPECT_EQ(button(harplayout::Bend[1][9])->property(kHoleNumberProperty).toInt(), 10);
    EXPECT_EQ(button(harplayout::Bend[2][2])->property(kHoleNumberProperty).toInt(), 3);
    QAbstractButton *ten = button(harplayout::Blow[9]);
    const QImage with = ten->grab().toImage();
    ten->setProperty(kHoleNumberProperty, 0);
    const QImage without = ten->grab().toImage();
    ten->setProperty(kHoleNumberProperty, 10);
    EXPECT_NE(with.copy(0, 0, with.width() / 3, with.height() / 2),
              without.copy(0, 0, without.width() / 3, without.height() / 2));
    EXPECT_EQ(dlg->holeButton(harplayout::Blow[9]).text(), "G") << "the text stays the pitch name (G harp)";
}

// The dialog goes beside the main window where the screen has room: right, else left, else
// below; with no room anywhere it keeps its place.
TEST(HarpLayoutPlace, BesideTheMainWindowWhereTheScreenHasRoom)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize dialog(370, 180);
    struct Case {
        QRect main;
        std::optional<QPoint> at;
    };
    const Case cases[] = {
        {QRect(0, 0, 620, 500), QPoint(628, 0)},       // right
        {QRect(700, 40, 560, 500), QPoint(322, 40)},   // no room right: left
        {QRect(0, 0, 1280, 700), QPoint(0, 708)},      // as wide as the screen: below
        {QRect(0, 0, 1280, 1024), std::nullopt},       // the whole screen
        {QRect(0, 900, 620, 100), QPoint(628, 844)},   // right, held inside the screen
        {QRect(100, 0, 1100, 900), std::nullopt},      // room nowhere
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.main.x());
        const auto at = placeBeside(c.main, dialog, screen);
        EXPECT_EQ(at, c.at);
        if (at) {
            EXPECT_FALSE(QRect(*at, dialog).intersects(c.main));
        }
    }
    // The screen need not start at 0, 0.
    EXPECT_EQ(placeBeside(QRect(1300, 10, 600, 400), dialog, QRect(1280, 0, 1280, 1024)),
              QPoint(1908, 10));
}

// Opened from a window at its own size, the dialog does not cover it.
TEST_F(HarpDialogs, LayoutOpensBesideItsOwnersWindow)
{
    QWidget main;
    main.resize(400, 300);
    main.move(0, 0);
    main.show();
    Cwm_HarpLayoutDlg *dlg = showHarpLayout(&main);
    ASSERT_NE(dlg, nullptr);
    const QRect room = main.screen()->availableGeometry();
    if (main.frameGeometry().right() + 8 + dlg->width() <= room.right()) {
        EXPECT_FALSE(dlg->frameGeometry().intersects(main.frameGeometry()));
    }
    dlg->close();
}

// Typing in the key list takes the names harps are sold under too; the list shows the
// table's names.
TEST_F(HarpDialogs, TypingAKeyNameOrItsEnharmonicChoosesTheHarp)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    QComboBox *combo = dlg->control<ui::CSimComboBox>(harplayout::KeyList).combo();
    ASSERT_NE(combo, nullptr);
    struct Case {
        const char *typed;
        int key;
    };
    const Case cases[] = {{"Db", 6}, {"a#", 3}, {"Gb", 11}, {"E", 9}, {"xq", 9}, {"g#", 1}, {"C", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::keyClicks(combo, c.typed);
        EXPECT_EQ(harpKey, c.key);
        EXPECT_EQ(combo->currentIndex(), c.key);
        EXPECT_EQ(combo->currentText().toStdString(), harpKeyTable[c.key].name);
    }
    EXPECT_EQ(text(*dlg, harplayout::Blow[0]), "C") << "the holes follow the key typed";
}

TEST_F(HarpDialogs, AClosedLayoutIsLeftAlone)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    highlightHole(3, Blow, "+4", true);
    clickButton(dlg, ui::IDOK);
    EXPECT_EQ(harpLayoutOpen, 0);
    EXPECT_EQ(harpLayoutDialog(), nullptr);
    EXPECT_FALSE(dlg->isVisible());

    // Until the event loop deletes it the window's buttons still exist: nothing touches them.
    highlightHole(0, Blow, "+1", true);
    releaseAllHighlights();
    refreshHoleButtons();
    EXPECT_EQ(text(*dlg, harplayout::Blow[0]), "C");
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "+4");
    processDeletions();
    highlightHole(0, Blow, "+1", true);
    releaseAllHighlights();

    // Shown again it is a new window; the key chosen before stays.
    harpKey = 10;
    Cwm_HarpLayoutDlg *again = openLayout();
    EXPECT_EQ(harpLayoutOpen, 1);
    EXPECT_EQ(text(*again, harplayout::Blow[0]), "F");

    // The cancel key closes it as well.
    QTest::keyClick(again, Qt::Key_Escape);
    EXPECT_EQ(harpLayoutOpen, 0);
    EXPECT_EQ(harpLayoutDialog(), nullptr);
}

TEST_F(HarpDialogs, LayoutGoesWithItsOwner)
{
    auto *owner = new QWidget;
    ASSERT_NE(showHarpLayout(owner), nullptr);
    ASSERT_EQ(harpLayoutOpen, 1);
    delete owner;
    EXPECT_EQ(harpLayoutOpen, 0);
    EXPECT_EQ(harpLayoutDialog(), nullptr);
    highlightHole(0, Blow, "+1", true);
    releaseAllHighlights();
}

TEST_F(HarpDialogs, MissingTemplatesAreReportedAndNothingOpens)
{
    ui::setResources({{}, res::strings(), {}});
    harpKey = 7;
    EXPECT_EQ(showHarpLayout(nullptr), nullptr);
    EXPECT_EQ(showStatistics(nullptr), nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Cannot create dialog box  HARPLAYOUT");
    EXPECT_EQ(boxes[0].icon, ui::MessageIcon::Stop);
    EXPECT_EQ(boxes[1].text, "Cannot create dialog box  STATISTICS");
    EXPECT_EQ(harpLayoutOpen, 0);
    EXPECT_EQ(harpKey, 7);
    res::install();
}

// ---------------------------------------------------------------- statistics

std::vector<std::string> fields(const Cwm_StatisticsDlg &dlg)
{
    std::vector<std::string> out;
    for (int id = 10074; id <= 10080; ++id)
        out.push_back(dlg.control(id).text().toStdString());
    return out;
}

using Counts = std::vector<std::string>;

TEST_F(HarpDialogs, StatisticsWithoutASongShowSevenZeros)
{
    Cwm_StatisticsDlg *dlg = showStatistics(nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Statistics");
    EXPECT_EQ(fields(*dlg), Counts(7, "0"));
    EXPECT_TRUE(dlg->control<ui::CSimEdit>(10074).edit()->isReadOnly());
}

TEST_F(HarpDialogs, StatisticsShowTheCountsInTheirFieldsAndFollowAnOctaveChange)
{
    loadTrack({60, 62, 63, 67, 61, 85, 48});
    Cwm_StatisticsDlg *stats = showStatistics(nullptr);
    ASSERT_NE(stats, nullptr);
    // blow, draw, draw bends, blow bends, overblows, overdraws, unavailable
    EXPECT_EQ(fields(*stats), (Counts{"1", "2", "1", "0", "1", "1", "1"}));

    // One octave up: the lowest octave drops off the harp and 85 becomes hole 4's bend.
    Cwm_HarpLayoutDlg *layout = openLayout();
    clickBar(layout, QStyle::SC_ScrollBarSubLine);
    ASSERT_EQ(harpOctave, 6);
    EXPECT_EQ(fields(*stats), (Counts{"0", "0", "1", "0", "0", "0", "6"}));

    // The same without a caption refresh installed: the dialog still has the counts redone.
    setHarpLayoutCallbacks({});
    clickBar(layout, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(fields(*stats), (Counts{"1", "2", "1", "0", "1", "1", "1"}));

    // A key change counts again as well: on a G harp (keys 55-91) 60, 63 and 61 are draw
    // bends of holes 2 and 3 and 85 is hole 9's blow bend.
    clickButton(layout, harplayout::Next5th);
    EXPECT_EQ(fields(*stats), (Counts{"1", "1", "3", "1", "0", "0", "1"}));
}

TEST_F(HarpDialogs, StatisticsShowTheKeptCountsAndAClosedDialogIsLeftAlone)
{
    holeUsage = HoleUsage{3, 1, 4, 1, 5, 9, 2};
    Cwm_StatisticsDlg *dlg = showStatistics(nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(fields(*dlg), (Counts{"3", "1", "4", "1", "5", "9", "2"})); // shown, not recounted
    EXPECT_EQ(showStatistics(nullptr), dlg);

    QTest::mouseClick(dlg->control<ui::CSimButton>(ui::IDOK).button(), Qt::LeftButton);
    EXPECT_EQ(statisticsDialog(), nullptr);
    recountStatistics(); // no song: all zeros, but the closed window keeps its numbers
    EXPECT_EQ(fields(*dlg)[0], "3");
    processDeletions();
    loadTrack({60, 60});

    Cwm_StatisticsDlg *again = showStatistics(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fields(*again), (Counts{"2", "0", "0", "0", "0", "0", "0"}));
}

} // namespace
} // namespace qorvina::harp
