// The local password reset through the real launcher, from this computer: what the
// caller gets, what reaches the back-end, the journal and the key file.
#include "core/messages.hpp"
#include "reset/installation_key.hpp"
#include "reset/key_verifier.hpp"
#include "reset/normalised_key.hpp"
#include "support/body_pattern.hpp"
#include "support/running_launcher.hpp"
#include "support/text_files.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace vyn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace json = boost::json;

constexpr std::string_view kResetPath = "/api/password/reset-local";
constexpr std::string_view kKey = "ABCD-1234-EFGH";
constexpr std::string_view kVerifiedLine = "local password reset: key verified";
constexpr std::string_view kWrongKeyLine = "local password reset: wrong key";
// The wrong-key wait is one second; a little slack for the clocks of two processes.
constexpr auto kWaitAtLeast = 900ms;

struct Attempt {
    test::Response response;
    Clock::duration took{};
};

class ResetThroughLauncher : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(launcher_.ok()); }

    std::filesystem::path keyFile() { return launcher_.userDir() / kInstallationKeyFile; }
    void writeKeyFile(std::string_view content) { test::writeFile(keyFile(), content); }
    std::string readKeyFile() { return test::readFile(keyFile()); }
    // A verifier of the key that is cheap to check, so tests spend their time on
    // what they look at.
    void writeQuickVerifier(std::string_view key) {
        const auto verifier = makeKeyVerifier(normalisedKey(key), 1000);
        ASSERT_TRUE(verifier);
        writeKeyFile(formatKeyVerifier(*verifier) + "\n");
    }

    int journalCount(std::string_view message) {
        int count = 0;
        for (const auto& line : test::linesOf(test::readFile(launcher_.journalPath())))
            if (line.ends_with("] " + std::string(message))) ++count;
        return count;
    }

    test::Request resetRequest(std::string body,
                               std::string target = std::string(kResetPath)) const {
        auto request = test::makeRequest(bhttp::verb::post, std::move(target), launcher_.port());
        request.set(bhttp::field::content_type, "application/json");
        request.body() = std::move(body);
        request.prepare_payload();
        return request;
    }

    // One request on a fresh connection. The limit leaves room for a full-strength
    // key derivation, which takes seconds in a sanitizer build on a busy machine.
    Attempt attempt(test::Request request) const {
        const auto start = Clock::now();
        auto connection = test::LoopbackConnection::open(launcher_.port(), 60s);
        if (!connection) {
            ADD_FAILURE() << "connect: " << connection.error().message();
            return {};
        }
        if (const auto ec = connection->send(request)) {
            ADD_FAILURE() << "send: " << ec.message();
            return {};
        }
        auto response = connection->receive();
        const auto took = Clock::now() - start;
        EXPECT_TRUE(response) << response.error().message();
        return {response ? *response : test::Response{}, took};
    }

    static void expectBadKeyAfterTheWait(const Attempt& a, std::string_view what) {
        EXPECT_EQ(a.response.result_int(), 403) << what;
        EXPECT_EQ(a.response[bhttp::field::content_type], "application/json") << what;
        EXPECT_EQ(a.response.body(),
                  "{\"error\":\"" + std::string(message("reset_bad_key")) + "\"}\n")
            << what;
        EXPECT_GE(a.took, kWaitAtLeast) << what;
    }

    test::RunningLauncher launcher_;
};

// What the back-end says it received, from the stand-in's answer to an accepted reset.
std::optional<test::EchoReport> receivedBy(const json::value& answer) {
    const auto* received = answer.as_object().if_contains("received");
    return received ? test::parseEcho(json::serialize(*received)) : std::nullopt;
}

