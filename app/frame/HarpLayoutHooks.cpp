/*
 * Keeps the installed hooks in one object and calls a hook only when it holds a function.
 */
#include "HarpLayoutHooks.h"

#include <utility>

namespace qorvina::shell {
namespace {

HarpLayoutHooks &harpLayoutHooks()
{
    // Built at the first call, so hooks can be installed even during another unit's static
    // initialisation.
    static HarpLayoutHooks hooks;
    return hooks;
}

} // namespace

void setHarpLayoutHooks(HarpLayoutHooks hooks) { harpLayoutHooks() = std::move(hooks); }

void highlightHarpHole(int hole, int technique, const char *tabText, bool on)
{
    if (harpLayoutHooks().highlightHole)
        harpLayoutHooks().highlightHole(hole, technique, tabText, on);
}

void releaseAllHarpHoles()
{
    if (harpLayoutHooks().releaseAllHoles)
        harpLayoutHooks().releaseAllHoles();
}

} // namespace qorvina::shell
