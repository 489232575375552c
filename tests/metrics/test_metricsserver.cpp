// The endpoint's HTTP side against good and bad clients on a real loopback
// socket: every request gets a clear answer or is dropped, and a scrape still
// works afterwards.

#include "metrics/MetricsServer.h"
#include "tests/metrics/MetricsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a live TMetricsServer and talks to it over raw sockets with the helpers of the fixture
// header. Each fixture test gets a hub and a server of its own, and SetUp publishes the two-unit
// snapshot before the body runs. The bodies misbehave as clients and call ExpectScrapeWorks to
// show that a normal scrape still gets through. The two tests outside the fixture cover what comes
// before serving: a port that is already taken, and the parsing of the listen setting, which needs
// no socket.
class MetricsServerTest : public ::testing::Test {
protected:
    // Must stay declared before Server, which is built on it: members are destroyed in reverse
    // order, so the hub outlives the server.
    TSnapshotHub Hub;
    // Port 0 lets the system pick a free port, and Server.Port() tells which one it was.
    TMetricsServer Server{TListenAddress{INADDR_LOOPBACK, 0}, Hub, "1.0", 1};

    void SetUp() override { Hub.Publish(TwoUnits()); }

    void ExpectScrapeWorks() {
        const std::string answer = Get(Server.Port(), "/metrics");
        // rfind from position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
        EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
        EXPECT_NE(answer.find("\npelmora_up{address=\"3\""), std::string::npos);
    }
};

TEST_F(MetricsServerTest, AnswersEachRequestClearly) {
    ExpectScrapeWorks();
    // An empty status means that not a single byte may come back. The HTTP/9.9 request does not
    // ask for a close, so its Exchange ends when the server closes or after the 5 s wait.
    const std::pair<std::string, const char*> cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 404"},
        {"POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc",
         "HTTP/1.1 405"},
        {"DELETE /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 405"},
        {"GARBAGE\r\n\r\n", ""}, // no request line: dropped without a word
        {"GET\r\n\r\n", ""},
        {"GET /metrics HTTP/9.9\r\nHost: x\r\n\r\n", "HTTP/1.1 505"},
        {"HEAD /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
    };
    for (const auto& [request, status] : cases) {
        const std::string answer = Exchange(Server.Port(), request);
        if (*status)
            EXPECT_EQ(answer.rfind(status, 0), 0u) << request << "\n" << answer.substr(0, 120);
        else
            EXPECT_EQ(answer, "") << request;
    }
    // Exchange also gives "" when it cannot connect, so the empty answers above prove a drop only
    // together with this scrape.
    ExpectScrapeWorks();
}

TEST_F(MetricsServerTest, OversizedRequestsAreTurnedAway) {
    // The padding sits in the query, so the path is still /metrics and only the length is unusual.
    const std::string longPath = "GET /metrics?" + std::string(64 * 1024, 'a') +
                                 " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string longHeader =
        "GET /metrics HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(64 * 1024, 'b') +
        "\r\nConnection: close\r\n\r\n";
    // 4000 short headers come to about 42 KB, less than either padded request, so here it is the
    // number of headers that stands out.
    const std::string manyHeaders = [] {
        std::string r = "GET /metrics HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 4000; ++i)
            r += "X-" + std::to_string(i) + ": y\r\n";
        return r + "\r\n";
    }();
    for (const std::string& request : {longPath, longHeader, manyHeaders}) {
        // If the server closes while the request is still being sent, SendAll fails and the answer
        // is "" as well.
        const std::string answer = Exchange(Server.Port(), request);
        // An answer, if any, is an error; the server may also just close.
        if (!answer.empty()) {
            EXPECT_EQ(answer.rfind("HTTP/1.1 4", 0), 0u) << answer.substr(0, 120);
        }
    }
    ExpectScrapeWorks();
}

