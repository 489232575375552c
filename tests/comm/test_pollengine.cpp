// The poll engine with fixed timing, driven tick by tick against a real
// pseudo-terminal (PollEngineFixture.h).

#include "tests/comm/PollEngineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Timing of one request for each MaxReSend, with the device answering every
// transmission at once: a reply neither shortens the wait nor cancels the
// remaining transmissions.

struct TTimingRow {
    uint8_t MaxReSend;
    // Transmissions expected within one request: one less than MaxReSend, and zero for a MaxReSend
    // of 0 or 1. A request with zero is still built and ended, but puts nothing on the line.
    int SendsPerRequest;
};

// Runs on the same fixture as the plain tests and adds only the table row, so the parameter can be
// written into UserPara before the engine starts.
class PollEngineTiming : public PollEngineTest, public ::testing::WithParamInterface<TTimingRow> {};

// Lists the value EngineStep holds after each tick of one request. The second tick already leaves
// StepWaitOver, and that is also the tick that sends the first frame, if there is one. Each
// transmission then adds its waiting ticks and one StepWaitOver, which either sends again or ends
// the request. The length is therefore 2 + sends * (TicksPerTransmission + 1), or just 2 ticks
// without a transmission.
std::vector<uint8_t> OneRequestSteps(int sends) {
    std::vector<uint8_t> steps{StepBuilt, StepWaitOver};
    for (int i = 0; i < sends; ++i) {
        steps.insert(steps.end(), TicksPerTransmission, StepWaiting);
        steps.push_back(StepWaitOver);
    }
    return steps;
}

// Ticks the engine by hand for three whole requests, so that a reply can be slipped in directly
// after the tick that transmitted. The recorded steps must match the table even though each frame
// was answered, which shows that fixed timing ignores replies.
TEST_P(PollEngineTiming, RequestsFollowTheTickTable) {
    const TTimingRow row = GetParam();
    UserPara.PortInfo.MaxReSend = row.MaxReSend;
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());

    // More than one request is needed to show that they follow each other without an idle tick and
    // that no send count carries over into the next one.
    const int requests = 3;
    std::vector<uint8_t> expected;
    for (int r = 0; r < requests; ++r) {
        const auto one = OneRequestSteps(row.SendsPerRequest);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    std::vector<uint8_t> steps;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The frame counter tells whether this tick transmitted; only then does the device answer,
        // as a real one would.
        const int sentBefore = CommDebug.TxFrames;
        Engine.Timer1Timer();
        steps.push_back(Engine.EngineStep);
        if (CommDebug.TxFrames > sentBefore)
            Deliver(Frame('R', 5));
    }
    EXPECT_EQ(steps, expected);
    Engine.Timer1Timer();
    EXPECT_EQ(Engine.EngineStep, StepBuilt) << "the next request follows at once";

    const int sends = requests * row.SendsPerRequest;
    EXPECT_EQ(CommDebug.TxFrames, sends);
    EXPECT_EQ(UpsTable[5].SendCount, sends);
    // The counters could agree while the bytes are wrong, so the line itself is read too. With
    // MaxReSend 3 it must carry 3 * 2 = 6 queries, and the short second read shows that a seventh
    // does not follow.
    std::string wire;
    for (int i = 0; i < sends; ++i)
        wire += Frame('Q', 5);
    EXPECT_EQ(Pty.Read(wire.size(), 5s), wire);
    EXPECT_EQ(Pty.Read(1, 50ms), "") << "nothing more on the line";
}

INSTANTIATE_TEST_SUITE_P(MaxReSend, PollEngineTiming,
                         ::testing::Values(TTimingRow{0, 0}, TTimingRow{1, 0}, TTimingRow{2, 1},
                                           TTimingRow{3, 2}),
                         [](const auto& info) {
                             // Becomes part of the test name, which gtest requires to be unique
                             // and made of letters, digits and underscores. The MaxReSend values
                             // in the rows must therefore stay distinct.
                             return "MaxReSend" + std::to_string(info.param.MaxReSend);
                         });

TEST_F(PollEngineTest, SendLimitIsTakenWhenTheRequestIsBuilt) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    Ticks(1); // built with MaxReSend 2
    // Raised while the request is already built. If the engine read the limit again at each wait's
    // end, a second frame would go out within the next twelve ticks; instead the request ends
    // after one.
    UserPara.PortInfo.MaxReSend = 3;
    Ticks(12);
    EXPECT_EQ(CommDebug.TxFrames, 1);
    EXPECT_EQ(Engine.AwaitingReply, 0);
}

