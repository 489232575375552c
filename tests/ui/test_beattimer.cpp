// The beat that every periodic task of the desk program follows: a follower
// keeps its pace whatever its interval, the followers share each beat, the
// beat sleeps through the beats nobody needs and hands them over later, and
// a follower that another one stops or deletes in the middle of a beat is
// left alone.

#include "ui/BeatPlan.h"
#include "ui/BeatTimer.h"

#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace {
// A follower that spares what it is told and notes the beats it gets.
struct TFollower : TBeatFollower {
    int Spare = 0;
    int Every = 1;
    std::vector<int> Got;
    std::function<void()> OnBeat;
    int BeatsToSpare() const override { return Spare; }
    int Stride() const override { return Every; }
    void Beat(int beats) override {
        Got.push_back(beats);
        if (OnBeat)
            OnBeat();
    }
};

// Wakes the plan as a punctual timer would, until beat `until`; returns the
// beats it woke up at.
std::vector<int64_t> Run(TBeatPlan& plan, int64_t& now, int64_t until) {
    std::vector<int64_t> wakeUps;
    while (plan.Next(now) <= until) {
        now = plan.Next(now);
        wakeUps.push_back(now);
        plan.WakeUp(now, now);
    }
    now = until;
    return wakeUps;
}
} // namespace

