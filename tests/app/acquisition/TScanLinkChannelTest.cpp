// The link's socket: who may connect, frames to the handler and replies
// back, a Send that waits while other frames arrive, partners that die,
// misbehave or flood.

#include "app/acquisition/TScanLinkChannel.h"

#include "tests/app/acquisition/TScanLinkTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>
#include <vector>

namespace tscan = calyra::tscan;
using linktest::WaitFor;

namespace {

// Builds a frame of kind Post with serial 0. The tests also hand such frames to Send; their
// partners answer with the serial they read from the socket, not with this 0.
tscan::TFrame Posted(tscan::TScanMessage message, std::int64_t w = 0, std::int64_t l = 0, std::string text = {}) {
    return {tscan::TFrameKind::Post, message, 0, w, l, std::move(text)};
}

// A channel listening on a path of its own, recording what its handler saw.
struct ListeningChannel {
    // The handlers capture this object's address, so it has to stay where it was built. The Qt
    // application must exist before the channel listens.
    explicit ListeningChannel(const char* name) : path(linktest::SocketPath(name)) {
        docviewtest::EnsureQtApp();
        EXPECT_TRUE(channel.Listen(path));
        channel.SetFrameHandler([this](const tscan::TFrame& frame) {
            seen.push_back(frame);
            texts.push_back(channel.CurrentText() ? *channel.CurrentText() : "<none>");
            // Read anew for each frame, so a test sets result before the partner sends. It becomes
            // the WParam of the reply to a Send.
            return result;
        });
        channel.SetDisconnectedHandler([this] { ++gone; });
    }

    std::string path;
    calyra::TScanLinkChannel channel;
    std::vector<tscan::TFrame> seen;
    std::vector<std::string> texts;
    std::int64_t result = 0;
    int gone = 0;
};

TEST(TScanLinkChannelTest, OnlyTheExpectedProcessIsAcceptedAndOnlyOneAtATime) {
    ListeningChannel link("peers");
    // Nobody expected: refused.
    const int stranger = linktest::Connect(link.path);
    // The connection itself succeeds even for a stranger. The channel refuses afterwards by
    // closing it, which the other end sees as the end of the stream.
    ASSERT_GE(stranger, 0);
    ASSERT_TRUE(WaitFor([&] { return link.channel.RefusedConnections() == 1; }));
    EXPECT_TRUE(linktest::SeesEnd(stranger));
    ::close(stranger);

    // Another process expected (the one that started the tests): still refused.
    link.channel.SetExpectedPeer(getppid());
    const int notThatOne = linktest::Connect(link.path);
    ASSERT_TRUE(WaitFor([&] { return link.channel.RefusedConnections() == 2; }));
    EXPECT_TRUE(linktest::SeesEnd(notThatOne));
    ::close(notThatOne);
    EXPECT_FALSE(link.channel.IsConnected());

    // This process expected: accepted; a second connection of it is not.
    link.channel.SetExpectedPeer(getpid());
    const int partner = linktest::Connect(link.path);
    ASSERT_TRUE(WaitFor([&] { return link.channel.IsConnected(); }));
    EXPECT_EQ(link.channel.ConnectedPeer(), getpid());
    const int second = linktest::Connect(link.path);
    ASSERT_TRUE(WaitFor([&] { return link.channel.RefusedConnections() == 3; }));
    EXPECT_TRUE(linktest::SeesEnd(second));
    ::close(second);
    // Turning away the second connection must leave the first one untouched.
    EXPECT_TRUE(link.channel.IsConnected());
    EXPECT_TRUE(link.seen.empty());
    ::close(partner);
    // The three refused connections do not count as disconnections: gone reaches exactly 1, for
    // the accepted partner.
    ASSERT_TRUE(WaitFor([&] { return link.gone == 1; }));
}

TEST(TScanLinkChannelTest, FramesReachTheHandlerWithTheirTextAndSentOnesAreAnswered) {
    ListeningChannel link("frames");
    link.channel.SetExpectedPeer(getpid());
    link.result = 42;
    const int partner = linktest::Connect(link.path);
    // The frames may be written before the channel has accepted the connection, as the socket
    // holds them until they are read.
    ASSERT_TRUE(linktest::WriteFrame(partner, Posted(tscan::tmTrimRecording, 5, 6, "posted text")));
    // The text holds two NUL-terminated parts, so its length is given: 2 + 1 + 7 + 1 = 11.
    ASSERT_TRUE(linktest::WriteFrame(
        partner, {tscan::TFrameKind::Send, tscan::tmSaveRecording, 77, 1, 0, std::string("id\0comment\0", 11)}));
    ASSERT_TRUE(WaitFor([&] { return link.seen.size() == 2; }));
    // The first frame to come back already belongs to serial 77, although the posted frame was
    // handled earlier. A Post gets no reply.
    const auto reply = linktest::ReadFrame(partner);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->Kind, tscan::TFrameKind::Reply);
    EXPECT_EQ(reply->Serial, 77u);
    EXPECT_EQ(reply->WParam, 42);

