#include "ui/BeatTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {
// The one timer behind every follower; it lives as long as the application.
// It wakes the program only at the beats the plan needs.
class TBeatSource : public QObject {
public:
    explicit TBeatSource(QObject* parent) : QObject(parent) {
        FClock.start();
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, &TBeatSource::WakeUp);
    }

    void Add(TBeatTimer* follower) {
        FPlan.Add(follower, Now());
        Replan();
    }

    void Remove(TBeatTimer* follower) {
        FPlan.Remove(follower);
        Replan();
    }

    // A follower's need changed; during a wake-up the plan is made after it.
    void Replan() {
        if (FWaking)
            return;
        if (FPlan.Empty()) {
            FTimer.stop();
            return;
        }
        FPlanned = FPlan.Next(Now());
        const qint64 wait = FPlanned * TBeatTimer::BeatMs - FClock.elapsed();
        FTimer.start(int(std::clamp<qint64>(wait, 0, INT_MAX)));
    }

private:
    [[nodiscard]] int64_t Now() const { return FClock.elapsed() / TBeatTimer::BeatMs; }

    void WakeUp() {
        FWaking = true;
        FPlan.WakeUp(FPlanned, Now());
        FWaking = false;
        Replan();
    }

    QElapsedTimer FClock; // the beats' grid starts here
    QTimer FTimer;
    TBeatPlan FPlan;
    int64_t FPlanned = 0; // the beat the timer is set for
    bool FWaking = false;
};
// Made at the first start; a follower stopped after the application has gone
// finds none and has nothing to leave.
QPointer<TBeatSource> Source;
} // namespace

TBeatTimer::TBeatTimer(QObject* parent, int intervalMs)
    : QObject(parent), FInterval(std::max(1, intervalMs)) {}

TBeatTimer::~TBeatTimer() {
    Stop();
}

void TBeatTimer::SetInterval(int milliseconds) {
    FInterval = std::max(1, milliseconds);
    if (FActive && Source != nullptr)
        Source->Replan();
}

void TBeatTimer::SetStride(int beats) {
    const int stride = std::max(1, beats);
    if (stride == FStride)
        return;
    FStride = stride;
    if (FActive && Source != nullptr)
        Source->Replan();
}

void TBeatTimer::Start() {
    if (FActive)
        return;
    FActive = true;
    if (Source == nullptr)
        Source = new TBeatSource(QCoreApplication::instance());
    Source->Add(this);
}

void TBeatTimer::Stop() {
    if (!FActive)
        return;
    FActive = false;
    FCounted = 0;
    FSpare = 0;
    if (Source != nullptr)
        Source->Remove(this);
}

void TBeatTimer::Defer(int beats) {
    const int spare = std::clamp(beats, 0, MaxSpareBeats);
    if (spare == FSpare)
        return;
    FSpare = spare;
    if (FActive && Source != nullptr)
        Source->Replan();
}

int TBeatTimer::BeatsToSpare() const {
    // The beats before the interval ends need no call either.
    const int untilInterval = (FInterval - FCounted + BeatMs - 1) / BeatMs - 1;
    return std::max(FSpare, untilInterval);
}

void TBeatTimer::Beat(int beats) {
    FSpare = 0;
    FCounted += std::max(1, beats) * BeatMs;
    if (FCounted < FInterval)
        return;
    const int steps = FCounted / FInterval;
    FCounted %= FInterval;
    emit Timeout(steps);
}
