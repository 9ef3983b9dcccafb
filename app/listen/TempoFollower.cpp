#include "TempoFollower.h"

#include <algorithm>
#include <cmath>

namespace qorvina::listen {

namespace {

/// Note-to-note tempos the player's tempo is the median of.
constexpr std::size_t kTemposKept = 4;
/// How much of the song's lead over the player (in beats) the speed makes up, at most a quarter.
constexpr double kCatchUpPerBeat = 0.15, kMostCatchUp = 0.25;
/// Song notes a player may leave out and still be followed.
constexpr long kNotesLeftOut = 2;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

TempoFollower::TempoFollower(std::vector<JudgeNote> notes, double beatMs, double percent, FollowerSettings settings)
    : notes_(std::move(notes)), beatMs_(beatMs > 0 ? beatMs : 500.0), settings_(settings),
      speed_(std::clamp(percent, settings.minPercent, settings.maxPercent))
{
}

long TempoFollower::match(double songMs, int key) const
{
    // The player goes on from the last note matched: the next of that key, one or two notes
    // left out allowed; before the first, and after a seek, near where the song is.
    if (anchored_ && last_ >= 0) {
        for (long i = last_ + 1; i < static_cast<long>(notes_.size()) && i <= last_ + kNotesLeftOut + 1; ++i)
            if (notes_[static_cast<std::size_t>(i)].key == key)
                return i;
        return -1;
    }
    const double reach = settings_.matchBeats * beatMs_;
    long best = -1;
    for (long i = last_ + 1; i < static_cast<long>(notes_.size()); ++i) {
        const JudgeNote &n = notes_[static_cast<std::size_t>(i)];
        if (n.startMs > songMs + reach)
            break;
        if (n.key == key && n.startMs >= songMs - reach &&
            (best < 0 || std::fabs(n.startMs - songMs) < std::fabs(notes_[static_cast<std::size_t>(best)].startMs - songMs)))
            best = i;
    }
    return best;
}

void TempoFollower::heard(double atMs, double songMs, int key)
{
    const long best = match(songMs, key);
    if (best < 0)
        return; // not a note of the song here: a wrong note, a slip
    const double noteMs = notes_[static_cast<std::size_t>(best)].startMs;
    if (anchored_ && noteMs > lastSongMs_ && atMs > lastAtMs_) {
        recent_.push_back(100.0 * (noteMs - lastSongMs_) / (atMs - lastAtMs_));
        if (recent_.size() > kTemposKept)
            recent_.erase(recent_.begin());
        player_ = median(recent_);
    }
    last_ = best;
    lastAtMs_ = atMs;
    lastSongMs_ = noteMs;
    anchored_ = true;
    aheadMs_ = songMs - noteMs;
}

double TempoFollower::update(double nowMs, double songMs)
{
    (void)nowMs;
    const double beats = updated_ ? std::max(0.0, songMs - updatedAtSongMs_) / beatMs_ : 0.0;
    updatedAtSongMs_ = songMs;
    updated_ = true;
    if (!player_)
        return speed_;
    // A song ahead of the player goes a little slower than they do, one behind a little faster.
    const double catchUp = std::clamp(aheadMs_ / beatMs_ * kCatchUpPerBeat, -kMostCatchUp, kMostCatchUp);
    const double target = std::clamp(*player_ * (1.0 - catchUp), settings_.minPercent, settings_.maxPercent);
    const double most = settings_.maxStepPerBeat * beats;
    speed_ = std::clamp(speed_ + std::clamp(target - speed_, -most, most), settings_.minPercent, settings_.maxPercent);
    return speed_;
}

bool TempoFollower::playerStopped(double nowMs) const
{
    if (!anchored_)
        return false;
    const double theirBeat = beatMs_ * 100.0 / (player_ ? *player_ : speed_);
    return nowMs - lastAtMs_ > settings_.stopBeats * theirBeat;
}

void TempoFollower::restart(double atMs, double songMs)
{
    lastAtMs_ = atMs;
    lastSongMs_ = songMs;
    aheadMs_ = 0.0;
    updatedAtSongMs_ = songMs;
    // The notes from here on are the ones to match, near where the song is.
    anchored_ = false;
    last_ = -1;
    while (last_ + 1 < static_cast<long>(notes_.size()) && notes_[static_cast<std::size_t>(last_ + 1)].startMs < songMs)
        ++last_;
}

} // namespace qorvina::listen
