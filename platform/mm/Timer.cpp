// The one-shot timer: one thread that sleeps to the absolute due time of the earliest
// event and runs its callback, or a manual clock that tests move themselves.
#include "Clock.h"
#include "Devices.h"
#include "ManualClock.h"
#include "mmsystem.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qorvina::mm {
namespace {

constexpr int64_t kNsPerMs = 1000000;
constexpr uint16_t kPeriodMin = 1;
constexpr uint16_t kPeriodMax = 65535;

int64_t monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Event {
    uint16_t id;
    int64_t dueNs;  ///< on the clock in use when the event was set
    LPTIMECALLBACK callback;
    uint32_t user;
};

class TimerService {
public:
    static TimerService &instance()
    {
        // Never destroyed: the thread may still be inside a callback while the process
        // exits; the exit hook below stops it first.
        static TimerService *service = new TimerService;
        return *service;
    }

    int64_t now()
    {
        std::lock_guard lock(mutex_);
        return nowLocked();
    }

    uint16_t set(uint32_t delay, LPTIMECALLBACK callback, uint32_t user)
    {
        std::unique_lock lock(mutex_);
        // Due at a millisecond boundary of the clock, so that the pass runs when
        // timeGetTime() first reads the due millisecond, not a fraction of one later.
        const int64_t due = (nowLocked() / kNsPerMs + static_cast<int64_t>(delay)) * kNsPerMs;
        const uint16_t id = freeIdLocked();
        if (id == 0)
            return 0;
        events_.push_back({id, due, callback, user});
        if (!manual_)
            startThreadLocked();
        lock.unlock();
        wake_.notify_one();
        return id;
    }

    bool kill(uint16_t id)
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(events_.begin(), events_.end(),
                               [id](const Event &e) { return e.id == id; });
        if (it == events_.end())
            return false;
        events_.erase(it);
        return true;
    }

    void useManual(bool on, int64_t startNs)
    {
        {
            std::lock_guard lock(mutex_);
            manual_ = on;
            manualNs_ = startNs;
            events_.clear();
        }
        wake_.notify_one();
    }

    void setManual(int64_t ns)
    {
        std::lock_guard lock(mutex_);
        manualNs_ = ns;
    }

    /// Runs the events due at the manual clock; with a target, moves the clock to each
    /// due time up to the target first.
    int runManual(const int64_t *target)
    {
        int count = 0;
        std::unique_lock lock(mutex_);
        if (!manual_)
            return 0;
        for (;;) {
            auto it = earliestLocked();
            const int64_t limit = target ? *target : manualNs_;
            if (it == events_.end() || it->dueNs > limit)
                break;
            manualNs_ = std::max(manualNs_, it->dueNs);
            runLocked(lock, it);
            ++count;
        }
        if (target)
            manualNs_ = std::max(manualNs_, *target);
        return count;
    }

    int manualNs(int64_t &ns)
    {
        std::lock_guard lock(mutex_);
        ns = manualNs_;
        return manual_;
    }

    int pending()
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(events_.size());
    }

    int state(uint16_t id)
    {
        std::lock_guard lock(mutex_);
        if (id != 0 && std::find(running_.begin(), running_.end(), id) != running_.end())
            return 2;
        return std::any_of(events_.begin(), events_.end(),
                           [id](const Event &e) { return e.id == id; })
                   ? 1
                   : 0;
    }

    MMRESULT beginPeriod(uint32_t period)
    {
        if (period < kPeriodMin || period > kPeriodMax)
            return TIMERR_NOCANDO;
        std::lock_guard lock(mutex_);
        ++periods_[period];
        return TIMERR_NOERROR;
    }

    MMRESULT endPeriod(uint32_t period)
    {
        std::lock_guard lock(mutex_);
        auto it = periods_.find(period);
        if (it == periods_.end())
            return TIMERR_NOCANDO;
        if (--it->second == 0)
            periods_.erase(it);
        return TIMERR_NOERROR;
    }

    int periodsBegun()
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto &p : periods_)
            n += p.second;
        return n;
    }

    void shutdown()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            events_.clear();
        }
        wake_.notify_one();
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
    }

