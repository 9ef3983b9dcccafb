// A song window without a display, for tests, the fuzzer and benchmarks that load songs:
// the loader only tells it what to show. Subclasses record what they need.
#pragma once

#include "SongLoader.h"

#include <string>
#include <vector>

namespace qorvina::testing {

class NullSongWindow : public midifile::SongWindow {
public:
    ui::WindowId windowId() const override { return 0; }
    void setTitle(const std::string &) override {}
    void setTrackList(const std::vector<std::string> &) override {}
    void selectTrack(int) override {}
    void setScrollRange(int32_t) override {}
    void setSongPosition(int32_t) override {}
    void setBusyCursor(bool) override {}
    void updateTempoDisplay() override {}
    void clearPositionDisplays() override {}
    void repaintNoteStrip() override {}
};

} // namespace qorvina::testing