// ---------------------------------------------------------------------------
// Start, end and the port cycle.

TEST_F(PollEngineTest, StartAndEndWriteTheProgramEvents) {
    // Both modes are set to a non-zero value first, so that the zeros checked below can only come
    // from Start.
    SearchMode = 255;
    ManualSendMode = 255;
    ASSERT_TRUE(Engine.Start());
    EXPECT_TRUE(Engine.IsCommOpen());
    EXPECT_EQ(SearchMode, 0);
    EXPECT_EQ(ManualSendMode, 0);
    Ticks(3);
    Engine.Finish();
    EXPECT_FALSE(Engine.IsCommOpen());
    // Each pair is an address and an event code, with address 0 for the program itself: 20 at the
    // start, 23 for the opened port, 21 at the end. Finish closes the port as well, yet no 18 for
    // a closed port appears.
    const std::vector<std::pair<int, int>> expected{{0, 20}, {0, 23}, {0, 21}};
    EXPECT_EQ(CommEvents(), expected);
}

// The exit closes the port before the engine logs the program end; ticks
// that still come in between must not take that closing for a lost port.
TEST_F(PollEngineTest, TicksBetweenTheExitClosingAndTheEndLogNoPortLoss) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    Ticks(3);
    Engine.StopForExit();
    EXPECT_FALSE(Engine.IsCommOpen());
    // Taken after the port is closed, so any frame counted during the following ticks would be one
    // sent after the exit began.
    const int32_t sent = CommDebug.TxFrames;
    Ticks(15);
    EXPECT_EQ(CommDebug.TxFrames, sent);
    Engine.Finish();
    const std::vector<std::pair<int, int>> expected{{0, 20}, {0, 23}, {0, 21}};
    EXPECT_EQ(CommEvents(), expected);
}

// A failed open is reported by the return value only. The tick must go on working, because the
// data-log countdown hangs on it, while the polling part stays untouched.
TEST_F(PollEngineTest, PortThatFailsAtStartLeavesTheEngineRunningClosed) {
    UserPara.PortInfo.ComName = Folder.Path() + "no-such-port";
    // With an interval of 1 the countdown runs 1, 0, 1, 0, 1 over the five ticks, because a tick
    // that finds 0 reloads it. The 1 checked below therefore also shows that the timer did not
    // stop after its first round.
    UserPara.RecInterval = 1;
    AddDevice(5);
    UpsTable[5].CommState = CommCommunicating;
    EXPECT_FALSE(Engine.Start());
    EXPECT_FALSE(Engine.IsCommOpen());
    Ticks(5);
    EXPECT_EQ(CommDebug.TxFrames, 0);
    EXPECT_EQ(Engine.EngineStep, 0) << "no poll tick while closed";
    EXPECT_EQ(Engine.RecCountdown, 1) << "the data-log timer still runs";
    EXPECT_TRUE(DataRecords().empty()) << "a closed port logs nothing";
    // Neither 23 nor 18 follows the start event: a port that did not open cannot be lost.
    const std::vector<std::pair<int, int>> expected{{0, 20}};
    EXPECT_EQ(CommEvents(), expected);
}

TEST_F(PollEngineTest, NameWithoutDeviceOpensNothingAndRaisesNothing) {
    for (const char* name : {"COMX", "COM0", "", "ttyS0"}) {
        UserPara.PortInfo.ComName = name;
        EXPECT_NO_THROW(Engine.OpenComm()) << name;
        EXPECT_FALSE(Engine.IsCommOpen()) << name;
    }
}

