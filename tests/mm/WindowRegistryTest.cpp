// Window handles are numbers: posts reach the receiver with their arguments, and posts to
// a window that is gone are dropped.
#include "WindowRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Post {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Post &) const = default;
};

void collect(void *context, HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    static_cast<std::vector<Post> *>(context)->push_back({w, m, wp, lp});
}

TEST(WindowRegistry, PostsReachTheirWindowUntilItIsUnregistered)
{
    std::vector<Post> a, b;
    const HWND wa = registerWindow(collect, &a);
    const HWND wb = registerWindow(collect, &b);
    ASSERT_NE(wa, 0u);
    ASSERT_NE(wb, 0u);
    EXPECT_NE(wa, wb);
    EXPECT_EQ(PostMessage(wa, 0x0801, 1, -5), 1);
    EXPECT_EQ(PostMessage(wb, 0x0801, 3, 96), 1);
    EXPECT_EQ(a, (std::vector<Post>{{wa, 0x0801, 1, -5}}));
    EXPECT_EQ(b, (std::vector<Post>{{wb, 0x0801, 3, 96}}));

    unregisterWindow(wa);
    EXPECT_FALSE(IsWindow(wa));
    EXPECT_TRUE(IsWindow(wb));
    EXPECT_EQ(PostMessage(wa, 0x0801, 0, 0), 0);
    EXPECT_EQ(PostMessage(0, 0x0801, 0, 0), 0);
    EXPECT_EQ(a.size(), 1u);
    unregisterWindow(wa); // harmless

    // A new window never gets the number of a destroyed one.
    std::vector<Post> c;
    const HWND wc = registerWindow(collect, &c);
    EXPECT_NE(wc, wa);
    EXPECT_EQ(PostMessage(wa, 0x0801, 0, 0), 0);
    EXPECT_TRUE(c.empty());
    unregisterWindow(wb);
    unregisterWindow(wc);
    EXPECT_EQ(registerWindow(nullptr, nullptr), 0u);
}

TEST(WindowRegistry, AReceiverMayPostOnward)
{
    static std::vector<Post> last;
    last.clear();
    static HWND sink;
    sink = registerWindow(collect, &last);
    const HWND relay = registerWindow([](void *, HWND, UINT m, WPARAM wp, LPARAM lp) {
        PostMessage(sink, m + 1, wp, lp);
    }, nullptr);
    EXPECT_EQ(PostMessage(relay, 10, 2, 3), 1);
    EXPECT_EQ(last, (std::vector<Post>{{sink, 11, 2, 3}}));
    unregisterWindow(relay);
    unregisterWindow(sink);
}

// The main window is destroyed on its own thread while the timer thread posts to it: once
// unregisterWindow returns, no call into the receiver may be running or start, or the
// receiver would touch a window that is gone.
TEST(WindowRegistry, UnregisteringWaitsForAPostInProgressAndStopsTheRest)
{
    struct Target {
        std::atomic<int> inside{0};
        std::atomic<int> calls{0};
    };
    for (int round = 0; round < 20; ++round) {
        Target target;
        const HWND w = registerWindow([](void *context, HWND, UINT, WPARAM, LPARAM) {
            auto *t = static_cast<Target *>(context);
            t->inside = 1;
            for (int spin = 0; spin < 20; ++spin)
                std::this_thread::yield(); // a receiver that takes a moment
            t->calls.fetch_add(1);
            t->inside = 0;
        }, &target);
        std::atomic<bool> stop{false};
        std::atomic<int> delivered{0};
        std::thread poster([&] {
            while (!stop)
                delivered += PostMessage(w, 0x0801, 0, 0);
        });
        while (target.calls == 0)
            std::this_thread::yield();
        unregisterWindow(w);
        EXPECT_EQ(target.inside.load(), 0) << "a call into the receiver outlived unregisterWindow";
        const int calls = target.calls;
        for (int spin = 0; spin < 200; ++spin)
            std::this_thread::yield();
        stop = true;
        poster.join();
        EXPECT_EQ(target.calls.load(), calls) << "the receiver was called after unregisterWindow";
        EXPECT_EQ(delivered.load(), calls);
    }
}

} // namespace
