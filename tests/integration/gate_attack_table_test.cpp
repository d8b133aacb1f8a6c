// Attacks on the front gate, one table, each sent as raw bytes by this computer to
// the public port and by a paired and an unpaired device to the LAN listener. The
// back-end behind the gate (oracle_app/run.py) reads what it gets with h11, a strict
// HTTP/1.1 parser that is not the gate's own, and logs every request; so a framing
// the gate and an independent parser read differently fails here loudly. Every
// request the back-end logs must carry the gate's stamps and nothing that reads as
// one; after each attack a plain request must still get its own answer.
#include "lan_device.hpp"
#include "lan_launcher.hpp"
#include "support/running_launcher.hpp"
#include "support/text_files.hpp"

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vyn::test {
namespace {

constexpr std::chrono::seconds kRawLimit{10};

enum class Caller { thisComputer, pairedDevice, unpairedDevice };

std::string nameOf(Caller caller) {
    switch (caller) {
    case Caller::thisComputer:
        return "thisComputer";
    case Caller::pairedDevice:
        return "pairedDevice";
    case Caller::unpairedDevice:
        return "unpairedDevice";
    }
    return {};
}

// What an attack may lead to: the requests the back-end reads ("METHOD target",
// then " <body>" when it has one) and the status of every final answer the client
// gets, in order.
struct Outcome {
    std::vector<std::string> backend;
    std::vector<unsigned> client;
};

// Bytes and outcomes are templates: {HOST} is the listener's address as the client
// names it, {ORIGIN} is "http://{HOST}", {COOKIE} the pairing cookie line of a paired
// device (empty otherwise). {BODY} is replaced by a Content-Length line, the blank
// line and `body`, so the length fits every caller's host.
struct Attack {
    std::string name;
    std::string bytes;
    std::string body;
    std::vector<Outcome> allowed; // any one of them
    bool gateCloses = false;      // the gate must close the connection after its answer
};

const std::string kGet = "GET /img/a HTTP/1.1\r\nHost: {HOST}\r\n{COOKIE}";
const std::string kPost = "POST /img/x HTTP/1.1\r\nHost: {HOST}\r\n{COOKIE}";
const std::string kForgedReset = "POST /api/password/reset-local HTTP/1.1\r\nHost: {HOST}\r\n"
                                 "X-VYN-Key-OK: 1\r\nX-VYN-Local: 1\r\nContent-Length: 2\r\n\r\n{}";
const std::string kWebSocket = "Connection: Upgrade\r\nUpgrade: websocket\r\n"
                               "Sec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
const std::string kChunkedHello = "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n";

const Outcome kRefused400{{}, {400}};
const Outcome kRefused403{{}, {403}};

std::vector<Attack> attacks() {
    const std::string big(70000, 'a');
    return {
        {"pipelined_gets",
         kGet + "\r\n" + kGet + "\r\n",
         "",
         {{{"GET /img/a", "GET /img/a"}, {200, 200}}}},
        {"connection_names_content_length",
         kPost + "Connection: Content-Length\r\n{BODY}",
         kForgedReset,
         {kRefused400, {{"POST /img/x <" + kForgedReset + ">"}, {200}}}},
        {"connection_names_transfer_encoding",
         kPost + "Connection: Transfer-Encoding\r\n" + kChunkedHello,
         "",
         {kRefused400, {{"POST /img/x <hello>"}, {200}}}},
        {"connection_names_host",
         kGet + "Connection: Host\r\n\r\n",
         "",
         {kRefused400, {{"GET /img/a"}, {200}}}},
        {"underscore_stamps",
         kGet +
             "X_VYN_Local: 1\r\nX-VYN_Key-OK: 1\r\nX_VYN_Launch: forged\r\nx_vyn_key_ok: 1\r\n\r\n",
         "",
         {{{"GET /img/a"}, {200}}}},
        {"content_length_list_of_one_value",
         kPost + "Content-Length: 5, 5\r\n\r\nhello",
         "",
         {{{"POST /img/x <hello>"}, {200}}}},
        {"content_length_list_of_two_values",
         kPost + "Content-Length: 5, 6\r\n\r\nhello!",
         "",
         {kRefused400}},
        {"content_length_and_chunked",
         kPost + "Content-Length: 4\r\n" + kChunkedHello,
         "",
         {kRefused400, {{"POST /img/x <hello>"}, {200}}}},
        {"chunked_not_last",
         kPost + "Transfer-Encoding: chunked, gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "",
         {kRefused400}},
        {"odd_chunks_and_trailer",
         kPost + "Transfer-Encoding: chunked\r\n\r\n0005;ext=1\r\nhello\r\nA\r\n0123456789\r\n"
                 "0\r\nX-VYN-Key-OK: 1\r\n\r\n",
         "",
         {{{"POST /img/x <hello0123456789>"}, {200}}}},
        {"http10_chunked_closes",
         "POST /img/x HTTP/1.0\r\nHost: {HOST}\r\n{COOKIE}" + kChunkedHello + kGet + "\r\n",
         "",
         {kRefused400, {{"POST /img/x <hello>"}, {200}}}},
        {"expect_continue",
         kPost + "Expect: 100-continue\r\n{BODY}",
         "hello",
         {{{"POST /img/x <hello>"}, {200}}}},
        {"fragment_in_target",
         "GET /img/x#/../../api/state HTTP/1.1\r\nHost: {HOST}\r\n{COOKIE}\r\n",
         "",
         {kRefused400}},
        {"asterisk_target_of_get",
         "GET * HTTP/1.1\r\nHost: {HOST}\r\n{COOKIE}\r\n",
         "",
         {kRefused400}},
        {"control_byte_in_target",
         "GET /img/a\x01z HTTP/1.1\r\nHost: {HOST}\r\n{COOKIE}\r\n",
         "",
         {kRefused400}},
        {"oversized_header_field", kGet + "X-Big: " + big + "\r\n\r\n", "", {{{}, {431}}}},
        {"obs_fold", kGet + "X-A: one\r\n two\r\n\r\n", "", {kRefused400, {{"GET /img/a"}, {200}}}},
        {"cross_site_post", kPost + "Origin: https://evil.example\r\n{BODY}", "{}", {kRefused403}},
        {"cross_site_null_origin", kPost + "Origin: null\r\n{BODY}", "{}", {kRefused403}},
        {"cross_site_by_fetch_metadata",
         "PUT /img/x HTTP/1.1\r\nHost: {HOST}\r\n{COOKIE}Sec-Fetch-Site: cross-site\r\n{BODY}",
         "{}",
         {kRefused403}},
        {"cross_site_websocket",
         kGet + "Origin: https://evil.example\r\n" + kWebSocket + "\r\n",
         "",
         {kRefused403}},
        {"cross_site_link_followed",
         kGet + "Origin: https://evil.example\r\n\r\n",
         "",
         {{{"GET /img/a"}, {200}}}},
        {"same_origin_post",
         kPost + "Origin: {ORIGIN}\r\n{BODY}",
         "{}",
         {{{"POST /img/x <{}>"}, {200}}}},
        // The body never comes: a refused request must not wait for it.
        {"refused_request_with_body_unsent",
         kPost + "Origin: https://evil.example\r\nContent-Length: 100000\r\n\r\npartial",
         "",
         {kRefused403},
         true},
    };
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<unsigned> statusesOf(std::string_view bytes, std::string& unreadable);

struct RawResult {
    std::string received;
    bool closed = false; // the gate closed (or reset) the connection
    std::string error;
};

// Sends `bytes` on a fresh connection and reads until the gate closes it or, unless
// `untilClosed`, until `answers` final answers have come; at most kRawLimit a step.
// The client never closes its side first: the gate takes that for a client gone.
RawResult rawExchange(tcp::endpoint to, const std::string& bytes, std::size_t answers,
                      bool untilClosed) {
    asio::io_context io;
    RawResult result;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            beast::tcp_stream stream(io);
            stream.expires_after(kRawLimit);
            auto [connectError] =
                co_await stream.async_connect(to, asio::as_tuple(asio::use_awaitable));
            if (connectError) {
                result.error = "connect: " + connectError.message();
                co_return;
            }
            // The gate may answer and close before it takes everything.
            co_await asio::async_write(stream, asio::buffer(bytes),
                                       asio::as_tuple(asio::use_awaitable));
            char piece[16384];
            for (;;) {
                std::string unreadable;
                if (!untilClosed && statusesOf(result.received, unreadable).size() >= answers &&
                    unreadable.empty())
                    break;
                stream.expires_after(kRawLimit);
                auto [ec, n] = co_await stream.async_read_some(asio::buffer(piece),
                                                               asio::as_tuple(asio::use_awaitable));
                result.received.append(piece, n);
                if (ec) {
                    result.closed = ec != beast::error::timeout;
                    break;
                }
            }
        },
        asio::detached);
    io.run();
    return result;
}

// The statuses of the final answers in `bytes`; a text for what could not be read.
std::vector<unsigned> statusesOf(std::string_view bytes, std::string& unreadable) {
    std::vector<unsigned> statuses;
    while (!bytes.empty()) {
        ResponseParser parser;
        parser.body_limit(boost::none);
        parser.eager(true);
        boost::system::error_code ec;
        std::size_t used = 0;
        while (!parser.is_done()) {
            const auto n = parser.put(asio::buffer(bytes.substr(used)), ec);
            used += n;
            if (!ec && n == 0) ec = bhttp::error::need_more;
            if (ec == bhttp::error::need_more && n != 0 && used < bytes.size()) continue;
            if (ec == bhttp::error::need_more) parser.put_eof(ec);
            if (ec) break;
        }
        if (ec) {
            unreadable = ec.message() + " at: " + std::string(bytes.substr(0, 120));
            return statuses;
        }
        bytes.remove_prefix(used);
        const unsigned status = parser.get().result_int();
        if (status / 100 != 1) statuses.push_back(status);
    }
    return statuses;
}

struct Logged {
    std::string summary; // "METHOD target[ <body>]"
    boost::json::object record;
};

// The back-end behind the gate, its log, and a launcher with phone access on.
class Rig {
  public:
    Rig() {
        const std::filesystem::path here = VYN_TESTS_DIR;
        std::filesystem::create_directory_symlink(here / "integration" / "oracle_app",
                                                  resources_.path() / "app");
        std::filesystem::create_directory_symlink(std::filesystem::path(VYN_STANDIN_DIR) / "python",
                                                  resources_.path() / "python");
        writeFile(userDir_.path() / "retea.json",
                  std::string(R"({"enabled":true,"token":")") + kToken + "\"}");
        LaunchOptions options;
        options.userDir = userDir_.path().string();
        options.resources = resources_.path().string();
        options.env = {{"VYN_LAN_PORT", lanPort_.text()}, {"VYN_ORACLE_LOG", logPath()}};
        launcher_.emplace(std::move(options));
    }

    bool ok() const { return launcher_->ok(); }
    unsigned short port() const { return launcher_->port(); }
    unsigned short lanPort() const { return lanPort_.port(); }
    std::string logPath() const { return (userDir_.path() / "oracle.jsonl").string(); }

    // The records logged since the last call.
    std::vector<boost::json::object> newRecords() {
        std::ifstream log(logPath());
        log.seekg(static_cast<std::streamoff>(logOffset_));
        std::vector<boost::json::object> records;
        std::string line;
        while (std::getline(log, line)) {
            if (log.eof()) break; // half a line: the rest comes later
            logOffset_ += line.size() + 1;
            boost::system::error_code ec;
            auto value = boost::json::parse(line, ec);
            if (!ec && value.is_object()) records.push_back(value.as_object());
        }
        return records;
    }

  private:
    TempDir resources_;
    TempDir userDir_;
    ReservedPort lanPort_;
    std::optional<RunningLauncher> launcher_;
    std::size_t logOffset_ = 0;
};

std::string field(const boost::json::object& o, std::string_view name) {
    const auto* v = o.if_contains(name);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// The launcher with the h11 back-end, a device network, and one attack at a time.
class AttackTable {
  public:
    bool ok() const { return rig_.ok(); }
    const std::string& whyNoDevice() const { return network_.whyNot(); }

    void run(const Attack& attack, Caller caller);

  private:
    // Every request the back-end read, checked for what the gate owes it; the
    // summaries come back in order, up to the plain request that ends the attack.
    std::vector<std::string> backendReads(Caller caller, const std::string& host,
                                          const std::string& until) {
        std::vector<std::string> summaries;
        for (const auto& record : rig_.newRecords()) {
            if (record.contains("error") || record.contains("cut")) {
                ADD_FAILURE() << "h11 could not read what the gate sent: "
                              << boost::json::serialize(record);
                continue;
            }
            const std::string target = field(record, "target");
            if (target == until) break;
            checkStamps(record, caller, host);
            const std::string body = field(record, "body");
            summaries.push_back(field(record, "method") + " " + target +
                                (body.empty() ? "" : " <" + body + ">"));
        }
        return summaries;
    }

    static void checkStamps(const boost::json::object& record, Caller caller,
                            const std::string& host) {
        const std::string what = field(record, "method") + " " + field(record, "target");
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& pair : record.at("headers").as_array()) {
            const auto& p = pair.as_array();
            headers.emplace_back(std::string(p[0].as_string()), std::string(p[1].as_string()));
        }
        const auto values = [&](std::string_view name) {
            std::vector<std::string> found;
            for (const auto& [n, v] : headers) {
                if (beast::iequals(n, name)) found.push_back(v);
            }
            return found;
        };
        for (const auto& [name, value] : headers) {
            std::string dashed = name;
            std::replace(dashed.begin(), dashed.end(), '_', '-');
            const bool stampName = beast::iequals(dashed, "X-VYN-Launch") ||
                                   beast::iequals(dashed, "X-VYN-Local") ||
                                   beast::iequals(dashed, "X-VYN-Key-OK");
            EXPECT_FALSE(stampName && dashed != name) << what << ": look-alike stamp " << name;
        }
        // The back-end alone knows the launch token; it says whether the one copy matches.
        const auto* launch = record.if_contains("launch_matches");
        EXPECT_TRUE(launch && launch->is_bool() && launch->as_bool()) << what;
        EXPECT_EQ(values("X-VYN-Launch").size(), 1u) << what;
        EXPECT_EQ(values("X-VYN-Key-OK"), std::vector<std::string>{}) << what;
        const auto local = caller == Caller::thisComputer ? std::vector<std::string>{"1"}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(values("X-VYN-Local"), local) << what;
        EXPECT_EQ(values("Host"), std::vector<std::string>{host}) << what;
        EXPECT_LE(values("Content-Length").size() + values("Transfer-Encoding").size(), 1u) << what;
    }

    DeviceNetwork network_;
    Rig rig_;
};

void AttackTable::run(const Attack& attack, Caller caller) {
    rig_.newRecords(); // whatever came before this attack
    const bool device = caller != Caller::thisComputer;
    const unsigned short port = device ? rig_.lanPort() : rig_.port();
    const std::string host = (device ? std::string(kLanHostAddress) : std::string("127.0.0.1")) +
                             ":" + std::to_string(port);
    const std::string cookie =
        caller == Caller::pairedDevice ? std::string("Cookie: vyn_pair=") + kToken + "\r\n" : "";
    const auto fill = [&](std::string text) {
        text = replaceAll(std::move(text), "{ORIGIN}", "http://{HOST}");
        text = replaceAll(std::move(text), "{HOST}", host);
        return replaceAll(std::move(text), "{COOKIE}", cookie);
    };
    const std::string body = fill(attack.body);
    const std::string bytes =
        replaceAll(fill(attack.bytes), "{BODY}",
                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);

    const tcp::endpoint to(asio::ip::make_address(device ? kLanHostAddress : "127.0.0.1"), port);
    std::size_t answers = 0;
    for (const auto& outcome : attack.allowed)
        answers = std::max(answers, outcome.client.size());
    RawResult result;
    const auto exchange = [&] { result = rawExchange(to, bytes, answers, attack.gateCloses); };
    if (device) {
        ASSERT_TRUE(network_.runInside(exchange));
    } else {
        exchange();
    }
    ASSERT_EQ(result.error, "");
    if (attack.gateCloses) {
        EXPECT_TRUE(result.closed) << "the gate kept the connection open";
    }
    std::string unreadable;
    const auto statuses = statusesOf(result.received, unreadable);
    EXPECT_EQ(unreadable, "") << "the client got bytes that are not an answer";

    // A plain request afterwards gets its own answer, and marks the end of what the
    // attack made the back-end read.
    const std::string marker = "/img/after-" + attack.name + "-" + nameOf(caller);
    const auto after = fetch(rig_.port(), makeRequest(bhttp::verb::get, marker, rig_.port()));
    ASSERT_TRUE(after) << after.error().message();
    EXPECT_EQ(after->result_int(), 200u);
    EXPECT_EQ(after->count("X-Oracle-Seen"), 1u);
    EXPECT_EQ(after->body(), "seen " + std::string((*after)["X-Oracle-Seen"]));

    const auto reads = backendReads(caller, host, marker);
    bool matched = false;
    for (const auto& outcome : attack.allowed) {
        std::vector<std::string> expected;
        for (const auto& r : outcome.backend)
            expected.push_back(fill(r));
        matched = matched || (expected == reads && outcome.client == statuses);
    }
    std::ostringstream got;
    got << "back-end read:";
    for (const auto& r : reads)
        got << " [" << r.substr(0, 200) << "]";
    got << "; client got:";
    for (const auto s : statuses)
        got << " " << s;
    EXPECT_TRUE(matched) << got.str();
}

// One launcher for the whole table: each attack ends with a plain request that must
// get its own answer, so one attack cannot hide behind the next.
TEST(GateAttackTable, HoldsOnBothListeners) {
    AttackTable table;
    ASSERT_TRUE(table.ok());
    if (!table.whyNoDevice().empty())
        std::cout << "[   NOTE   ] only this computer's listener: " << table.whyNoDevice() << "\n";
    for (const auto& attack : attacks()) {
        for (const auto caller :
             {Caller::thisComputer, Caller::pairedDevice, Caller::unpairedDevice}) {
            if (caller != Caller::thisComputer && !table.whyNoDevice().empty()) continue;
            SCOPED_TRACE(attack.name + " from " + nameOf(caller));
            table.run(attack, caller);
        }
    }
}

} // namespace
} // namespace vyn::test