// Opens the port without starting the engine, since OpenComm alone has to carry the settings over
// to Comm.
TEST_F(PollEngineTest, OpenCommTakesTheSettings) {
    UserPara.PortInfo.BaudRate = 19200;
    UserPara.PortInfo.ReadIntervalTimeout = 150;
    UserPara.PortInfo.StopBits = 2;
    Engine.OpenComm();
    EXPECT_EQ(Comm.BaudRate(), 19200u);
    EXPECT_EQ(Comm.ReadIntervalTimeout(), 150u);
    EXPECT_EQ(Comm.StopBits(), TStopBits::_2);
    EXPECT_FALSE(Comm.Outx_XonXoffFlow());
    EXPECT_FALSE(Comm.Inx_XonXoffFlow());

    // The corrected value is written back into the settings too, so the setting and the open port
    // agree afterwards.
    UserPara.PortInfo.StopBits = 0;
    Engine.OpenComm(); // reopens an open port
    EXPECT_TRUE(Engine.IsCommOpen());
    EXPECT_EQ(Comm.StopBits(), TStopBits::_1);
    EXPECT_EQ(UserPara.PortInfo.StopBits, 1) << "any other value becomes 1";
}

TEST_F(PollEngineTest, ClosingAndReopeningThePortIsLoggedAndResetsTheRecords) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    Ticks(2); // built, transmitted
    Deliver(Frame('R', 5));
    Ticks(3); // waiting
    ASSERT_EQ(UpsTable[5].CommState, CommCommunicating);
    ASSERT_EQ(UpsTable[5].OkCount, 1);
    // The request is now part of the way through its wait. This remainder must survive the closed
    // period unchanged.
    const uint8_t waitTicks = Engine.WaitTicks;

    Engine.CloseComm();
    Ticks(1);
    EXPECT_EQ(UpsTable[5].OkCount, 0) << "all records reset";
    EXPECT_EQ(UpsTable[5].SendCount, 0);
    EXPECT_EQ(UpsTable[5].CommState, CommCommunicating) << "the communication state is kept";
    // Long enough for the wait to have run out if closed ticks counted.
    Ticks(20);
    EXPECT_EQ(Engine.WaitTicks, waitTicks) << "the request waits while the port is closed";
    EXPECT_EQ(Engine.AwaitingReply, 255);

    Engine.OpenComm();
    Ticks(1);
    EXPECT_EQ(Engine.WaitTicks, waitTicks - 1) << "and continues where it stopped";
    // The first 23 and the second frame the whole story: opened, unit 5 answering (22), port
    // closed (18 with address 0), opened again. Closing the port must not add a loss event for
    // unit 5 itself.
    const std::vector<std::pair<int, int>> expected{{0, 20}, {0, 23}, {5, 22}, {0, 18}, {0, 23}};
    EXPECT_EQ(CommEvents(), expected);
}

// The adapter goes away (here: the other end of the pseudo-terminal closes)
// and comes back under the same name, as a USB adapter replugged behind a
// stable link does.
class PollEngineReplug : public PollEngineTest {
protected:
    // The engine is given this link instead of the terminal's own path, because a new
    // pseudo-terminal gets a path of its own. The initializer may use Folder, as the base class is
    // constructed before this member.
    std::string Link = Folder.Path() + "ttyUPS";
    // Stays null until Replug runs; QuietTicksOnlyCountDown uses that to replug only once.
    std::unique_ptr<TPtyPair> Pty2;

    // Brings each test to the same point: engine started, first request sent, device gone, loss
    // already logged. The link and ComName must be in place before Start, which opens the port.
    void SetUp() override {
        PollEngineTest::SetUp();
        std::filesystem::create_directories(Folder.Path());
        std::filesystem::create_symlink(Pty.SlavePath(), Link);
        UserPara.PortInfo.ComName = Link;
        AddDevice(5);
        ASSERT_TRUE(Engine.Start());
        Ticks(2); // the first request is out
        Pty.CloseMaster();
        // The hang-up is noticed by the reader, not by a tick, so its messages are pumped until
        // the engine has closed the port. The tick after that lets the engine book the loss.
        ASSERT_TRUE(DeliverUntil(Comm, Sink, [&] { return !Engine.IsCommOpen(); }));
        Ticks(1);
    }
    // Only the target of the link changes; the name in the settings stays. The old link has to be
    // removed first, because create_symlink fails on a path that exists.
    void Replug() {
        Pty2 = std::make_unique<TPtyPair>();
        std::filesystem::remove(Link);
        std::filesystem::create_symlink(Pty2->SlavePath(), Link);
    }
};

