/*
 * Lets followers share one timer: Next names the earliest beat at which one is due, and WakeUp
 * calls those due by the planned beat.
 */
#include "ui/BeatPlan.h"

#include <algorithm>
#include <limits>

int64_t TBeatPlan::TFollowing::Due() const {
    const int64_t earliest = Last + 1 + Follower->BeatsToSpare();
    const int64_t stride = std::max(1, Follower->Stride());
    // Rounds up to a multiple of the stride, so followers with equal strides coincide: earliest 13
    // with stride 5 gives 15.
    return (earliest + stride - 1) / stride * stride;
}

void TBeatPlan::Add(TBeatFollower* follower, int64_t now) {
    FFollowers.push_back({follower, now});
}

void TBeatPlan::Remove(TBeatFollower* follower) {
    std::erase_if(FFollowers, [follower](const TFollowing& f) { return f.Follower == follower; });
}

int64_t TBeatPlan::Next(int64_t now) const {
    int64_t next = std::numeric_limits<int64_t>::max();
    for (const TFollowing& f : FFollowers)
        next = std::min(next, f.Due());
    return std::max(next, now + 1);
}

void TBeatPlan::WakeUp(int64_t planned, int64_t now) {
    now = std::max(now, planned);
    FWoken.clear();
    for (const TFollowing& f : FFollowers)
        if (f.Due() <= planned)
            FWoken.push_back(f.Follower);
    // Beat may add or remove followers, so each is looked up again, and Last is updated before the
    // call.
    for (TBeatFollower* follower : FWoken) {
        const auto f = std::find_if(FFollowers.begin(), FFollowers.end(),
                                    [follower](const TFollowing& g) { return g.Follower == follower; });
        if (f == FFollowers.end())
            continue;
        const int beats = int(std::max<int64_t>(1, planned - f->Last));
        f->Last = now;
        follower->Beat(beats);
    }
}