TEST_F(ResetThroughLauncher, AcceptedKeyForwardsTheSameBytesWithTheVerifiedMark) {
    writeQuickVerifier(kKey);
    const std::string padded = [] {
        // A body of exactly the limit: {"key":"...","pad":"xxx..."}
        std::string head = R"({"key":"abcd 1234 efgh","pad":")";
        return head + std::string(8192 - head.size() - 2, 'x') + "\"}";
    }();
    ASSERT_EQ(padded.size(), 8192u);

    struct Variant {
        std::string_view what;
        std::string body;
        bool chunked = false;
    };
    const Variant variants[] = {
        {"the key as given", R"({"key":"ABCD-1234-EFGH"})"},
        {"other case, spacing and member case", R"({"KEY":"abcd 1234 efgh","name":"Ana"})"},
        {"the last matching member wins", R"({"key":"wrong","Key":"a.b.c.d/1234/efgh"})"},
        {"a body of exactly 8192 bytes", padded},
        {"a chunked body", "{\"key\" : \"abcd\\u002d1234-efgh\", \"lang\":\"ro\"}", true},
    };
    int verified = journalCount(kVerifiedLine);
    for (const auto& v : variants) {
        const std::string target = std::string(kResetPath) + "?from=form&x=%41";
        auto request = resetRequest(v.body, target);
        request.set("X-Client-Note", "kept");
        // Client-sent marks never survive; the launcher sets its own.
        request.set("X-VYN-Key-OK", "0");
        request.set("X-VYN-Local", "0");

        boost::system::result<test::Response> response;
        if (v.chunked) {
            auto connection = test::LoopbackConnection::open(launcher_.port());
            ASSERT_TRUE(connection);
            bhttp::request<bhttp::empty_body> header{request.method(), request.target(), 11};
            for (const auto& field : request)
                if (field.name() != bhttp::field::content_length)
                    header.set(field.name_string(), field.value());
            ASSERT_FALSE(connection->sendChunked(header, v.body, 7));
            response = connection->receive();
        } else {
            response = test::fetch(launcher_.port(), request);
        }
        ASSERT_TRUE(response) << v.what << ": " << response.error().message();
        ASSERT_EQ(response->result_int(), 200) << v.what << ": " << response->body();

        const json::value answer = json::parse(response->body());
        EXPECT_TRUE(answer.at("ok").as_bool()) << v.what;
        const auto received = receivedBy(answer);
        ASSERT_TRUE(received) << v.what << ": " << response->body();
        EXPECT_EQ(received->method, "POST") << v.what;
        EXPECT_EQ(received->target, target) << v.what;
        EXPECT_EQ(received->bodyLength, v.body.size()) << v.what;
        EXPECT_EQ(received->bodySha256, test::sha256Hex(v.body)) << v.what;
        using Values = std::vector<std::string>;
        EXPECT_EQ(received->values("Content-Length"), Values{std::to_string(v.body.size())})
            << v.what;
        EXPECT_TRUE(received->values("Transfer-Encoding").empty()) << v.what;
        EXPECT_EQ(received->values("X-VYN-Key-OK"), Values{"1"}) << v.what;
        EXPECT_EQ(received->values("X-VYN-Local"), Values{"1"}) << v.what;
        EXPECT_EQ(received->values("X-VYN-Launch").size(), 1u) << v.what;
        EXPECT_EQ(received->values("X-Client-Note"), Values{"kept"}) << v.what;
        EXPECT_EQ(received->values("Content-Type"), Values{"application/json"}) << v.what;
        EXPECT_EQ(journalCount(kVerifiedLine), ++verified) << v.what;
    }
    EXPECT_EQ(journalCount(kWrongKeyLine), 0);
}

TEST_F(ResetThroughLauncher, OneByteOverTheLimitIsABadRequestAtOnce) {
    writeQuickVerifier(kKey);
    std::string head = R"({"key":"ABCD-1234-EFGH","pad":")";
    const std::string body = head + std::string(8193 - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(body.size(), 8193u);

    const Attempt a = attempt(resetRequest(body));
    EXPECT_EQ(a.response.result_int(), 400);
    EXPECT_EQ(a.response[bhttp::field::content_type], "application/json");
    EXPECT_EQ(a.response.body(), "{\"error\":\"Bad request\"}\n");
    EXPECT_LT(a.took, kWaitAtLeast);
    EXPECT_EQ(journalCount(kVerifiedLine) + journalCount(kWrongKeyLine), 0);
}

