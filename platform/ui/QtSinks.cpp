#include "QtSinks.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPointer>

namespace qorvina::ui {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Stop: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int captionWidth(const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    QFont title = QApplication::font();
    title.setBold(true); // as most window managers draw their titles
    // The icon at the left and three buttons at the right of a title bar.
    constexpr int titleBarRoom = 160;
    return QFontMetrics(title).horizontalAdvance(caption) + titleBarRoom;
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest &r, QWidget *owner)
{
    auto box = std::make_unique<QMessageBox>(qtIcon(r.icon), QString::fromStdString(r.caption),
                                             QString::fromStdString(r.text), QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    // QMessageBox sizes itself to its text; a spacer across its grid holds it open wide
    // enough for the caption.
    if (const int width = captionWidth(box->windowTitle()); width > 0)
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void installQtSinks(OwnerResolver ownerOf)
{
    auto ownerWidget = [ownerOf](WindowId id) -> QWidget * {
        QWidget *owner = nullptr;
        if (id != 0)
            owner = ownerOf ? ownerOf(id) : QApplication::activeWindow();
        return owner ? owner->window() : nullptr;
    };
    setMessageSink([ownerWidget](const MessageBoxRequest &r) { makeMessageBox(r, ownerWidget(r.owner))->exec(); });
    setQuestionSink([ownerWidget](const MessageBoxRequest &r) {
        const auto box = makeMessageBox(r, ownerWidget(r.owner));
        box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Save);
        box->setEscapeButton(QMessageBox::Cancel);
        switch (box->exec()) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::Discard;
        default: return SaveAnswer::Cancel;
        }
    });
    setYesNoSink([ownerWidget](const MessageBoxRequest &r) {
        const auto box = makeMessageBox(r, ownerWidget(r.owner));
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
        return box->exec() == QMessageBox::Yes;
    });
    setBeepSink([] { QApplication::beep(); });
    // Busy calls nest; each end removes the cursor its start put up, never more.
    setCursorSink([depth = 0](bool busy) mutable {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++depth;
        } else if (depth > 0) {
            QApplication::restoreOverrideCursor();
            --depth;
        }
    });
}

} // namespace qorvina::ui