// A client that never finishes its request is dropped after the idle time
// (1 s here); meanwhile other clients are served.
TEST_F(MetricsServerTest, ASlowClientIsDroppedAndOthersAreServed) {
    const int slow = ConnectLocal(Server.Port());
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(SendAll(slow, "GET /metr"));
    ExpectScrapeWorks();
    // ReadUntilClosed returns "" both on a close and when its 10 s run out. The poll below tells
    // them apart: a closed connection is readable at once, an open silent one gives 0.
    EXPECT_EQ(ReadUntilClosed(slow, 10000), "") << "dropped without an answer";
    pollfd p{slow, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1) << "the server closed the connection";
    ::close(slow);
}

// More connections than the limit: the extra ones are closed at once; when
// the flood ends, scrapes are served again.
TEST_F(MetricsServerTest, AFloodOfConnectionsIsBounded) {
    std::vector<int> flood;
    // A connect can succeed before the server has accepted it, so a refused client shows up only
    // later, as an end of stream. Failed connects are kept as -1 and skipped below.
    for (unsigned i = 0; i < MetricsConnectionLimit + 16; ++i)
        flood.push_back(ConnectLocal(Server.Port()));
    int closedAtOnce = 0;
    for (int fd : flood) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        if (fd >= 0 && ::poll(&p, 1, 200) == 1 && ::recv(fd, &byte, 1, 0) <= 0)
            ++closedAtOnce;
    }
    // A lower bound, because connections within the limit may reach the idle time while the loop
    // waits up to 200 ms on each one.
    EXPECT_GE(closedAtOnce, 16);
    for (int fd : flood)
        if (fd >= 0)
            ::close(fd);
    ExpectScrapeWorks();
}

TEST(MetricsServer, APortInUseGivesAClearError) {
    TSnapshotHub hub;
    TMetricsServer first{TListenAddress{INADDR_LOOPBACK, 0}, hub, "1.0"};
    try {
        TMetricsServer second{TListenAddress{INADDR_LOOPBACK, first.Port()}, hub, "1.0"};
        FAIL() << "two servers on one port";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Metrics endpoint: cannot listen on 127.0.0.1:" + std::to_string(first.Port()) +
                      ": Address already in use");
    }
}

TEST(MetricsListen, ParsesTheSetting) {
    // Ipv4 is in host byte order, as INADDR_LOOPBACK is. Ok false with an empty Error is the empty
    // setting: no address, but no complaint either.
    struct TCase {
        const char* Value;
        bool Ok;
        uint32_t Ipv4;
        uint16_t Port;
        const char* Error;
    };
    const TCase cases[] = {
        {"127.0.0.1:9757", true, INADDR_LOOPBACK, 9757, ""},
        {" localhost:80 ", true, INADDR_LOOPBACK, 80, ""},
        {"0.0.0.0:9757", true, 0, 9757, ""},
        {"", false, 0, 0, ""},
        {"9757", false, 0, 0, "Metrics Listen \"9757\" is not host:port"},
        {"127.0.0.1:99999", false, 0, 0, "Metrics Listen \"127.0.0.1:99999\": bad port"},
        {"127.0.0.1:", false, 0, 0, "Metrics Listen \"127.0.0.1:\": bad port"},
        {"example.org:9757", false, 0, 0,
         "Metrics Listen \"example.org:9757\": the host must be an IPv4 address or localhost"},
    };
    for (const TCase& c : cases) {
        // Fresh for each case, so a successful parse must leave it empty to match.
        std::string error;
        const std::optional<TListenAddress> at = ParseListen(c.Value, error);
        EXPECT_EQ(at.has_value(), c.Ok) << c.Value;
        EXPECT_EQ(error, c.Error) << c.Value;
        if (at) {
            EXPECT_EQ(at->Ipv4, c.Ipv4) << c.Value;
            EXPECT_EQ(at->Port, c.Port) << c.Value;
        }
    }
}

} // namespace
