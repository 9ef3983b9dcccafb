#include "Dialog.h"
#include "KitTemplates.h"
#include "UiTestSupport.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace qorvina::ui;

namespace {

// A dialog that records what reached its handlers.
class Probe : public CSimModalDlg
{
public:
    using CSimModalDlg::CSimModalDlg;
    std::vector<int> commands;
    bool sawControlsAtInit = false;

protected:
    bool onInitDialog() override
    {
        sawControlsAtInit = control<CSimListBox>(107).isValid();
        return true;
    }
    void onCommand(int id) override
    {
        commands.push_back(id);
        if (id == 104)
            endDialog(10052); // any number can end a dialog
        else
            CSimModalDlg::onCommand(id);
    }
};

// Runs f as soon as the modal loop has shown the dialog.
void whenShown(QDialog *dlg, std::function<void()> f)
{
    QTimer::singleShot(0, dlg, [dlg, f] {
        if (!QTest::qWaitForWindowExposed(dlg, 2000))
            ADD_FAILURE() << "the dialog was not shown";
        f();
    });
}

} // namespace

TEST(ModalDialog, RunsUntilEndedAndReturnsTheResult)
{
    struct Case {
        const char *how;
        std::function<void(Probe &)> act;
        int result;
        std::vector<int> commands;
    } cases[] = {
        {"OK button", [](Probe &d) { d.control<CSimButton>(1).click(); }, IDOK, {1}},
        {"Cancel button", [](Probe &d) { d.control<CSimButton>(2).click(); }, IDCANCEL, {2}},
        {"Escape", [](Probe &d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL, {2}},
        {"Enter presses the default button", [](Probe &d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK, {1}},
        {"close box", [](Probe &d) { d.close(); }, IDCANCEL, {2}},
        {"own number", [](Probe &d) { d.control<CSimButton>(104).click(); }, 10052, {104}},
    };
    for (Case &c : cases) {
        Probe dlg(qorvina::test::everyKind);
        whenShown(&dlg, [&] { c.act(dlg); });
        EXPECT_EQ(dlg.doModal(), c.result) << c.how;
        EXPECT_EQ(dlg.commands, c.commands) << c.how;
        EXPECT_TRUE(dlg.sawControlsAtInit);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST(ModalDialog, TheKitsHookSeesEveryDialogAfterItsInitialisation)
{
    std::vector<QWidget *> seen;
    auto old = setDialogInitHook([&](QWidget *w) {
        seen.push_back(w);
        return 0;
    });
    Probe dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    setDialogInitHook(old);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &dlg);
}

namespace {

class Modeless : public CSimModelessDlg
{
public:
    using CSimModelessDlg::CSimModelessDlg;
    int cancels = 0;

protected:
    void onCancel() override
    {
        ++cancels;
        CSimModelessDlg::onCancel();
    }
};

} // namespace

TEST(ModelessDialog, ShowsAtOnceAndIsDeletedAfterClosing)
{
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();

    struct Case {
        const char *how;
        std::function<void(Modeless &)> close;
    } cases[] = {
        {"OK", [](Modeless &d) { d.control<CSimButton>(1).click(); }},
        {"close box", [](Modeless &d) { d.close(); }},
        {"Escape", [](Modeless &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        QPointer<Modeless> dlg = new Modeless(qorvina::test::everyKind, &owner);
        ASSERT_TRUE(dlg->create());
        EXPECT_TRUE(dlg->isVisible()) << "the template says visible";
        EXPECT_FALSE(dlg->isModal());
        EXPECT_TRUE(dlg->isWindowValid());
        c.close(*dlg);
        ASSERT_FALSE(dlg.isNull()) << "deleted only from the event loop, not under its own handler";
        EXPECT_FALSE(dlg->isWindowValid()) << c.how;
        EXPECT_FALSE(dlg->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull()) << c.how;
    }
}

TEST(ModelessDialog, StandsAtItsTemplatePositionFromTheOwner)
{
    static constexpr ControlTemplate one[] = {{1, ControlKind::DefPushButton, "Close", 4, 4, 30, 12}};
    static constexpr DialogTemplate placed{"PLACED", "Placed", "Helv", 8, 70, 129, 60, 30,
                                           DsCaption | DsVisible, one};
    QWidget owner;
    owner.setGeometry(50, 40, 400, 300);
    owner.show();
    auto *dlg = new CSimModelessDlg(placed, &owner);
    ASSERT_TRUE(dlg->create());
    const DialogUnits u = dlg->dialogUnits();
    EXPECT_EQ(dlg->pos(), owner.geometry().topLeft() + u.toPixels(QPoint(70, 129)));
    dlg->destroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
