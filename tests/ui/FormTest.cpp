/*
 * Builds dialogs from the constant kit templates and checks where each control lands, which typed
 * handle accepts it, how the controls behave and what a failed build reports. Several tests hand a
 * template object straight to CSimModalDlg and call create(), so they need no resource table.
 * Tests that find a template by name or read a kit string first construct KitStrings, which fills
 * the shared resources and empties them on leaving scope. Tests concerned with message boxes also
 * hold a RecordingSinks and read the requests from its boxes list.
 */
#include "Dialog.h"
#include "KitTemplates.h"
#include "Resources.h"
#include "UiTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace qorvina::ui;
using qorvina::test::RecordingSinks;

namespace {

// Tests declare this ahead of their sinks and dialogs, so it is destroyed last and the tables stay
// installed for as long as those objects live.
struct KitStrings {
    KitStrings()
    {
        // Static storage keeps both arrays valid after the constructor returns, so nothing depends
        // on setResources copying them. Each text ends in a space and the messages expected below
        // have two before the name, so joining adds another.
        static const StringEntry strings[] = {{4001, "Cannot create dialog box "}, {4005, "Cannot create window "}};
        static const DialogTemplate dialogs[] = {qorvina::test::everyKind, qorvina::test::duplicate};
        setResources({dialogs, strings, [](std::string_view) { return QIcon(); }});
    }
    // Without this reset a later test in the same process could still find these templates by
    // name.
    ~KitStrings() { setResources({}); }
};

} // namespace

