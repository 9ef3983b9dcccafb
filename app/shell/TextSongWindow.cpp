#include "TextSongWindow.h"

#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TabLayout.h"

namespace qorvina::shell {

void TextSongWindow::forgetSongNotes() { harp::forgetSongNotes(); }

void TextSongWindow::showTrackNotes(int16_t slot) { harp::buildDisplayNotes(slot); }

midifile::SongWindow::KeyRange TextSongWindow::harpKeyRange() const { return {harp::tabLowKey, harp::tabHighKey}; }

import::TabHarp chosenTabHarp()
{
    import::TabHarp tab;
    tab.lowKey = harp::tabLowKey;
    const harp::Tuning &tuning = harp::tuningAt(harp::harpTuning); // out of range reads as Richter
    for (std::size_t i = 0; i < tab.blow.size(); ++i) {
        tab.blow[i] = tuning.blow[i];
        tab.draw[i] = tuning.draw[i];
    }
    return tab;
}

import::TabHarp TextSongWindow::tabHarp() const { return chosenTabHarp(); }

} // namespace qorvina::shell
