// A song window without a display: the command-line tablature, the fuzzer, the benchmarks
// and the tests load songs into it. It keeps the title, the track list and the selection
// the load shows, so that they can be printed or checked, and keeps the display note list
// as the main window does.
#pragma once

#include "SongLoader.h"

#include <string>
#include <vector>

namespace qorvina::shell {

/// The chosen harp (key, octave and tuning of the harp model) as a text tab is read for.
import::TabHarp chosenTabHarp();

class TextSongWindow : public midifile::SongWindow {
public:
    ui::WindowId windowId() const override { return 0; }
    void setTitle(const std::string &t) override { title = t; }
    void setTrackList(const std::vector<std::string> &items) override
    {
        trackList = items;
        selected = -1;
    }
    void selectTrack(int index) override { selected = index; }
    void setScrollRange(int32_t) override {}
    void setSongPosition(int32_t) override {}
    void setBusyCursor(bool) override {}
    void updateTempoDisplay() override {}
    void clearPositionDisplays() override {}
    void repaintNoteStrip() override {}
    void forgetSongNotes() override;
    void showTrackNotes(int16_t slot) override;
    KeyRange harpKeyRange() const override;
    import::TabHarp tabHarp() const override;

    // As the window shows them before any song is loaded.
    std::string title = midifile::kApplicationTitle;
    std::vector<std::string> trackList{"Midi File not loaded"};
    int selected = 0;
};

} // namespace qorvina::shell