TEST(Form, EveryControlIsFoundByNumberAtItsConvertedPlace)
{
    CSimModalDlg dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    const DialogUnits u = dlg.dialogUnits();
    EXPECT_EQ(u.baseX, DialogUnits::forFont(templateFont("Helv", 8)).baseX);
    EXPECT_EQ(dlg.size(), u.toPixels(QSize(156, 94)));
    EXPECT_EQ(dlg.windowTitle(), "Every Kind");

    for (const ControlTemplate &c : qorvina::test::everyKind.controls) {
        QWidget *w = dlg.controlWidget(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(dlg.control(c.id).id(), c.id);
        // With a base of 6 by 13, label 101 at (4, 4) sized 40 by 8 goes to x 4*6/4 = 6 and y
        // 4*13/8 = 6.5, rounded to 7, and measures 60 by 13 pixels.
        const QRect want = u.toPixels(QRect(c.x, c.y, c.cx, c.cy));
        EXPECT_EQ(w->pos(), want.topLeft()) << c.id;
        EXPECT_EQ(w->width(), want.width()) << c.id;
        // The 50 units of height given for 108 include the opened list, so the closed widget has
        // an upper bound instead of an exact height.
        if (c.kind == ControlKind::ComboBox)
            EXPECT_LE(w->height(), want.height()) << "a closed drop-down list is no taller than its list";
        else
            EXPECT_EQ(w->height(), want.height()) << c.id;
        // 111 is the one control here with CsDisabled, so the loop sees both outcomes.
        EXPECT_EQ(w->isEnabled(), !(c.style & CsDisabled)) << c.id;
    }
    EXPECT_EQ(dlg.controlIds().size(), std::size(qorvina::test::everyKindControls));
    EXPECT_EQ(dlg.controlWidget(999), nullptr);

    // What the pointer can be over: a control, a part of one, or the bare surface.
    EXPECT_EQ(controlIdOf(dlg.controlWidget(101)), 101);
    // A list view shows its items in its viewport, a child widget, so the pointer hits that child
    // and the lookup has to resolve it to the control's number.
    EXPECT_EQ(controlIdOf(dlg.control<CSimListBox>(107).list()->viewport()), 107);
    EXPECT_EQ(controlIdOf(&dlg), 0);
    EXPECT_EQ(controlIdOf(nullptr), 0);
}

// A mismatch is no error of the call: it gives a handle that converts to false. Label, frame and
// group box all answer to CSimStatic, and push, check and radio buttons to CSimButton.
TEST(Form, TypedAccessorsMatchTheControlsKind)
{
    CSimModalDlg dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    EXPECT_TRUE(dlg.control<CSimStatic>(101));
    EXPECT_TRUE(dlg.control<CSimStatic>(102));
    EXPECT_TRUE(dlg.control<CSimStatic>(103));
    EXPECT_TRUE(dlg.control<CSimButton>(1));
    EXPECT_TRUE(dlg.control<CSimButton>(104));
    EXPECT_TRUE(dlg.control<CSimButton>(105));
    EXPECT_TRUE(dlg.control<CSimListBox>(107));
    EXPECT_TRUE(dlg.control<CSimComboBox>(108));
    EXPECT_TRUE(dlg.control<CSimEdit>(109));
    EXPECT_TRUE(dlg.control<CSimScrollBar>(110));
    EXPECT_TRUE(dlg.control<CSimScrollBar>(111));
    EXPECT_TRUE(dlg.control<CSimImageButton>(112));
    EXPECT_TRUE(dlg.control<CSimButton>(112)) << "an image button is a button too";

    // Of another kind, or no control at all: invalid, and harmless to use.
    for (int id : {101, 110, 999}) {
        // 101 is a static, 110 a scroll bar and 999 has no widget. Through such a handle a caller
        // sees an empty list without a selection.
        const CSimComboBox wrong = dlg.control<CSimComboBox>(id);
        EXPECT_FALSE(wrong);
        EXPECT_EQ(wrong.addString("x"), -1);
        EXPECT_EQ(wrong.curSel(), -1);
        EXPECT_EQ(wrong.count(), 0);
    }
    EXPECT_FALSE(dlg.control<CSimStatic>(107)) << "a list box is no static, though both are frames";
    EXPECT_FALSE(dlg.control<CSimListBox>(108));
    // The relation runs one way: image button 112 passes as a CSimButton, but push button 1 is no
    // CSimImageButton.
    EXPECT_FALSE(dlg.control<CSimImageButton>(1));
    EXPECT_FALSE(dlg.control<CSimEdit>(101));

    EXPECT_EQ(dlg.control(101).text(), "Label");
    EXPECT_EQ(dlg.control(103).text(), "Group");
    EXPECT_EQ(dlg.control(109).text(), "text");
    EXPECT_TRUE(dlg.control<CSimEdit>(109).edit()->isReadOnly());
    dlg.control(101).setText("New");
    EXPECT_EQ(dlg.control(101).text(), "New");
}

TEST(Form, ControlsKeepTheirWindowsSemantics)
{
    CSimModalDlg dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());

    const CSimComboBox combo = dlg.control<CSimComboBox>(108);
    EXPECT_EQ(combo.addString("a"), 0);
    EXPECT_EQ(combo.addString("b"), 1);
    EXPECT_EQ(combo.curSel(), -1) << "a filled list has no selection until one is set";
    EXPECT_EQ(combo.setCurSel(1), 1);
    EXPECT_EQ(combo.text(1), "b");
    // With two entries only 0 and 1 are valid. 5 is not clamped to the last entry, unlike a scroll
    // bar position.
    EXPECT_EQ(combo.setCurSel(5), -1) << "an index outside the list clears the selection";

    const CSimListBox list = dlg.control<CSimListBox>(107);
    list.addString("x");
    list.addString("y");
    EXPECT_EQ(list.curSel(), -1);
    list.setCurSel(1);
    EXPECT_EQ(list.curSel(), 1);
    list.resetContent();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.curSel(), -1);

    const CSimScrollBar bar = dlg.control<CSimScrollBar>(110);
    bar.setRange(10, 500);
    // setPos returns the position it replaces, here 10, the low end of the range just set, and not
    // the new 120.
    EXPECT_EQ(bar.setPos(120), 10);
    EXPECT_EQ(bar.pos(), 120);
    bar.setPos(1);
    EXPECT_EQ(bar.pos(), 10) << "the position stays inside the range";

    // Radio buttons of one group exclude each other, and the program may uncheck the
    // checked one (a beat light that goes off).
    const CSimButton one = dlg.control<CSimButton>(105), two = dlg.control<CSimButton>(106);
    // 105 carries CsGroup and 106 follows without it, which puts both in one group.
    one.setCheck(1);
    two.setCheck(1);
    EXPECT_EQ(one.check(), 0);
    EXPECT_EQ(two.check(), 1);
    // Qt keeps the checked button of an exclusive group checked on a plain setChecked(false), so
    // setCheck(0) has to get round that for the group to end with none checked.
    two.setCheck(0);
    EXPECT_EQ(two.check(), 0);

    // The pushed look is separate from the check and from clicks.
    const CSimButton ok = dlg.control<CSimButton>(1);
    EXPECT_EQ(ok.state() & BST_PUSHED, 0);
    ok.setState(true);
    EXPECT_EQ(ok.state() & BST_PUSHED, BST_PUSHED);
    ok.setState(false);
    // Compared without the mask, so setState may not leave any other bit set either.
    EXPECT_EQ(ok.state(), 0);
}

