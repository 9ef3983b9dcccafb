// The drawing helpers that the tablature view's files share (its painting, its words line and
// its repaint areas): private to the view, TabView.h is its face.
#pragma once

#include "TabLayout.h"

#include <QPainter>
#include <QRect>
#include <QString>

namespace qorvina::harp::tabview {

inline QRect toQRect(const NoteRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Text whose cell's top-left corner is at (x, y).
inline void drawTextAt(QPainter &p, int x, int y, const QString &text)
{
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

} // namespace qorvina::harp::tabview
