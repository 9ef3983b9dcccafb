/*
 * Joins a song window that has no display to the harp model. Requests about the note list and the
 * key range go straight to it, and the chosen tuning is copied into a TabHarp for reading text
 * tabs.
 */
#include "TextSongWindow.h"

#include "HarpModel.h"
#include "TabLayout.h"

namespace qorvina::shell {

void TextSongWindow::forgetSongNotes() { harp::forgetSongNotes(); }

void TextSongWindow::showTrackNotes(int16_t slot) { harp::buildDisplayNotes(slot); }

midifile::SongWindow::KeyRange TextSongWindow::harpKeyRange() const { return {harp::tabLowKey, harp::tabHighKey}; }

namespace {

void copyReeds(const harp::Tuning &tuning, import::TabHarp &tab)
{
    // The blow row's size bounds all three copies, so the other rows need at least as many
    // entries.
    for (std::size_t i = 0; i < tab.blow.size(); ++i) {
        tab.blow[i] = tuning.blow[i];
        tab.draw[i] = tuning.draw[i];
        tab.valved[i] = tuning.valved[i];
    }
}

} // namespace

import::TabHarp chosenTabHarp()
{
    import::TabHarp tab;
    tab.lowKey = harp::tabLowKey;
    copyReeds(harp::tuningAt(harp::harpTuning), tab); // out of range reads as Richter
    // A sheet written for another tuning names it on its harp line.
    tab.tuningNamed = [](std::string_view name, import::TabHarp &reeds) {
        const int id = harp::tuningIndex(name);
        // An unknown name leaves the reeds as they were and returns false.
        if (id >= 0)
            copyReeds(harp::tuningAt(id), reeds);
        return id >= 0;
    };
    return tab;
}

import::TabHarp TextSongWindow::tabHarp() const { return chosenTabHarp(); }

} // namespace qorvina::shell
