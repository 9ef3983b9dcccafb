#include "Frame.h"

namespace qorvina::shell {
namespace {

Frame *theFrame = nullptr;

} // namespace

Frame *frame() { return theFrame; }
void setFrame(Frame *frame) { theFrame = frame; }

} // namespace qorvina::shell