class TestBeatTimer : public QObject {
    Q_OBJECT

private slots:
    void keepsThePaceOfItsInterval_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("steps"); // at each of the first beats
        QTest::newRow("one beat") << 100 << QList<int>{1, 1, 1, 1, 1};
        QTest::newRow("shorter: several steps a beat") << 40 << QList<int>{2, 3, 2, 3, 2};
        QTest::newRow("longer: the remainder is carried")
            << 180 << QList<int>{0, 1, 0, 1, 0, 1, 0, 1, 1};
        QTest::newRow("a second") << 1000 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    }

    void keepsThePaceOfItsInterval() {
        QFETCH(int, interval);
        QFETCH(QList<int>, steps);
        TBeatTimer timer(nullptr, interval);
        int got = 0;
        connect(&timer, &TBeatTimer::Timeout, this, [&got](int n) { got += n; });
        for (int beat = 0; beat < steps.size(); ++beat) {
            got = 0;
            timer.Beat(1);
            QCOMPARE(got, steps[beat]);
        }
    }

    void stoppingForgetsTheTimeCounted() {
        TBeatTimer timer(nullptr, 300);
        int timeouts = 0;
        connect(&timer, &TBeatTimer::Timeout, this, [&timeouts] { ++timeouts; });
        timer.Start();
        timer.Beat(1);
        timer.Beat(1);
        timer.Stop();
        timer.Start();
        timer.Beat(1);
        timer.Beat(1);
        QCOMPARE(timeouts, 0);
        timer.Beat(1);
        QCOMPARE(timeouts, 1);
        timer.Stop();
    }

    // A follower needs no call before its interval ends, nor at the beats it
    // has said it can spare; those come with its next timeout.
    void sparesTheBeatsItNeedsNot() {
        TBeatTimer second(nullptr, 1000);
        QCOMPARE(second.BeatsToSpare(), 9);
        QList<int> steps;
        connect(&second, &TBeatTimer::Timeout, this, [&steps](int n) { steps << n; });
        second.Beat(10);
        QCOMPARE(steps, QList<int>{1});

        TBeatTimer tick;
        QCOMPARE(tick.BeatsToSpare(), 0);
        connect(&tick, &TBeatTimer::Timeout, this, [&steps](int n) { steps << n; });
        tick.Defer(4);
        QCOMPARE(tick.BeatsToSpare(), 4);
        steps.clear();
        tick.Beat(5);
        QCOMPARE(steps, QList<int>{5});
        QCOMPARE(tick.BeatsToSpare(), 0); // spent: each deferral is said anew
        tick.Defer(1'000'000);
        QCOMPARE(tick.BeatsToSpare(), TBeatTimer::MaxSpareBeats);
    }

    // The plan wakes up only when a follower is due, and each follower due
    // gets all the beats since it was last called.
    void wakesUpOnlyWhenAFollowerIsDue_data() {
        QTest::addColumn<int>("spareA");
        QTest::addColumn<int>("spareB");
        QTest::addColumn<QList<int64_t>>("wakeUps"); // in beats 1 to 12
        QTest::newRow("nobody spares: every beat")
            << 0 << 0 << QList<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("one spares: still every beat")
            << 3 << 0 << QList<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("both spare: the earlier one's beats")
            << 3 << 5 << QList<int64_t>{4, 6, 8, 12};
        QTest::newRow("the same spare: one wake-up for both") << 2 << 2 << QList<int64_t>{3, 6, 9, 12};
    }

    void wakesUpOnlyWhenAFollowerIsDue() {
        QFETCH(int, spareA);
        QFETCH(int, spareB);
        QFETCH(QList<int64_t>, wakeUps);
        TBeatPlan plan;
        TFollower a;
        TFollower b;
        a.Spare = spareA;
        b.Spare = spareB;
        plan.Add(&a, 0);
        plan.Add(&b, 0);
        int64_t now = 0;
        const std::vector<int64_t> woke = Run(plan, now, 12);
        QCOMPARE(QList<int64_t>(woke.begin(), woke.end()), wakeUps);
        // Each follower was called when due, with the beats since its last call.
        for (const TFollower* f : {&a, &b}) {
            const int each = f->Spare + 1;
            QCOMPARE(f->Got, std::vector<int>(std::size_t(12 / each), each));
        }
    }

    // Followers of a stride come together whenever each joined: the beat
    // wakes only at its multiples, however the followers' own times fall.
    void followersOfAStrideShareTheirWakeUps() {
        TBeatPlan plan;
        TFollower frames; // every beat's worth, shown every other beat
        TFollower slower; // needs a call every fourth beat or so
        frames.Every = slower.Every = 2;
        slower.Spare = 2;
        plan.Add(&frames, 0);
        int64_t now = 0;
        QCOMPARE(Run(plan, now, 1), std::vector<int64_t>{});
        plan.Add(&slower, 1); // joins between two wake-ups
        QCOMPARE(Run(plan, now, 12), (std::vector<int64_t>{2, 4, 6, 8, 10, 12}));
        QCOMPARE(frames.Got, std::vector<int>(6, 2));
        QCOMPARE(slower.Got, (std::vector<int>{3, 4, 4}));
        // A follower without a stride still gets the beats in between.
        TFollower engine;
        plan.Add(&engine, 12);
        QCOMPARE(Run(plan, now, 16), (std::vector<int64_t>{13, 14, 15, 16}));
        QCOMPARE(frames.Got.size(), std::size_t(8));
    }

    // A follower that stops sparing during the sleep is called at the next
    // beat, with the beats it had spared so far; a late wake-up drops the
    // beats it missed, as a periodic timer does.
    void anEarlierNeedWakesAtTheNextBeatAndLatenessDropsBeats() {
        TBeatPlan plan;
        TFollower a;
        a.Spare = 9;
        plan.Add(&a, 0);
        QCOMPARE(plan.Next(0), int64_t(10));
        a.Spare = 0; // at beat 3, something changed its work
        QCOMPARE(plan.Next(3), int64_t(4));
        plan.WakeUp(4, 4);
        QCOMPARE(a.Got, std::vector<int>{4});
        plan.WakeUp(5, 8); // the program was busy for three beats
        QCOMPARE(a.Got, (std::vector<int>{4, 1}));
        QCOMPARE(plan.Next(8), int64_t(9));
        // A follower joining counts from the beat it joins at.
        TFollower late;
        plan.Add(&late, 8);
        plan.WakeUp(9, 9);
        QCOMPARE(late.Got, std::vector<int>{1});
    }

    void aFollowerRemovedDuringAWakeUpIsNotCalled() {
        TBeatPlan plan;
        TFollower first;
        TFollower second;
        plan.Add(&first, 0);
        plan.Add(&second, 0);
        first.OnBeat = [&] { plan.Remove(&second); };
        plan.WakeUp(1, 1);
        QCOMPARE(first.Got.size(), std::size_t(1));
        QVERIFY(second.Got.empty());
    }

    // The real beat: each follower that stays active has the same number of
    // beats whenever one of them looks, so one wake-up served them all.
    void followersShareEachBeat() {
        std::vector<std::unique_ptr<TBeatTimer>> followers;
        std::vector<int> beats(3, 0);
        for (int i = 0; i < 3; ++i) {
            followers.push_back(std::make_unique<TBeatTimer>());
            connect(followers.back().get(), &TBeatTimer::Timeout, this,
                    [&beats, i] { ++beats[std::size_t(i)]; });
        }
        std::vector<int> secondSeen;
        connect(followers[0].get(), &TBeatTimer::Timeout, this, [&] {
            // The first follower deletes the second in the middle of a beat.
            followers[1].reset();
            secondSeen.push_back(beats[1]);
        });
        for (auto& follower : followers)
            follower->Start();
        QTRY_VERIFY(beats[2] >= 3);
        QCOMPARE(beats[0], beats[2]);
        QCOMPARE(beats[1], 0);
        QVERIFY(secondSeen.size() >= 3);
        followers[0]->Stop();
        followers[2]->Stop();
    }

    // On the real beat a follower that spares beats gets them together and
    // keeps the pace of one that spares none.
    void aSparingFollowerKeepsPaceOnTheRealBeat() {
        TBeatTimer sparing;
        TBeatTimer plain;
        QList<int> sparingSteps;
        int plainSteps = 0;
        connect(&sparing, &TBeatTimer::Timeout, this, [&](int n) {
            sparingSteps << n;
            sparing.Defer(3);
        });
        connect(&plain, &TBeatTimer::Timeout, this, [&](int n) { plainSteps += n; });
        sparing.Defer(3);
        sparing.Start();
        plain.Start();
        QTRY_VERIFY(sparingSteps.size() >= 4);
        int total = 0;
        for (int n : sparingSteps) {
            QCOMPARE(n, 4);
            total += n;
        }
        // Apart by the beats spared since the last timeout, and by one if a
        // beat came between the two starts.
        QVERIFY2(std::abs(total - plainSteps) <= 4,
                 qPrintable(QString("%1 against %2").arg(total).arg(plainSteps)));
        sparing.Stop();
        plain.Stop();
    }
};

QTEST_MAIN(TestBeatTimer)
#include "test_beattimer.moc"