TEST_F(PollEngineReplug, LostPortIsLoggedAndTriedAgainUntilItOpens) {
    const std::vector<std::pair<int, int>> lost{{0, 20}, {0, 23}, {0, 18}};
    EXPECT_EQ(CommEvents(), lost);
    EXPECT_EQ(UpsTable[5].SendCount, 0) << "records reset as for a closed port";

    // Three retry periods pass with a link that leads nowhere. Failed attempts must not add
    // events, or a missing adapter would fill the log.
    Ticks(3 * ReopenTicks); // nothing behind the link yet
    EXPECT_FALSE(Engine.IsCommOpen());
    EXPECT_EQ(CommEvents(), lost);

    Replug();
    // Stops just short of the next retry although the device is already back; the two further
    // ticks then reach it.
    Ticks(ReopenTicks - 2);
    EXPECT_FALSE(Engine.IsCommOpen()) << "tried on the retry tick only, not in a loop";
    Ticks(2);
    ASSERT_TRUE(Engine.IsCommOpen());
    const std::vector<std::pair<int, int>> back{{0, 20}, {0, 23}, {0, 18}, {0, 23}};
    EXPECT_EQ(CommEvents(), back);
    // TickUntilSent takes a running total, so the next transmission is the present count plus one.
    TickUntilSent(CommDebug.TxFrames + 1);
    EXPECT_EQ(Pty2->Read(2, 5s), Frame('Q', 5)) << "polling resumes on the new device";
}

// The device is back behind the link for three full retry periods, so only the user's closing can
// be what keeps the port shut. An explicit OpenComm then works at once, without waiting for a
// tick.
TEST_F(PollEngineReplug, ClosingByTheUserEndsTheRetrying) {
    Engine.CloseComm();
    Replug();
    Ticks(3 * ReopenTicks);
    EXPECT_FALSE(Engine.IsCommOpen());
    Engine.OpenComm();
    EXPECT_TRUE(Engine.IsCommOpen());
}

// The ticks the host may hold back, to give them all at once with the next,
// do nothing but count down: through a lost port's retries and its return,
// requests answered and not, data-log rounds and a stretch of shown trace.
TEST_F(PollEngineReplug, QuietTicksOnlyCountDown) {
    // Counts the refreshes and drops everything else, so that a refresh during a supposedly quiet
    // tick shows up in the comparison below.
    struct TTraceCounter : TTraceSink {
        int Refreshes = 0;
        void EchoReceived(const uint8_t*, int) override {}
        void EchoSent(const uint8_t*, int) override {}
        void RefreshTrace() override { ++Refreshes; }
        void ShowRecCountdown(int32_t) override {}
    } trace;
    Engine.Trace = &trace;
    // One data-log round in 26 ticks, so about 23 rounds fall into the run; those with the port
    // closed or no reading held write nothing.
    UserPara.RecInterval = 25;
    AddDevice(6); // never answers
    // Collects what a quiet tick must leave alone. The tuple holds copies, so a result kept from
    // before the ticks does not change with the engine.
    const auto effects = [&] {
        return std::tuple{CommDebug.TxFrames,  LoggedEvents().size(), DataRecords().size(),
                          Engine.IsCommOpen(), Engine.PortWasOpen,    Engine.AwaitingReply,
                          Engine.SendTries,    trace.Refreshes};
    };
    // The clock goes with the ticks: what the engine holds back for a time
    // (the readers' gap) must not depend on how fast the test runs.
    int64_t now = 0;
    Engine.Clock = [&now] { return now; };
    const auto tick1 = [&] {
        now += EngineTimerInterval;
        Engine.Timer1Timer();
    };
    const int ticks = 600;
    int held = 0;
    for (int tick = 0; tick < ticks;) {
        // Leaves the first stretch of ticks to failing retries, then brings the device back for
        // the rest of the run.
        if (tick >= 40 && !Pty2)
            Replug();
        Engine.TraceVisible = tick >= 400 && tick < 430;
        // Asked anew after each working tick, because the answer depends on the state that tick
        // left behind. An answer that is too high fails the comparison below; one that is always
        // too low fails the final check on held.
        const int quiet = Engine.QuietTicks();
        const auto before = effects();
        for (int i = 0; i < quiet; ++i)
            tick1();
        ASSERT_EQ(effects(), before) << "tick " << tick << ", " << quiet << " quiet ticks";
        held += quiet;
        const int sent = CommDebug.TxFrames;
        // The tick after the quiet ones is the one allowed to do something, and the reply to a
        // frame it sent is delivered before the next question. Unit 6 gets none, so its requests
        // run into their full waits.
        tick1();
        tick += quiet + 1;
        if (CommDebug.TxFrames > sent && Codec.Current == 5)
            Deliver(Frame('R', 5));
    }
    EXPECT_TRUE(Engine.IsCommOpen());
    EXPECT_GT(trace.Refreshes, 20);
    EXPECT_GE(DataRecords().size(), 10u);
    EXPECT_GT(held, ticks / 2) << "most ticks only count down";
}