private:
    int64_t nowLocked() const { return manual_ ? manualNs_ : monotonicNs(); }

    std::vector<Event>::iterator earliestLocked()
    {
        return std::min_element(events_.begin(), events_.end(),
                                [](const Event &a, const Event &b) { return a.dueNs < b.dueNs; });
    }

    uint16_t freeIdLocked()
    {
        // Identifiers are 16 bits; one still pending or running is never handed out
        // again, so a late callback cannot be mistaken for a newer event.
        for (int tries = 0; tries < 65535; ++tries) {
            const uint16_t id = nextId_;
            nextId_ = static_cast<uint16_t>(nextId_ == 65535 ? 1 : nextId_ + 1);
            const bool busy =
                std::find(running_.begin(), running_.end(), id) != running_.end() ||
                std::any_of(events_.begin(), events_.end(), [id](const Event &e) { return e.id == id; });
            if (!busy)
                return id;
        }
        return 0;
    }

    /// Removes the event, runs its callback without the lock and takes the lock again.
    void runLocked(std::unique_lock<std::mutex> &lock, std::vector<Event>::iterator it)
    {
        const Event e = *it;
        events_.erase(it);
        running_.push_back(e.id);
        lock.unlock();
        e.callback(e.id, 0, e.user, 0, 0);
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), e.id));
    }

    void startThreadLocked()
    {
        if (thread_.joinable() || stopping_)
            return;
        registerExitHook();
        thread_ = std::thread([this] { loop(); });
    }

    void loop()
    {
        // Real-time priority where the system grants it; silently the normal one otherwise.
        sched_param param{};
        param.sched_priority = std::min(20, sched_get_priority_max(SCHED_FIFO));
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        // The default timer slack (50 µs) would be added to every wake-up.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        pthread_setname_np(pthread_self(), "qorvina-timer");

        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (manual_ || events_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto it = earliestLocked();
            const int64_t now = monotonicNs();
            if (it->dueNs > now) {
                // steady_clock is CLOCK_MONOTONIC: the wait ends at the absolute due time,
                // so the time spent in callbacks never adds up.
                const auto due = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(it->dueNs));
                wake_.wait_until(lock, due);
                continue;
            }
            runLocked(lock, it);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Event> events_;
    std::vector<uint16_t> running_;
    std::map<uint32_t, int> periods_;
    std::thread thread_;
    uint16_t nextId_ = 1;
    bool manual_ = false;
    bool stopping_ = false;
    int64_t manualNs_ = 0;
};

} // namespace

int64_t nowNanoseconds()
{
    return TimerService::instance().now();
}

void shutdownTimer()
{
    TimerService::instance().shutdown();
}

} // namespace qorvina::mm

using qorvina::mm::TimerService;

extern "C" {

MMRESULT timeGetDevCaps(TIMECAPS *caps, uint32_t size)
{
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    caps->wPeriodMin = qorvina::mm::kPeriodMin;
    caps->wPeriodMax = qorvina::mm::kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(uint32_t period)
{
    return TimerService::instance().beginPeriod(period);
}

MMRESULT timeEndPeriod(uint32_t period)
{
    return TimerService::instance().endPeriod(period);
}

uint32_t timeGetTime(void)
{
    return static_cast<uint32_t>(TimerService::instance().now() / qorvina::mm::kNsPerMs);
}

uint16_t timeSetEvent(uint32_t delay, uint32_t /*resolution*/, LPTIMECALLBACK callback, uint32_t user,
                      uint32_t flags)
{
    if (!callback || (flags & TIME_PERIODIC))
        return 0;
    return TimerService::instance().set(delay, callback, user);
}

MMRESULT timeKillEvent(uint16_t timerId)
{
    return TimerService::instance().kill(timerId) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

void mmUseManualClock(int on, uint64_t startMicros)
{
    TimerService::instance().useManual(on != 0, static_cast<int64_t>(startMicros) * 1000);
}

void mmSetClock(uint64_t micros)
{
    TimerService::instance().setManual(static_cast<int64_t>(micros) * 1000);
}

int mmRunDueTimers(void)
{
    return TimerService::instance().runManual(nullptr);
}

int mmAdvanceClock(uint64_t micros)
{
    int64_t ns = 0;
    if (!TimerService::instance().manualNs(ns))
        return 0;
    const int64_t target = ns + static_cast<int64_t>(micros) * 1000;
    return TimerService::instance().runManual(&target);
}

uint64_t mmClockMicros(void)
{
    return static_cast<uint64_t>(TimerService::instance().now() / 1000);
}

int mmPendingTimerCount(void)
{
    return TimerService::instance().pending();
}

int mmTimerEventState(uint16_t timerId)
{
    return TimerService::instance().state(timerId);
}

int mmTimerPeriodsBegun(void)
{
    return TimerService::instance().periodsBegun();
}

} // extern "C"