TEST(Form, ALabelsMnemonicLeadsToTheControlAfterIt)
{
    static constexpr ControlTemplate controls[] = {
        {201, ControlKind::Static, "&Up to (%)", 4, 4, 40, 8},
        {202, ControlKind::Edit, "", 50, 2, 30, 12},
        {203, ControlKind::Static, "Plain", 4, 20, 40, 8},
        {204, ControlKind::Edit, "", 50, 18, 30, 12},
    };
    // Array order decides the pairing: 201 is followed by edit 202, and 203 by edit 204, which
    // gets no buddy link because "Plain" has no '&'.
    static constexpr DialogTemplate labelled{"LABELLED", "Labelled", "Helv", 8, 0, 0, 90, 40, DsCaption, controls};
    CSimModalDlg dlg(labelled);
    ASSERT_TRUE(dlg.create());
    auto *withMnemonic = qobject_cast<QLabel *>(dlg.controlWidget(201));
    auto *plain = qobject_cast<QLabel *>(dlg.controlWidget(203));
    ASSERT_NE(withMnemonic, nullptr);
    ASSERT_NE(plain, nullptr);
    // With its buddy the label draws "Up to (%)" with U underlined, not the '&'.
    EXPECT_EQ(withMnemonic->buddy(), dlg.controlWidget(202));
    EXPECT_EQ(plain->buddy(), nullptr);
}

TEST(Form, ATemplateThatCannotBeBuiltShowsTheKitsStopBox)
{
    KitStrings strings;
    struct Case {
        const char *name;
        const char *text;
    } cases[] = {
        {"NOSUCH", "Cannot create dialog box  NOSUCH"},
        {"DUPLICATE", "Cannot create dialog box  DUPLICATE"}, // two controls numbered 7
    };
    for (const Case &c : cases) {
        // Fresh sinks for each case start the box count at zero, so exactly one box must come from
        // this dialog.
        RecordingSinks sinks;
        CSimModalDlg dlg(c.name);
        EXPECT_EQ(dlg.doModal(), -1) << c.name;
        ASSERT_EQ(sinks.boxes.size(), 1u) << c.name;
        EXPECT_EQ(sinks.boxes[0].text, c.text);
        EXPECT_EQ(sinks.boxes[0].caption, "Qorvina");
        EXPECT_EQ(sinks.boxes[0].icon, MessageIcon::Stop);
        EXPECT_FALSE(dlg.isCreated());
    }
    // Found by name, the same template builds.
    RecordingSinks sinks;
    CSimModalDlg dlg("EVERYKIND");
    EXPECT_TRUE(dlg.create());
    EXPECT_TRUE(sinks.boxes.empty());
}

TEST(Form, KitErrorTextsComeFromTheStringTable)
{
    KitStrings strings;
    RecordingSinks sinks;
    // A window failure uses text 4005 with the Information icon, a dialog failure text 4001 with
    // the Stop icon.
    showCannotCreateWindow("Main");
    showCannotCreateDialog("TOPTOOLBAR");
    ASSERT_EQ(sinks.boxes.size(), 2u);
    EXPECT_EQ(sinks.boxes[0].text, "Cannot create window  Main");
    EXPECT_EQ(sinks.boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(sinks.boxes[0].caption, "Qorvina");
    EXPECT_EQ(sinks.boxes[1].text, "Cannot create dialog box  TOPTOOLBAR");
    EXPECT_EQ(sinks.boxes[1].icon, MessageIcon::Stop);
}

TEST(Form, TemplateProblemsNameDuplicatesEmptyAndStrayControls)
{
    EXPECT_TRUE(templateProblems(qorvina::test::everyKind).empty());
    // Two controls sharing number 7 count as one problem, not one for each.
    EXPECT_EQ(templateProblems(qorvina::test::duplicate).size(), 1u);

    static constexpr ControlTemplate stray[] = {
        {1, ControlKind::Static, "", 30, 1, 20, 8}, // reaches x 50 in a 40-wide dialog
        {2, ControlKind::Static, "", 1, 1, 0, 8},
    };
    static constexpr DialogTemplate t{"STRAY", "", "Helv", 8, 0, 0, 40, 40, DsNone, stray};
    const auto problems = templateProblems(t);
    // Problems come in control order. Control 2 has a height of 8, so one zero dimension is enough
    // for "no area", and it lies inside the dialog, so it is reported once.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("outside"), std::string::npos);
    EXPECT_NE(problems[1].find("no area"), std::string::npos);
}
