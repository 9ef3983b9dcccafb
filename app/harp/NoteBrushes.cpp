#include "NoteBrushes.h"

#include <new>

namespace qorvina::harp {

NoteBrushSet *noteBrushes = nullptr;

namespace {

QColor colourOf(NoteBrush kind)
{
    const Rgb &c = noteBrushColours[kind];
    return QColor(c.r, c.g, c.b);
}

} // namespace

bool createNoteBrushes()
{
    if (noteBrushes)
        return true;
    noteBrushes = new (std::nothrow) NoteBrushSet;
    if (!noteBrushes)
        return false;
    for (int i = 0; i < kNoteBrushCount; ++i)
        (*noteBrushes)[i] = QBrush(colourOf(static_cast<NoteBrush>(i)), Qt::SolidPattern);
    return true;
}

void deleteNoteBrushes()
{
    delete noteBrushes;
    noteBrushes = nullptr;
}

QBrush noteBrush(NoteBrush kind)
{
    if (kind < kNoteBrushCount && noteBrushes)
        return (*noteBrushes)[kind];
    return QBrush(colourOf(kind), Qt::SolidPattern);
}

} // namespace qorvina::harp
