// The shown song's model on its own: every operation tells each listener once, in the
// model's order; an operation run by a listener is part of the change being told; values
// out of range change nothing and tell nobody.
#include "SongModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorvina::song {
namespace {

class SongModelTest : public ::testing::Test
{
protected:
    void SetUp() override { recordEveryListener(); }
    void TearDown() override { shownSong().clearListeners(); }

    /// Every place gets a listener that writes "Listener:Change" into heard, then runs
    /// extra[place] when set.
    void recordEveryListener()
    {
        for (int i = 0; i < kListenerCount; ++i) {
            const auto place = static_cast<Listener>(i);
            shownSong().setListener(place, [this, place](Change c) {
                heard.push_back(std::string(listenerName(place)) + ":" + changeName(c));
                if (extra[static_cast<std::size_t>(place)])
                    extra[static_cast<std::size_t>(place)](c);
            });
        }
    }
    static std::vector<std::string> everyListenerHeard(Change c)
    {
        std::vector<std::string> all;
        for (int i = 0; i < kListenerCount; ++i)
            all.push_back(std::string(listenerName(static_cast<Listener>(i))) + ":" + changeName(c));
        return all;
    }

    std::vector<std::string> heard;
    std::array<SongModel::Hear, kListenerCount> extra;
};

TEST_F(SongModelTest, EveryOperationTellsEachListenerOnceInTheModelsOrder)
{
    struct Case {
        const char *name;
        Change told;
        void (*run)();
    };
    const Case cases[] = {
        {"load", Change::Load, [] { shownSong().songLoaded(); }},
        {"close", Change::Close, [] { shownSong().songClosed(); }},
        {"new", Change::New, [] { shownSong().songClosed(Change::New); }},
        {"show track", Change::ShowTrack, [] { shownSong().showTrack(3); }},
        {"transpose", Change::Transpose, [] { shownSong().transpose(2); }},
        {"choose harp", Change::ChooseHarp, [] { shownSong().chooseHarp(7, 4); }},
        {"change tuning", Change::ChangeTuning, [] { shownSong().changeTuning(0); }},
        {"the harp dialog's key", Change::ChooseHarp, [] { shownSong().harpChosen(Change::ChooseHarp); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        heard.clear();
        k.run();
        EXPECT_EQ(heard, everyListenerHeard(k.told));
        EXPECT_FALSE(shownSong().telling());
    }
    EXPECT_EQ(shownSong().selectedTrack(), 3);
    EXPECT_EQ(shownSong().harpKey(), 7);
    EXPECT_EQ(shownSong().harpOctave(), 4);
}

TEST_F(SongModelTest, AnOperationRunByAListenerIsPartOfTheChangeBeingTold)
{
    // The per-song memory shows another track and another harp while a load is told: one
    // telling, the listeners after it see both, those before it saw the load alone.
    std::vector<std::string> seen;
    auto look = [&](const char *who) {
        return [&seen, who](Change) {
            seen.push_back(std::string(who) + (shownSong().includes(Change::ShowTrack) ? " track" : "") +
                           (shownSong().includes(Change::ChooseHarp) ? " harp" : "") +
                           (shownSong().notesStale() ? " stale" : ""));
        };
    };
    extra[static_cast<std::size_t>(Listener::Practice)] = look("practice");
    extra[static_cast<std::size_t>(Listener::SongMemory)] = [](Change) {
        shownSong().showTrack(2);
        shownSong().chooseHarp(3, 4);
    };
    extra[static_cast<std::size_t>(Listener::Listening)] = look("listening");
    shownSong().songLoaded();
    EXPECT_EQ(heard, everyListenerHeard(Change::Load));
    EXPECT_EQ(seen, (std::vector<std::string>{"practice", "listening track harp stale"}));
    EXPECT_EQ(shownSong().selectedTrack(), 2);
    EXPECT_EQ(shownSong().harpKey(), 3);

    // Told alone afterwards, a change includes only itself.
    seen.clear();
    extra = {};
    extra[static_cast<std::size_t>(Listener::Listening)] = look("listening");
    shownSong().chooseHarp(0, 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"listening harp"}));
}

TEST_F(SongModelTest, ValuesOutOfRangeChangeNothingAndTellNobody)
{
    shownSong().showTrack(1);
    shownSong().chooseHarp(5, 4);
    heard.clear();
    EXPECT_FALSE(shownSong().showTrack(-1));
    EXPECT_FALSE(shownSong().showTrack(16));
    EXPECT_FALSE(shownSong().chooseHarp(25, 4));
    EXPECT_FALSE(shownSong().chooseHarp(0, 11));
    EXPECT_FALSE(shownSong().changeTuning(-1));
    EXPECT_FALSE(shownSong().changeTuning(100000));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(shownSong().selectedTrack(), 1);
    EXPECT_EQ(shownSong().harpKey(), 5);
}

TEST_F(SongModelTest, AListenerRemovedWhileTheModelTellsIsStillToldThisOnce)
{
    extra[static_cast<std::size_t>(Listener::Practice)] = [](Change) {
        shownSong().setListener(Listener::Displays, {});
    };
    shownSong().songLoaded();
    EXPECT_EQ(heard, everyListenerHeard(Change::Load));
    heard.clear();
    extra = {};
    shownSong().songLoaded();
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(kListenerCount - 1));
}

} // namespace
} // namespace qorvina::song