TEST_F(ResetThroughLauncher, RejectedAttemptsEachWaitTheirOwnSecondInParallel) {
    writeQuickVerifier(kKey);
    struct Case {
        std::string_view what;
        std::string body;
    };
    const Case cases[] = {
        {"not JSON", "key=ABCD-1234-EFGH"},
        {"no key member", R"({"other":"ABCD-1234-EFGH"})"},
        {"a key that is not text", R"({"key":12341234})"},
        {"not an object", R"(["ABCD-1234-EFGH"])"},
        {"an empty body", ""},
        {"a wrong key", R"({"key":"ABCD-1234-EFGX"})"},
        {"a prefix of the key", R"({"key":"ABCD-1234-EFG"})"},
        {"punctuation only", R"({"key":"-- .. --"})"},
    };
    const auto start = Clock::now();
    std::vector<std::future<Attempt>> attempts;
    for (const auto& c : cases) {
        auto request = resetRequest(c.body);
        request.set("X-VYN-Key-OK", "1"); // a client can't vouch for itself
        attempts.push_back(
            std::async(std::launch::async, [this, request] { return attempt(request); }));
    }
    // The launcher goes on serving while the attempts wait.
    std::this_thread::sleep_for(200ms);
    auto ping = test::fetch(launcher_.port(),
                            test::makeRequest(bhttp::verb::get, "/__ping", launcher_.port()));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->body(), "vyn-invoice");
    for (auto& a : attempts)
        EXPECT_NE(a.wait_for(0s), std::future_status::ready) << "an attempt ended before the ping";

    for (std::size_t i = 0; i < attempts.size(); ++i)
        expectBadKeyAfterTheWait(attempts[i].get(), cases[i].what);
    // Waited side by side, not one after another.
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(journalCount(kWrongKeyLine), static_cast<int>(std::size(cases)));
    EXPECT_EQ(journalCount(kVerifiedLine), 0);
}

TEST_F(ResetThroughLauncher, WithoutAKeyFileEveryAttemptIsRejected) {
    expectBadKeyAfterTheWait(attempt(resetRequest(R"({"key":"ABCD-1234-EFGH"})")), "no file");
    writeKeyFile("\n");
    expectBadKeyAfterTheWait(attempt(resetRequest(R"({"key":"ABCD-1234-EFGH"})")), "empty file");
    EXPECT_EQ(journalCount(kWrongKeyLine), 2);
}

TEST_F(ResetThroughLauncher, PlainKeyIsKeptOnlyAsItsVerifier) {
    writeKeyFile(std::string(kKey) + "\n");

    const Attempt first = attempt(resetRequest(R"({"key":"abcd-1234-efgh"})"));
    EXPECT_EQ(first.response.result_int(), 200) << first.response.body();
    const std::string stored = readKeyFile();
    const auto verifier = parseKeyVerifier(stored.substr(0, stored.find('\n')));
    ASSERT_TRUE(verifier) << "the key file still holds: " << stored;
    EXPECT_EQ(verifier->iterations, kVerifierIterations);
    EXPECT_EQ(stored.find("ABCD"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(keyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600);

    const Attempt again = attempt(resetRequest(R"({"key":"ABCD1234EFGH"})"));
    EXPECT_EQ(again.response.result_int(), 200) << again.response.body();
    expectBadKeyAfterTheWait(attempt(resetRequest(R"({"key":"ABCD-1234-EFGI"})")), "wrong key");
    EXPECT_EQ(readKeyFile(), stored);

    // Neither the key nor its verifier reaches the journal.
    const std::string text = test::readFile(launcher_.journalPath());
    EXPECT_EQ(text.find("ABCD"), std::string::npos);
    EXPECT_EQ(text.find("pbkdf2"), std::string::npos);
    EXPECT_EQ(journalCount(kVerifiedLine), 2);
}

} // namespace
} // namespace vyn
