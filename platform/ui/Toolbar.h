// Toolbars built from templates: the template's controls on a fixed surface that is
// docked along an edge of the main window. Buttons that the toolbar does not handle
// itself send their number to the main window through command().
#pragma once

#include "Form.h"

#include <QWidget>

class QMainWindow;
class QToolBar;

namespace qorvina::ui {

class CSimToolbar : public QWidget, public CSimForm
{
    Q_OBJECT
public:
    explicit CSimToolbar(std::string_view resourceName, QWidget *parent = nullptr);
    explicit CSimToolbar(const DialogTemplate &tpl, QWidget *parent = nullptr);

    /// Builds the toolbar, docks it on frame at area (Qt::TopToolBarArea or
    /// Qt::BottomToolBarArea) as a fixed bar, and runs onInitDialog. False, after the
    /// kit's error box, when the template cannot be built; nothing is docked then.
    bool createBar(QMainWindow *frame, Qt::ToolBarArea area);
    /// The bar that holds the toolbar once it is docked.
    QToolBar *toolBar() const { return m_bar; }
    /// Paints the toolbar's surface in this colour.
    void setBackground(const QColor &colour);

signals:
    /// A command for the main window: a button the toolbar left to it.
    void command(int id);

protected:
    /// Default: every button's number goes to the main window.
    void onCommand(int id) override { emit command(id); }

private:
    QToolBar *m_bar = nullptr;
};

} // namespace qorvina::ui