// Without the host's step, only the tick ends a fast wait.
TEST_F(PollEngineTest, AFastRequestWithoutAHostStepHasNoQuietTicks) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    Ticks(2);
    EXPECT_EQ(Engine.QuietTicks(), TicksPerTransmission) << "a fixed wait";
    // The request under way keeps its fixed wait; the setting is picked up by the next one, which
    // is why the ticks below run past the end of the current request.
    UserPara.PortInfo.FastPoll = true;
    Ticks(TicksPerTransmission + 2); // the wait, the end of the request, the next one
    ASSERT_TRUE(Engine.AwaitingReply && Engine.FastRequest);
    EXPECT_EQ(Engine.QuietTicks(), 0);
}

// ---------------------------------------------------------------------------
// Communication state of a device through the engine.

TEST_F(PollEngineTest, SilentDeviceTurnsToErrorThenLostAndBackOnItsNextReply) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    TickUntilSent(1);
    Deliver(Frame('R', 5));
    ASSERT_EQ(UpsTable[5].CommState, CommCommunicating);

    // Transmissions after the last good reply, and the state each leaves.
    const uint8_t expected[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
    for (int n = 1; n <= 10; ++n) {
        TickUntilSent(1 + n);
        EXPECT_EQ(UpsTable[5].CommState, expected[n - 1]) << "transmission " << n;
    }
    auto events = CommEvents();
    // Code 18 with a unit's address means that unit was lost; with address 0 it stands for the
    // port.
    ASSERT_EQ(events.back(), (std::pair<int, int>{5, 18}));
    EXPECT_EQ(EventText(18, 2), "Communication lost");

    // Eleven frames are out by now, so this adds four more to the silent unit.
    TickUntilSent(15);
    EXPECT_EQ(CommEvents().size(), events.size()) << "lost is logged once";
    Deliver(Frame('R', 5));
    EXPECT_EQ(UpsTable[5].CommState, CommCommunicating);
    EXPECT_EQ(CommEvents().back(), (std::pair<int, int>{5, 22}));
}

TEST_F(PollEngineTest, NoiseIsAttributedAndRejectedWhileTheDeviceStaysCommunicating) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    const int requests = 12;
    for (int r = 1; r <= requests; ++r) {
        TickUntilSent(r);
        ASSERT_EQ(Pty.Read(2, 5s), Frame('Q', 5));
        // The device answers on the line; the reader thread hands the chunk over.
        const std::size_t parsed = Codec.ParsedLengths.size();
        // Goes through the real line and reader thread, unlike the noise, which is handed over
        // directly. The parse count was taken before the write, so a fast reader cannot be missed.
        Pty.Write(Frame('R', 5));
        ASSERT_TRUE(DeliverUntil(Comm, Sink, [&] { return Codec.ParsedLengths.size() > parsed; }));
        // The length is given because the text contains a zero byte; without it the string would
        // end after the first character.
        Deliver(std::string("\xff\x00~noise\r", 9));
        Ticks(3);
    }
    EXPECT_EQ(UpsTable[5].CommState, CommCommunicating);
    // The noise arrives after the good reply in each round, so a zero here means that neither it
    // nor the ticks behind it were held against the unit.
    EXPECT_EQ(UpsTable[5].FailCount, 0);
    EXPECT_EQ(UpsTable[5].OkCount, requests);
    EXPECT_EQ(UpsTable[5].RecvCount, 2 * requests) << "noise counts as a frame of the device";
    EXPECT_EQ(CommDebug.RxFrames, 2 * requests);
    EXPECT_EQ(CommDebug.RxGood, requests);
    EXPECT_EQ(DbgCnt[0], requests);
    EXPECT_EQ(RxLedCount, LedOnCount);
    const std::vector<std::pair<int, int>> expected{{0, 20}, {0, 23}, {5, 22}};
    EXPECT_EQ(CommEvents(), expected);
}

