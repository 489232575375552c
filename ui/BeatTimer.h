#pragma once
// The desk program's periodic work (the poll engine's tick, the main window's
// status step, the tray's refresh, the animations) follows one 100 ms beat.
// Timers of their own would each wake the program at moments of their own,
// well over a hundred times a second together; on the one beat a single
// wake-up serves them all. The beat runs only while some follower is active,
// so a window that stops its followers (minimised, hidden) lets the program
// sleep.
//
// A follower's interval is counted in beats' time: an interval shorter than
// the beat gives several steps at one timeout, so an animation keeps its pace
// in fewer frames. The beat sleeps through the beats nobody needs: those
// before a follower's interval ends, and those a follower has said it can
// spare (Defer); it then gets them all at once at its next timeout.
//
// Work that only repaints the screen (the status step, the animations, the
// tray) keeps to every third beat, ScreenStride: their repaints then come
// together in three or four wake-ups a second, where beats of their own would
// wake the program ten times. Marks that move a third of their spacing a
// picture still read as a flow, and each picture costs a wake-up, a repaint
// and a copy to the X server.

#include "ui/BeatPlan.h"

#include <QObject>

class TBeatTimer : public QObject, public TBeatFollower {
    Q_OBJECT
public:
    static constexpr int BeatMs = 100;
    static constexpr int MaxSpareBeats = 600;
    static constexpr int ScreenStride = 3;

    explicit TBeatTimer(QObject* parent = nullptr, int intervalMs = BeatMs);
    ~TBeatTimer() override;

    void SetInterval(int milliseconds);
    [[nodiscard]] int Interval() const { return FInterval; }
    // Timeouts come only at beats that are multiples of `beats` on the
    // shared grid; the time between is counted all the same.
    void SetStride(int beats);
    [[nodiscard]] int Stride() const override { return FStride; }

    // Starting an active follower keeps the time it has already counted.
    void Start();
    void Stop();
    [[nodiscard]] bool IsActive() const { return FActive; }

    // The next `beats` beats after the last one given may pass without a
    // timeout: they come with the one after them. For a follower whose work
    // at those beats would only count down. Anything that changes that work
    // says so again (Defer(0): no beat to spare). Held up to a minute.
    void Defer(int beats);
    [[nodiscard]] int BeatsToSpare() const override;

    // `beats` beats, as the shared timer gives them to an active follower.
    void Beat(int beats) override;

signals:
    // `steps` intervals ended at this beat: 1, or more for an interval
    // shorter than the beat or after beats spared.
    void Timeout(int steps);

private:
    int FInterval;
    int FCounted = 0; // milliseconds of beats since the last timeout
    int FSpare = 0;   // beats Defer spared, from the last one given
    int FStride = 1;
    bool FActive = false;
};
