#include "Toolbar.h"

#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>

namespace qorvina::ui {

namespace {

// The bar around a toolbar is as wide as the frame, the toolbar's surface only as wide as
// its template. A style's own toolbar panel (a gradient and a bottom line in most styles)
// would show as a differently shaded strip beyond the template's right edge, so the bar is
// painted flat in the toolbar's colour instead.
class FlatToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().brush(QPalette::Window));
    }
};

} // namespace

CSimToolbar::CSimToolbar(std::string_view resourceName, QWidget *parent)
    : QWidget(parent), CSimForm(resourceName)
{
}

CSimToolbar::CSimToolbar(const DialogTemplate &tpl, QWidget *parent) : QWidget(parent), CSimForm(tpl) {}

bool CSimToolbar::createBar(QMainWindow *frame, Qt::ToolBarArea area)
{
    if (isCreated())
        return true;
    if (!frame || !buildOnto(this)) {
        reportCannotCreate();
        return false;
    }
    const QString name = QString::fromStdString(resourceName());
    m_bar = new FlatToolBar(name, frame);
    m_bar->setObjectName(name);
    m_bar->setMovable(false);
    m_bar->setFloatable(false);
    m_bar->setAllowedAreas(area);
    m_bar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_bar->toggleViewAction()->setVisible(false);
    m_bar->setContentsMargins(0, 0, 0, 0);
    m_bar->layout()->setContentsMargins(0, 0, 0, 0);
    m_bar->addWidget(this);
    if (autoFillBackground()) {
        m_bar->setPalette(palette());
        m_bar->setAutoFillBackground(true);
    }
    frame->addToolBar(area, m_bar);
    initialise(this);
    return true;
}

void CSimToolbar::setBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    // Inside a QToolBar a widget inherits the bar's button role; the surface is a window.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    if (m_bar) {
        m_bar->setPalette(p);
        m_bar->setAutoFillBackground(true);
    }
}

} // namespace qorvina::ui
