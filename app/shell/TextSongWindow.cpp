#include "TextSongWindow.h"

#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TabLayout.h"

namespace qorvina::shell {

void TextSongWindow::forgetSongNotes() { harp::forgetSongNotes(); }

void TextSongWindow::showTrackNotes(int16_t slot) { harp::buildDisplayNotes(slot); }

midifile::SongWindow::KeyRange TextSongWindow::harpKeyRange() const { return {harp::tabLowKey, harp::tabHighKey}; }

} // namespace qorvina::shell
