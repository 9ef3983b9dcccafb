#include "QtSinks.h"

#include <QApplication>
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

void installQtSinks(OwnerResolver ownerOf)
{
    setMessageSink([ownerOf](const MessageBoxRequest &r) {
        QWidget *owner = nullptr;
        if (r.owner != 0)
            owner = ownerOf ? ownerOf(r.owner) : QApplication::activeWindow();
        if (owner)
            owner = owner->window();
        QMessageBox box(qtIcon(r.icon), QString::fromStdString(r.caption), QString::fromStdString(r.text),
                        QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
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
