/*
 * Holds the pointer to the current Frame and passes menu check marks on while it is set.
 */
#include "Frame.h"

namespace qorvina::shell {
namespace {

Frame *theFrame = nullptr;

} // namespace

Frame *frame() { return theFrame; }
void setFrame(Frame *frame) { theFrame = frame; }

void setCommandChecked(int id, bool checked)
{
    if (theFrame)
        theFrame->setCommandChecked(id, checked);
}

} // namespace qorvina::shell
