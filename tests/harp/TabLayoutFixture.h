// The tablature layout tests' fixture: the tab table of a C harp, a fresh view state with
// 17-pixel note boxes and the band of a words line, and a view of a given size paged to
// tick 0. Shared by the geometry, the note layout and the zoom tests.
#pragma once

#include "HarpModel.h"
#include "NoteStrip.h"
#include "TabLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qorvina::harp::tablayouttest {

class TabLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
        state = TabViewState{};
        state.noteBoxHeight = 17;
        state.geometry.wordsLine = true; // the band under the ruler as with words (see WordsLineBand...)
    }
    void TearDown() override
    {
        harpOctave = 5;
        buildTabTable();
    }

    // A view of width x height whose window starts at tick 0 (as after paging at position 0).
    void view(int width, int height, int division)
    {
        song.division = static_cast<int16_t>(division);
        setViewGeometry(state, 0, 0, width, height, division);
        state.viewStart = state.viewEnd = -1; // as a song load leaves it
        pageTimeWindow(state, song);
    }

    static DisplayNote note(int key, int start, int end, int eventIndex = 0)
    {
        return DisplayNote{static_cast<uint16_t>(eventIndex), static_cast<uint8_t>(key), start,
                           end};
    }

    TabViewState state;
    SongView song;
};

} // namespace qorvina::harp::tablayouttest
