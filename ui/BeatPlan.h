#pragma once
// When the shared beat must wake the program, and whom each wake-up reaches.
// Beats are counted on one grid from the start, so a follower keeps its pace
// however long the program sleeps. A follower tells how many beats after the
// last one it was given it can do without; a wake-up is planned for the
// earliest follower due, and each follower due then gets all the beats it
// was spared, in one call. A wake-up that comes late (the program was busy)
// drops the beats it missed, as a periodic timer does. A follower with a
// stride is called only at beats that are multiples of it, so followers of
// one stride come together at the same wake-ups whenever each started.

#include <cstdint>
#include <vector>

class TBeatFollower {
public:
    // Beats after the last one given that this follower needs no call for:
    // it is due at the beat after them.
    [[nodiscard]] virtual int BeatsToSpare() const = 0;
    // `beats` beats (at least 1) have passed since the last call.
    virtual void Beat(int beats) = 0;
    // The follower is due only at beats that are multiples of this.
    [[nodiscard]] virtual int Stride() const { return 1; }

protected:
    ~TBeatFollower() = default;
};

class TBeatPlan {
public:
    // The follower counts from `now`: its first beat is the one after.
    void Add(TBeatFollower* follower, int64_t now);
    void Remove(TBeatFollower* follower);
    [[nodiscard]] bool Empty() const { return FFollowers.empty(); }

    // The beat to wake up at: the earliest follower due, and never `now` or
    // before.
    [[nodiscard]] int64_t Next(int64_t now) const;
    // The wake-up planned for beat `planned` comes at beat `now` (later when
    // the program was busy). A follower's Beat may add, remove or reschedule
    // followers; one removed before its turn is not called.
    void WakeUp(int64_t planned, int64_t now);

private:
    struct TFollowing {
        TBeatFollower* Follower;
        int64_t Last; // the beat it was last given
        [[nodiscard]] int64_t Due() const;
    };
    std::vector<TFollowing> FFollowers;
    std::vector<TBeatFollower*> FWoken; // those of the wake-up under way
};
