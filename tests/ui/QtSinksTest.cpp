#include "QtSinks.h"
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

using namespace qorvina::ui;

namespace {

// Puts the Qt sinks in place for one test and the previous ones back after it.
struct QtSinksInstalled {
    explicit QtSinksInstalled(OwnerResolver r = {})
    {
        oldM = setMessageSink({});
        oldB = setBeepSink({});
        oldC = setCursorSink({});
        installQtSinks(std::move(r));
    }
    ~QtSinksInstalled()
    {
        setMessageSink(oldM);
        setBeepSink(oldB);
        setCursorSink(oldC);
    }
    MessageSink oldM;
    BeepSink oldB;
    CursorSink oldC;
};

struct SeenBox {
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
};

// Reads the box that the sink shows, then presses its OK button.
void readAndCloseBox(SeenBox &seen)
{
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        seen = {box->text(), box->windowTitle(), box->icon(), box->parentWidget()};
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

TEST(QtSinks, MessageBoxesShowTextCaptionIconAndOwner)
{
    QWidget owner;
    owner.show();
    QtSinksInstalled sinks([&owner](WindowId id) { return id == 77 ? &owner : nullptr; });
    struct Case {
        MessageIcon icon;
        WindowId ownerId;
        QMessageBox::Icon want;
        QWidget *parent;
    } cases[] = {
        {MessageIcon::None, 0, QMessageBox::NoIcon, nullptr},
        {MessageIcon::Stop, 77, QMessageBox::Critical, &owner},
        {MessageIcon::Information, 5, QMessageBox::Information, nullptr}, // no such window
        {MessageIcon::Exclamation, 0, QMessageBox::Warning, nullptr},
    };
    for (const Case &c : cases) {
        SeenBox seen;
        readAndCloseBox(seen);
        messageBox("Cannot Play", "Error", c.icon, c.ownerId);
        EXPECT_EQ(seen.text, "Cannot Play");
        EXPECT_EQ(seen.caption, "Error");
        EXPECT_EQ(seen.icon, c.want);
        EXPECT_EQ(seen.parent, c.parent);
    }
}

TEST(QtSinks, TheWaitCursorNestsAndNeverPopsACursorItDidNotPush)
{
    QtSinksInstalled sinks;
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    setBusyCursor(true);
    setBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setBusyCursor(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    setBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Someone else's override cursor survives an unbalanced end.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    setBusyCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
}

// A box sized to a short text alone cut its caption in the title bar ("Lo...ile"); it is
// now at least as wide as its caption needs, and a long text still widens it further.
TEST(QtSinks, MessageBoxesAreWideEnoughForTheirCaptions)
{
    const MessageBoxRequest cases[] = {
        {"Invalid Format for this version", "LoadMidiFile"},
        {"Cannot load file", "Qorvina 0.6beta"},
        {"x", "Music Transpose and a longer caption"},
        {"Not enough memory to display the notes!", ""},
    };
    for (const MessageBoxRequest &r : cases) {
        SCOPED_TRACE(r.caption);
        const auto box = makeMessageBox(r, nullptr);
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(box->windowTitle().toStdString(), r.caption);
        EXPECT_EQ(box->text().toStdString(), r.text);
        EXPECT_GE(box->width(), captionWidth(QString::fromStdString(r.caption)));
        box->close();
    }
    EXPECT_EQ(captionWidth(QString()), 0);
    EXPECT_GT(captionWidth("LoadMidiFile"), QFontMetrics(QApplication::font()).horizontalAdvance("LoadMidiFile"));
}
