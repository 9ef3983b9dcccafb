#include "NoteStrip.h"

#include <utility>

namespace qorvina::harp {
namespace {

std::function<void()> &stripInvalidator()
{
    static std::function<void()> f;
    return f;
}

} // namespace

void invalidateNoteStrip()
{
    if (stripInvalidator())
        stripInvalidator()();
}

void setNoteStripInvalidator(std::function<void()> invalidate)
{
    stripInvalidator() = std::move(invalidate);
}

} // namespace qorvina::harp