    ASSERT_EQ(link.seen.size(), 2u);
    EXPECT_EQ(link.seen[0].Message, tscan::tmTrimRecording);
    EXPECT_EQ(link.seen[0].WParam, 5);
    EXPECT_EQ(link.seen[0].LParam, 6);
    EXPECT_EQ(link.texts[0], "posted text");
    EXPECT_EQ(link.texts[1], std::string("id\0comment\0", 11));
    // Outside a handler there is no text.
    EXPECT_EQ(link.channel.CurrentText(), nullptr);
    // A reply nobody waits for and start arguments from the partner are not handled.
    ASSERT_TRUE(linktest::WriteFrame(partner, {tscan::TFrameKind::Reply, tscan::tmRecord, 3, 1, 0, {}}));
    ASSERT_TRUE(linktest::WriteFrame(partner, {tscan::TFrameKind::StartArguments, 0, 0, 0, 0, "-fX"}));
    // This frame marks the end of the two ignored ones. Frames are taken in order, so once it is
    // the third one seen, the reply and the start arguments have been passed over.
    ASSERT_TRUE(linktest::WriteFrame(partner, Posted(tscan::tmResize)));
    ASSERT_TRUE(WaitFor([&] { return link.seen.size() == 3; }));
    EXPECT_EQ(link.seen[2].Message, tscan::tmResize);
    ::close(partner);
}

TEST(TScanLinkChannelTest, FramesArrivingDuringASendAreHandledAfterItInOrder) {
    ListeningChannel link("queued");
    link.channel.SetExpectedPeer(getpid());
    // Send blocks the test's thread, so the partner answers from its own. It writes both posts
    // ahead of the reply, which makes them arrive while the Send is still waiting.
    linktest::ThreadPartner partner(link.path, [](int fd) {
        const auto sent = linktest::ReadFrame(fd);
        if (!sent) {
            return;
        }
        linktest::WriteFrame(fd, Posted(tscan::tmALine, 1));
        linktest::WriteFrame(fd, Posted(tscan::tmBLine, 2));
        linktest::WriteFrame(fd, {tscan::TFrameKind::Reply, sent->Message, sent->Serial, 7, 0, {}});
        linktest::SeesEnd(fd); // stays until the channel lets it go
    });
    ASSERT_TRUE(WaitFor([&] { return link.channel.IsConnected(); }));
    const std::int64_t result = link.channel.Send(Posted(tscan::tmRecord, 1));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(link.seen.empty()); // nothing handled while the Send waited
    ASSERT_TRUE(WaitFor([&] { return link.seen.size() == 2; }));
    EXPECT_EQ(link.seen[0].Message, tscan::tmALine);
    EXPECT_EQ(link.seen[1].Message, tscan::tmBLine);
    // Lets the partner's SeesEnd return, so that its thread can finish.
    link.channel.Close();
}

TEST(TScanLinkChannelTest, APartnerThatDiesOrKeepsSilentGivesZero) {
    ListeningChannel link("dies");
    link.channel.SetExpectedPeer(getpid());
    {
        // The partner reads the request and its function returns, which ends the connection
        // without a reply.
        linktest::ThreadPartner dies(link.path, [](int fd) { linktest::ReadFrame(fd); });
        ASSERT_TRUE(WaitFor([&] { return link.channel.IsConnected(); }));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(link.channel.Send(Posted(tscan::tmRecord, 1)), 0);
        // It did not wait for the whole time-out once the partner was gone.
        EXPECT_LT(std::chrono::steady_clock::now() - before,
                  std::chrono::milliseconds(calyra::TScanLinkChannel::kSendTimeoutMs));
        EXPECT_FALSE(link.channel.IsConnected());
        ASSERT_TRUE(WaitFor([&] { return link.gone == 1; }));
    }
    linktest::ThreadPartner silent(link.path, [](int fd) {
        linktest::ReadFrame(fd); // and no answer
        linktest::SeesEnd(fd, 5000);
    });
    ASSERT_TRUE(WaitFor([&] { return link.channel.IsConnected(); }));
    // The short time-out of 100 ms keeps the test quick. Silence gives the same 0 as a lost
    // partner, but the connection stays open, as the next line checks.
    EXPECT_EQ(link.channel.Send(Posted(tscan::tmRecord, 0), 100), 0);
    EXPECT_TRUE(link.channel.IsConnected());
    // Without a partner nothing goes out.
    link.channel.Close();
    EXPECT_FALSE(link.channel.Post(Posted(tscan::tmRecord)));
    EXPECT_EQ(link.channel.Send(Posted(tscan::tmRecord)), 0);
}