TEST_F(PollEngineTest, ChunkLongerThanTheReceiveBufferIsCut) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    TickUntilSent(1);
    std::string chunk(1000, '\0');
    // A period of 251 does not divide the buffer size, so bytes taken from the wrong place in the
    // chunk would differ: position 400, the first one cut off, holds 149.
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>(i % 251);
    Deliver(chunk);
    // One call with 400 bytes: the other 600 are dropped, not parsed as a second chunk.
    EXPECT_EQ(Codec.ParsedLengths, std::vector<int>{400});
    EXPECT_EQ(std::string(RxBuffer.begin(), RxBuffer.end()), chunk.substr(0, RxBufferSize));
    EXPECT_EQ(CommDebug.RxFrames, 1);
    EXPECT_EQ(DbgCnt[0], 1);
    EXPECT_EQ(UpsTable[5].RecvCount, 1);
}

// The engine counts a rejected chunk by the letter the codec's verdict
// names, for the trace window and the bus health alike; a reject without a
// letter is counted as "other" and under no letter.
TEST_F(PollEngineTest, RejectedChunksAreCountedByTheLetterOfTheVerdict) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    TickUntilSent(1);
    Deliver(Frame('R', 7)); // another unit's reply: "C"
    Deliver("garbage");     // no letter
    Deliver(Frame('R', 7));
    std::array<int32_t, 10> letters{};
    letters[ErrAddress] = 2;
    EXPECT_EQ(CommDebug.ErrCnt, letters);
    // Booked to unit 5, which was asked, although the frame carried address 7.
    EXPECT_EQ(BusHealth.Units[5].Rejects[ErrAddress], 2u);
    EXPECT_EQ(BusHealth.Units[5].Rejects[RejectOther], 1u);
    EXPECT_EQ(DbgCnt[0], 3);
    Deliver(Frame('R', 5));
    // A good reply neither adds to the letter counts nor clears them.
    EXPECT_EQ(CommDebug.ErrCnt, letters);
    EXPECT_EQ(CommDebug.RxGood, 1);
}

TEST_F(PollEngineTest, ProtocolWithoutCodecBuildsNothingAndRejectsEverything) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    for (uint8_t protocol : {1, 4, 255}) {
        UserPara.PortInfo.Protocol = protocol;
        // The step stays at building, so each tick tries again and polling can start as soon as
        // the protocol has a codec.
        EXPECT_EQ(Ticks(3), (std::vector<uint8_t>(3, StepBuildPoll))) << int(protocol);
        Deliver(Frame('R', 5));
    }
    EXPECT_EQ(CommDebug.TxFrames, 0);
    EXPECT_EQ(DbgCnt[0], 3);
    // The three chunks were counted as rejected without a call to the test codec.
    EXPECT_TRUE(Codec.ParsedLengths.empty());
}

// ---------------------------------------------------------------------------
// Manual mode, queued commands, search.

TEST_F(PollEngineTest, ManualModeLetsTheRequestInProgressFinishAndBuildsNoMore) {
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    // Builds the request but does not send it yet, so the one frame counted below went out after
    // manual mode was switched on.
    Ticks(1);
    ManualSendMode = 255;
    Ticks(12);
    EXPECT_EQ(CommDebug.TxFrames, 1) << "the request in progress was transmitted";
    EXPECT_EQ(Ticks(30), (std::vector<uint8_t>(30, StepIdle)));
    EXPECT_EQ(CommDebug.TxFrames, 1);

    const uint8_t frame[] = {1, 3, 0, 0, 0, 10};
    EXPECT_TRUE(Engine.SendManualFrame(frame, sizeof frame));
    EXPECT_EQ(Engine.TxLength, 6);
    EXPECT_EQ(CommDebug.TxFrames, 2);
    EXPECT_EQ(TxLedCount, LedOnCount);
    // The manual frame reaches the line as its six bytes exactly, with nothing appended, behind
    // the two bytes of the earlier query.
    EXPECT_EQ(Pty.Read(8, 5s), Frame('Q', 5) + std::string(frame, frame + 6));

    // One byte more than fits. The length has to be checked before copying, which the first byte
    // left from the previous frame confirms.
    const std::vector<uint8_t> tooLong(TxBufferSize + 1, 0x55);
    EXPECT_FALSE(Engine.SendManualFrame(tooLong.data(), tooLong.size()));
    EXPECT_EQ(CommDebug.TxFrames, 2);
    EXPECT_EQ(TxBuffer[0], 1) << "TxBuffer untouched";

    ManualSendMode = 0;
    Ticks(1);
    EXPECT_EQ(Engine.EngineStep, StepBuilt);
}

