// Bodies through the front gate: answers written in pieces reach the client piece
// by piece, large bodies arrive intact both ways, an upgraded connection becomes a
// tunnel, and a back-end that has gone answers 502 while the gate itself goes on.
#include "support/body_pattern.hpp"
#include "support/running_launcher.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

namespace vyn::test {
namespace {

constexpr std::size_t kLargeBody = 8 * 1024 * 1024;

class GateStreaming : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(launcher.ok()); }

    Request request(bhttp::verb method, std::string target) {
        return makeRequest(method, std::move(target), launcher.port());
    }

    RunningLauncher launcher;
};

std::string piece(int index) {
    return "data: piece " + std::to_string(index) + "\n\n";
}

// The back-end sends piece i+1 only after the test has seen piece i and asked for
// the next, so a gate that held anything back would leave the client waiting.
TEST_F(GateStreaming, EventStreamPiecesArriveOneByOne) {
    constexpr int kPieces = 4;
    auto connection = LoopbackConnection::open(launcher.port());
    ASSERT_TRUE(connection);
    ASSERT_FALSE(connection->send(request(bhttp::verb::get, "/stream?n=4&id=one-by-one")));
    auto parser = makeParser();
    ASSERT_FALSE(connection->receiveHeader(*parser));
    EXPECT_EQ(parser->get().result(), bhttp::status::ok);
    EXPECT_EQ(parser->get()[bhttp::field::content_type], "text/event-stream");

    std::string expected;
    for (int i = 0; i < kPieces; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        if (i > 0) {
            const auto next =
                fetch(launcher.port(), request(bhttp::verb::get, "/stream-next?id=one-by-one"));
            ASSERT_TRUE(next);
            ASSERT_EQ(next->result(), bhttp::status::ok);
        }
        expected += piece(i);
        while (parser->get().body().size() < expected.size())
            ASSERT_FALSE(connection->receiveSome(*parser));
        EXPECT_EQ(parser->get().body(), expected);
    }
    while (!parser->is_done())
        ASSERT_FALSE(connection->receiveSome(*parser));
    EXPECT_EQ(parser->get().body(), expected);
}

TEST_F(GateStreaming, LargeBodiesArriveIntactBothWays) {
    const std::string body = patternBytes(kLargeBody);
    const std::string digest = sha256Hex(body);

    {
        SCOPED_TRACE("upload with a length");
        Request upload = request(bhttp::verb::post, "/sink");
        upload.body() = body;
        const auto answer = fetch(launcher.port(), upload);
        ASSERT_TRUE(answer) << answer.error().message();
        const auto report = parseSink(answer->body());
        ASSERT_TRUE(report) << answer->body();
        EXPECT_EQ(report->length, body.size());
        EXPECT_EQ(report->sha256, digest);
    }
    {
        SCOPED_TRACE("upload in chunks");
        auto connection = LoopbackConnection::open(launcher.port());
        ASSERT_TRUE(connection);
        bhttp::request<bhttp::empty_body> header{bhttp::verb::post, "/sink", 11};
        header.set(bhttp::field::host, "127.0.0.1:" + std::to_string(launcher.port()));
        ASSERT_FALSE(connection->sendChunked(header, body, 100000));
        const auto answer = connection->receive();
        ASSERT_TRUE(answer) << answer.error().message();
        const auto report = parseSink(answer->body());
        ASSERT_TRUE(report) << answer->body();
        EXPECT_EQ(report->length, body.size());
        EXPECT_EQ(report->sha256, digest);
    }
    for (const char* target : {"/blob?size=8388608", "/blob?size=8388608&chunked=1"}) {
        SCOPED_TRACE(target);
        const auto answer = fetch(launcher.port(), request(bhttp::verb::get, target));
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->result(), bhttp::status::ok);
        EXPECT_EQ(answer->body().size(), body.size());
        EXPECT_EQ(sha256Hex(answer->body()), digest);
    }
}

TEST_F(GateStreaming, WebSocketUpgradeBecomesATunnel) {
    auto connection = LoopbackConnection::open(launcher.port());
    ASSERT_TRUE(connection);
    Request upgrade = request(bhttp::verb::get, "/upgrade-echo");
    upgrade.set(bhttp::field::connection, "Upgrade");
    upgrade.set(bhttp::field::upgrade, "websocket");
    upgrade.set(bhttp::field::sec_websocket_version, "13");
    upgrade.set(bhttp::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    ASSERT_FALSE(connection->send(upgrade));
    auto parser = makeParser();
    ASSERT_FALSE(connection->receiveHeader(*parser));
    ASSERT_EQ(parser->get().result(), bhttp::status::switching_protocols);
    EXPECT_EQ(parser->get()[bhttp::field::sec_websocket_accept], "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");

    for (const std::string message : {"first message", "second, longer message"}) {
        ASSERT_FALSE(connection->sendRaw(message));
        std::string echoed;
        while (echoed.size() < message.size()) {
            const auto bytes = connection->receiveRawSome();
            ASSERT_TRUE(bytes) << bytes.error().message();
            echoed += *bytes;
        }
        EXPECT_EQ(echoed, message);
    }
}

TEST_F(GateStreaming, BackendGoneAnswers502WhileTheGateGoesOn) {
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);
    ASSERT_GT(info->pid, 0);
    ASSERT_NE(info->port(), 0);
    // A warm connection to the back-end must not outlive it unnoticed.
    ASSERT_TRUE(fetch(launcher.port(), request(bhttp::verb::get, "/echo")));
    ASSERT_EQ(::kill(info->pid, SIGKILL), 0);
    for (int i = 0; i < 250 && !refusesConnections(info->port()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(refusesConnections(info->port()));

    auto connection = LoopbackConnection::open(launcher.port());
    ASSERT_TRUE(connection);
    for (const char* target : {"/echo", "/", "/__ping"}) {
        SCOPED_TRACE(target);
        ASSERT_FALSE(connection->send(request(bhttp::verb::get, target)));
        const auto answer = connection->receive();
        ASSERT_TRUE(answer) << answer.error().message();
        if (std::string_view(target) == "/__ping") {
            EXPECT_EQ(answer->result(), bhttp::status::ok);
            EXPECT_EQ(answer->body(), "vyn-invoice");
        } else {
            EXPECT_EQ(answer->result(), bhttp::status::bad_gateway);
            EXPECT_EQ(answer->body(), "");
        }
    }
}

} // namespace
} // namespace vyn::test
