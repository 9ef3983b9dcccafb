/*
 * Fills a menu bar from a table, turning entries into actions that carry their command number. An
 * entry without text becomes a separator.
 */
#include "Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qorvina::ui {

QHash<int, QAction *> buildMenuBar(QMenuBar *bar, std::span<const MenuPopup> menu)
{
    QHash<int, QAction *> actions;
    for (const MenuPopup &popup : menu) {
        QMenu *m = bar->addMenu(QString::fromUtf8(popup.text));
        for (const MenuItem &item : popup.items) {
            if (!item.text) {
                m->addSeparator();
                continue;
            }
            QAction *a = m->addAction(QString::fromUtf8(item.text));
            a->setData(item.command);
            a->setProperty(CommandProperty, item.command);
            // When two entries share a command, the hash keeps the later action, though both stay
            // in the menu.
            actions.insert(item.command, a);
        }
    }
    return actions;
}

} // namespace qorvina::ui