TEST_F(PollEngineTest, QueuedCommandGoesAheadOfPollingToItsSlave) {
    AddDevice(5);
    // Placed in a later slot, so the engine has to look past the first ones. Slave 9 is not in the
    // device list; a command does not need it to be.
    CommandQueue[3] = {255, 9, 6, 40004, 1};
    ASSERT_TRUE(Engine.Start());
    Ticks(2);
    EXPECT_EQ(EquipList.PollAddress, 9);
    EXPECT_EQ(CommandQueue[3].Pending, 0);
    EXPECT_EQ(UpsTable[9].SendCount, 1) << "the transmission counts against the slave";
    EXPECT_EQ(UpsTable[5].SendCount, 0);
    Deliver(Frame('R', 9));
    EXPECT_EQ(UpsTable[9].OkCount, 1);
    TickUntilSent(2);
    EXPECT_EQ(Pty.Read(4, 5s), Frame('W', 9) + Frame('Q', 5));
}

TEST_F(PollEngineTest, SearchProbesEachAddressOnceAndReportsTheAnswers) {
    AddDevice(5);
    std::vector<int> found;
    uint8_t current = 2;
    const uint8_t last = 4;
    // Hands out 3, then 4. The third call clears SearchMode and returns 5, which must not be
    // probed: the engine has to look at the mode again after the call, and the line shows only the
    // probes for 3 and 4.
    SearchHooks.NextSearchAddress = [&] {
        if (++current > last)
            SearchMode = 0;
        return current;
    };
    SearchHooks.DeviceFound = [&](uint8_t address) { found.push_back(address); };
    ASSERT_TRUE(Engine.Start());
    // Set after Start, because Start clears the mode.
    SearchMode = 255;

    std::vector<uint8_t> steps = Ticks(1);
    EXPECT_EQ(steps.back(), StepBuilt);
    EXPECT_EQ(SearchAddress, 3);
    TickUntilSent(1);
    Deliver(Frame('R', 3));
    TickUntilSent(2);
    Ticks(12); // address 4 stays silent
    EXPECT_EQ(Engine.EngineStep, StepSearchEnded);
    EXPECT_EQ(SearchMode, 0);
    EXPECT_EQ(found, std::vector<int>{3});
    EXPECT_EQ(Pty.Read(4, 5s), Frame('P', 3) + Frame('P', 4));
    Ticks(1);
    EXPECT_EQ(Engine.EngineStep, StepBuilt) << "polling resumes";
    EXPECT_EQ(EquipList.PollAddress, 5);
}

// No hook is set here, so the engine has to check for one before calling it, and must clear
// SearchMode itself or polling would stay blocked.
TEST_F(PollEngineTest, SearchWithoutASearchWindowEndsAtOnce) {
    ASSERT_TRUE(Engine.Start());
    SearchMode = 255;
    Ticks(1);
    EXPECT_EQ(Engine.EngineStep, StepSearchEnded);
    EXPECT_EQ(SearchMode, 0);
}

// ---------------------------------------------------------------------------
// Data log timer.

// The port open, nothing on the bus asked, and one unit holding a reading:
// the data log's timing alone decides what is written.
void HoldReading(uint8_t address) {
    // Sets both conditions the data log asks for: the unit is communicating and its values are
    // valid.
    UpsTable[address].CommState = CommCommunicating;
    UpsTable[address].DataValid = 1;
}

TEST_F(PollEngineTest, DataLogIsOffWithRecIntervalZero) {
    // An empty query keeps the engine from transmitting. Otherwise the silent unit would fall out
    // of the communicating state during the long run, and that would stop the log instead of the
    // timer.
    Engine.Codecs[0].BuildQuery = [] { return TBuiltQuery{}; };
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    HoldReading(5);
    Ticks(2000);
    EXPECT_TRUE(DataRecords().empty());
    EXPECT_EQ(Engine.RecCountdown, 0);
}

