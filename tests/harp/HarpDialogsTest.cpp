// The Harp Layout dialog driven through its controls by number, offscreen, with the program's
// own templates: the harp it opens on, its key, tuning and octave choosers, its place beside
// the main window, and a dialog closed or gone with its owner.
#include "HarpDialogsFixture.h"

namespace qorvina::harp {
namespace {
using namespace harpdialogstest;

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

} // namespace
} // namespace qorvina::harp