TEST(TScanLinkChannelTest, MalformedOrOversizedFramesCloseTheConnection) {
    // Only the header is kept, with no text behind it. The channel therefore has to reject the
    // announced length itself and must not wait for that much text.
    std::string oversized = tscan::EncodeFrame(Posted(tscan::tmRecord)).substr(0, tscan::kFrameHeaderSize);
    oversized[25] = '\x7F'; // a text length far over the bound
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last entry states its length of 4 because the bytes include a NUL, at which a plain
    // literal would end.
    const Case cases[] = {
        {"garbage", "\x01\x02garbage bytes that are no frame"},
        {"oversized", oversized},
        {"unknown message", std::string("CL\x00\x40", 4) + std::string(40, '\0')},
    };
    for (const Case& c : cases) {
        // A new channel for each case, so that seen and gone start from zero.
        ListeningChannel link("malformed");
        link.channel.SetExpectedPeer(getpid());
        const int partner = linktest::Connect(link.path);
        // A good frame goes first to show that bad bytes after it do not take it back.
        ASSERT_TRUE(linktest::WriteFrame(partner, Posted(tscan::tmResize, 1)));
        ASSERT_TRUE(linktest::WriteBytes(partner, c.bytes));
        ASSERT_TRUE(WaitFor([&] { return link.gone == 1; })) << c.what;
        EXPECT_FALSE(link.channel.IsConnected()) << c.what;
        EXPECT_TRUE(linktest::SeesEnd(partner)) << c.what;
        // The good frame before it was still handled.
        ASSERT_EQ(link.seen.size(), 1u) << c.what;
        EXPECT_EQ(link.seen[0].Message, tscan::tmResize);
        ::close(partner);
    }
}

TEST(TScanLinkChannelTest, AFloodIsBoundedAndSentFramesBeyondTheBoundAreAnsweredZero) {
    ListeningChannel link("flood");
    link.channel.SetExpectedPeer(getpid());
    link.result = 1;
    // Must be larger than kMaxQueuedFrames, or no frame would be dropped.
    constexpr int kFlood = 3000;
    // Starts at -1 for no answer at all; -2 means that an answer came for a different serial.
    std::int64_t lateAnswer = -1;
    linktest::ThreadPartner partner(link.path, [&lateAnswer](int fd) {
        const auto sent = linktest::ReadFrame(fd);
        if (!sent) {
            return;
        }
        std::string bytes;
        for (int i = 0; i < kFlood; ++i) {
            bytes += tscan::EncodeFrame(Posted(tscan::tmSynchRecording, i));
        }
        // Placed behind the flood, so the queue is already full when this Send arrives. The reply
        // follows it, so the waiting Send must read through everything before it gets its 5.
        bytes += tscan::EncodeFrame({tscan::TFrameKind::Send, tscan::tmCloseMovie, 99, 0, 0, {}});
        bytes += tscan::EncodeFrame({tscan::TFrameKind::Reply, sent->Message, sent->Serial, 5, 0, {}});
        linktest::WriteBytes(fd, bytes);
        if (const auto answer = linktest::ReadFrame(fd)) {
            lateAnswer = answer->Serial == 99 ? answer->WParam : -2;
        }
        linktest::SeesEnd(fd);
    });
    ASSERT_TRUE(WaitFor([&] { return link.channel.IsConnected(); }));
    EXPECT_EQ(link.channel.Send(Posted(tscan::tmRecord, 1)), 5);
    // The 3000 posts and the one Send compete for the queue, which makes 3001 frames less the
    // bound. The reply goes to the waiting Send and takes no place.
    EXPECT_EQ(link.channel.DroppedFrames(), kFlood + 1 - calyra::TScanLinkChannel::kMaxQueuedFrames);
    ASSERT_TRUE(WaitFor([&] { return link.seen.size() == calyra::TScanLinkChannel::kMaxQueuedFrames; }));
    // The first frames are kept, in order.
    EXPECT_EQ(link.seen.front().WParam, 0);
    // The posts are numbered from 0 in WParam, so the last one kept has the bound less one.
    EXPECT_EQ(link.seen.back().WParam, static_cast<std::int64_t>(calyra::TScanLinkChannel::kMaxQueuedFrames) - 1);
    link.channel.Close();
    // lateAnswer is written on the partner's thread and may be read only after Join. Close comes
    // first because the partner stays until its connection ends.
    partner.Join();
    EXPECT_EQ(lateAnswer, 0); // the sent frame that did not fit was answered 0 at once
}

} // namespace