TEST_F(PollEngineTest, DataLogWritesOnTheFirstTickThenEveryIntervalPlusOne) {
    Engine.Codecs[0].BuildQuery = [] { return TBuiltQuery{}; };
    UserPara.RecInterval = 600;
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    HoldReading(5);
    // (ticks so far, records expected)
    const std::pair<int, std::size_t> rows[] = {{1, 1}, {601, 1}, {602, 2}, {1202, 2}, {1203, 3}};
    int done = 0;
    for (const auto& [ticks, records] : rows) {
        Ticks(ticks - done);
        done = ticks;
        EXPECT_EQ(DataRecords().size(), records) << "after " << ticks << " ticks";
    }
    Engine.RecCountdown = 0; // the data log dialog saved: sample at once
    Ticks(1);
    EXPECT_EQ(DataRecords().size(), 4u);
}

TEST_F(PollEngineTest, DataLogRecordsOnlyUnitsWithAReadingInListOrder) {
    ASSERT_TRUE(Engine.Start());
    // Units 3 and 4 each miss one of the two conditions, state and valid reading, so each
    // condition is tested by itself.
    for (uint8_t address : {7, 3, 9, 4})
        AddDevice(address);
    UpsTable[7].CommState = CommCommunicating;
    UpsTable[7].DataValid = 1;
    UpsTable[7].InputVoltA = 230.5;
    UpsTable[3].CommState = CommError;
    UpsTable[3].DataValid = 1;
    UpsTable[9].CommState = CommCommunicating;
    UpsTable[9].DataValid = 1;
    UpsTable[9].BattCapacity = 88;
    UpsTable[4].CommState = CommCommunicating; // communicating, but no reading since the reset
    Engine.WriteDataLog();
    const auto records = DataRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Address, 7);
    EXPECT_EQ(records[0].Values, EncodeMeasureBlock(UpsTable[7]));
    EXPECT_EQ(records[1].Address, 9);
    EXPECT_EQ(records[1].Values, EncodeMeasureBlock(UpsTable[9]));
}

// Close COM, a name with no device, or an adapter gone: the rounds go on
// counting and log nothing; after a reopen a unit is logged only once it has
// answered again, never with what it held before.
TEST_F(PollEngineTest, DataLogLeavesAGapWhileThePortIsClosedAndUntilTheUnitAnswers) {
    Engine.Codecs[0].BuildQuery = [] { return TBuiltQuery{}; };
    UserPara.RecInterval = 1;
    AddDevice(5);
    ASSERT_TRUE(Engine.Start());
    struct Step {
        const char* what;
        std::function<void()> act;
        // Records written in total up to and including this step, not by this step alone.
        std::size_t records;
    };
    // The order matters, as each step starts from the port and readings the previous one left. A
    // count that stays the same means the round passed without writing.
    const Step steps[] = {
        {"reading held", [] { HoldReading(5); }, 1},
        {"Close COM", [this] { Engine.CloseComm(); }, 1},
        {"held values while closed", [] { HoldReading(5); }, 1},
        {"Open COM, no answer yet", [this] { Engine.OpenComm(); }, 1},
        {"the unit answered", [] { HoldReading(5); }, 2},
        {"Close and Open between two rounds",
         [this] {
             // No tick runs between these calls, so the reading must be dropped by closing and
             // reopening itself, without a tick having seen the port closed.
             HoldReading(5);
             Engine.CloseComm();
             Engine.OpenComm();
         },
         2},
        {"no device by that name",
         [this] {
             UserPara.PortInfo.ComName = "";
             Engine.OpenComm();
             HoldReading(5);
         },
         2},
    };
    for (const Step& step : steps) {
        step.act();
        // With an interval of 1 a round comes on alternate ticks, so two ticks hold exactly one
        // round for each step.
        Ticks(2);
        EXPECT_EQ(DataRecords().size(), step.records) << step.what;
    }
}

TEST_F(PollEngineTest, TickWritesTheTimerDiagnostics) {
    UserPara.PortInfo.ComName = "";
    ASSERT_TRUE(Engine.Start());
    Ticks(7);
    EXPECT_EQ(DbgVal[DbgEngineTimerInterval], EngineTimerInterval);
    EXPECT_EQ(DbgVal[DbgEngineTicks], 7);
}

} // namespace
