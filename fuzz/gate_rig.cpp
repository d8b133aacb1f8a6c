#include "gate_rig.hpp"

#include "core/token.hpp"
#include "gate/gate.hpp"
#include "http/answers.hpp"
#include "http/server.hpp"
#include "http/target_path.hpp"
#include "lan/lan_gate.hpp"
#include "lan/lan_state.hpp"
#include "lan/pairing_cookie.hpp"
#include "lan/setup_lan.hpp"
#include "reset/reset_local.hpp"

#include <boost/beast/http/rfc7230.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

namespace vyn::fuzz {
namespace {

using boost::system::error_code;
using namespace std::chrono_literals;

// The rig's own request id, set by the rig on every request the gate hands to its
// router, and echoed by the back-end in its answers.
constexpr std::string_view kIdHeader = "X-Fuzz-Id";
constexpr std::string_view kEchoHeader = "X-Fuzz-Echo";
constexpr std::string_view kResetPath = "/api/password/reset-local";
constexpr std::size_t kFillerBytes = 70000;
// Rounds of the event loop in one step; a step normally settles in a few dozen.
constexpr std::size_t kMaxRounds = 20000;
// How long the gate may take to close a connection whose client has finished.
constexpr auto kCloseLimit = 2s;

std::string lowerDashed(std::string_view name) {
    std::string out(name);
    for (auto& c : out) {
        if (c == '_') c = '-';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::optional<std::size_t> idOf(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(text));
}

// A pairing cookie or a "pair" query value holding the token: what lets a device past
// the pairing gate to more than images.
bool presentsPairingToken(const bhttp::request_header<>& header) {
    const auto cookies = cookieValues(header, kPairingCookieName);
    if (std::find(cookies.begin(), cookies.end(), kPairingToken) != cookies.end()) return true;
    const auto url = boost::urls::parse_uri_reference(header.target());
    if (!url) return false;
    const auto params = url->params();
    return std::any_of(params.begin(), params.end(), [](const boost::urls::param& p) {
        return p.key == "pair" && p.value == kPairingToken;
    });
}

// Whether the back-end would serve an image for this target: its path, once
// percent-decoded, is under /img/ and never steps out of it. (Browsers leave
// characters such as '|' unescaped, so the path is decoded without a full URL parse.)
bool imageTarget(std::string_view target) {
    const auto encoded = boost::urls::make_pct_string_view(target.substr(0, target.find('?')));
    if (!encoded) return false;
    const std::string path = encoded->decode();
    if (!path.starts_with("/img/")) return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        if (rest.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

// A request that a page of another site made to change something: not GET, HEAD or
// OPTIONS, or a WebSocket upgrade, with an Origin other than "http://" and its Host
// (or no Origin, but marked cross-site by the browser). The gate refuses these on
// both listeners, so the back-end never sees one.
bool crossSiteChange(const bhttp::request<bhttp::string_body>& request) {
    const auto method = request.method();
    const bool webSocket = bhttp::token_list(request[bhttp::field::upgrade]).exists("websocket");
    const bool safe =
        method == bhttp::verb::get || method == bhttp::verb::head || method == bhttp::verb::options;
    if (safe && !webSocket) return false;
    const auto origins = request.count(bhttp::field::origin);
    if (origins == 0) return beast::iequals(request["Sec-Fetch-Site"], "cross-site");
    const std::string own = "http://" + std::string(request[bhttp::field::host]);
    return origins != 1 || !beast::iequals(request[bhttp::field::origin], own);
}

// A listener on 127.0.0.1 with a port below the system's range for outgoing
// connections. Other programs on this machine pick their test ports from that range
// and probe them (a launcher first asks whether one already serves there); on a
// port of that range the rig's back-end could read such a probe as a request the
// gate never saw.
tcp::acceptor quietListener(asio::io_context& io) {
    static unsigned next = static_cast<unsigned>(::getpid()) * 7919u;
    const auto loopback = asio::ip::make_address_v4("127.0.0.1");
    for (int attempt = 0; attempt < 64; ++attempt) {
        const auto port = static_cast<unsigned short>(20000 + next++ % 10000);
        tcp::acceptor acceptor(io);
        error_code ec;
        acceptor.open(tcp::v4(), ec);
        if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor.bind(tcp::endpoint(loopback, port), ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) return acceptor;
    }
    return tcp::acceptor(io, tcp::endpoint(loopback, 0));
}

std::string excerpt(std::string_view bytes) {
    std::string out;
    for (const char c : bytes.substr(0, 160)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            out += '.';
        else
            out += c;
    }
    if (bytes.size() > 160) out += "...";
    return out;
}

} // namespace

struct GateRig::State {
    struct Exchange {
        std::size_t client = 0;
        Caller caller = Caller::thisComputer;
        std::string method;
        bool refusedByRig = false;
        bool reachedBackend = false;
        bool paired = false; // a device that presented the pairing token
    };

    struct Client {
        explicit Client(asio::io_context& io, Caller c) : socket(io), caller(c) {}
        tcp::socket socket;
        Caller caller;
        bool connected = false;
        bool closed = false; // the reader saw the end of the stream or an error
        bool writing = false;
        std::deque<std::string> outbox;
        std::vector<std::string> pieces; // as sent, one per step
        std::string received;
        std::vector<std::size_t> exchanges; // ids, in the order the gate read them
    };

    struct BackendConnection {
        explicit BackendConnection(tcp::socket s) : socket(std::move(s)) {}
        tcp::socket socket;
        beast::flat_buffer buffer;
        std::optional<bhttp::request_parser<bhttp::string_body>> parser;
        bool closed = false;
        bool raw = false; // possibly a tunnel: no longer read as requests
    };

    // First member: destroyed last, after every socket that belongs to it.
    asio::io_context io{1};
    BackendScript script;
    std::optional<tcp::acceptor> backendAcceptor;
    std::optional<http::Server> server;
    http::Handler router;
    http::Handler deviceRouter;
    std::vector<std::unique_ptr<Client>> clients;
    std::map<unsigned short, std::size_t> clientByPort;
    std::vector<std::shared_ptr<BackendConnection>> backends;
    std::shared_ptr<BackendConnection> firstBackend;
    std::optional<std::size_t> scriptedId; // the exchange that got the scripted answer
    bool firstSeen = false;
    std::map<std::size_t, Exchange> exchanges;
    std::size_t nextId = 1;
    std::vector<std::string> violations;

    explicit State(BackendScript s) : script(std::move(s)) {}

    void violation(std::string text) { violations.push_back(std::move(text)); }

    // Runs one round of the loop; an exception that left a coroutine of the gate
    // (a detached one rethrows here) is recorded, as the launcher's loops would
    // swallow it and lose the connection.
    std::size_t runRound(std::optional<std::chrono::steady_clock::time_point> until = {}) {
        io.restart();
        try {
            return until ? io.run_one_until(*until) : io.poll();
        } catch (const std::exception& e) {
            violation(std::string("an exception left a coroutine: ") + e.what());
        } catch (...) {
            violation("an exception left a coroutine");
        }
        return 1;
    }

    void settle() {
        std::size_t idle = 0;
        for (std::size_t round = 0; round < kMaxRounds && idle < 3; ++round)
            idle = runRound() == 0 ? idle + 1 : 0;
    }

    // Requests the rig answers itself instead of the gate: a change of the phone
    // access settings would open a listener on every interface, a wrong reset key
    // costs a second of waiting, and a client that names the rig's id header in
    // Connection would have it stripped.
    bool refusedByRig(const http::Exchange& ex, Caller caller) const {
        const auto& header = ex.header();
        for (auto [it, end] = header.equal_range(bhttp::field::connection); it != end; ++it) {
            if (bhttp::token_list(it->value()).exists(kIdHeader)) return true;
        }
        const auto path = http::decodedPath(header.target());
        if (!path) return false;
        if (path->starts_with("/__lan")) return true;
        return caller == Caller::thisComputer && *path == kResetPath &&
               header.method() == bhttp::verb::post;
    }

    asio::awaitable<void> front(http::Exchange& ex) {
        const auto found = clientByPort.find(ex.remote.port());
        const std::size_t client = found == clientByPort.end() ? clients.size() : found->second;
        const Caller caller =
            client < clients.size() ? clients[client]->caller : Caller::thisComputer;
        if (caller == Caller::device)
            ex.remote = tcp::endpoint(asio::ip::make_address_v4("192.168.77.2"), ex.remote.port());
        const std::size_t id = nextId++;
        Exchange& record = exchanges[id];
        record.client = client;
        record.caller = caller;
        record.method = std::string(ex.header().method_string());
        record.paired = presentsPairingToken(ex.header());
        if (client < clients.size()) clients[client]->exchanges.push_back(id);
        if (refusedByRig(ex, caller)) {
            record.refusedByRig = true;
            ex.keepAlive = false;
            co_await http::writePlainError(ex, bhttp::status::not_implemented, "Not in the rig");
            co_return;
        }
        ex.header().set(kIdHeader, std::to_string(id));
        // The id is part of the header the gate read, not of a trailer read later.
        ex.headerFieldCount =
            static_cast<std::size_t>(std::distance(ex.header().begin(), ex.header().end()));
        co_await (caller == Caller::device ? deviceRouter : router)(ex);
    }

    std::string cleanAnswer(const bhttp::request<bhttp::string_body>& request) {
        const std::string id =
            request.count(kIdHeader) == 1 ? std::string(request[kIdHeader]) : "none";
        bhttp::response<bhttp::string_body> answer{bhttp::status::ok, 11};
        answer.set(kEchoHeader, id);
        const std::string body = "answer " + id + "\n";
        if (request.method() == bhttp::verb::head) {
            answer.content_length(body.size());
        } else if (!id.empty() && (id.back() - '0') % 2 == 0) {
            answer.chunked(true);
            answer.body() = body;
        } else {
            answer.body() = body;
            answer.prepare_payload();
        }
        std::ostringstream out;
        out << answer;
        return out.str();
    }

    void checkForwarded(const bhttp::request<bhttp::string_body>& request) {
        std::vector<std::string> problems;
        int launch = 0, local = 0, keyOk = 0;
        for (const auto& field : request) {
            const std::string name = lowerDashed(field.name_string());
            const bool stamp =
                name == "x-vyn-launch" || name == "x-vyn-local" || name == "x-vyn-key-ok";
            if (!stamp) continue;
            if (field.name_string().find('_') != beast::string_view::npos) {
                problems.push_back("look-alike stamp " + std::string(field.name_string()));
                continue;
            }
            if (name == "x-vyn-launch") {
                ++launch;
                if (field.value() != launchToken()) problems.push_back("foreign X-VYN-Launch");
            } else if (name == "x-vyn-local") {
                ++local;
                if (field.value() != "1") problems.push_back("X-VYN-Local not 1");
            } else {
                ++keyOk;
            }
        }
        if (launch != 1) problems.push_back(std::to_string(launch) + " X-VYN-Launch");
        if (keyOk != 0) problems.push_back("X-VYN-Key-OK without a verified key");

        const auto lengths = request.count(bhttp::field::content_length);
        const auto encodings = request.count(bhttp::field::transfer_encoding);
        if (lengths > 1) problems.push_back("several Content-Length");
        if (encodings > 1) problems.push_back("several Transfer-Encoding");
        if (lengths != 0 && encodings != 0) problems.push_back("Content-Length and chunked");
        if (encodings == 1 && !beast::iequals(request[bhttp::field::transfer_encoding], "chunked"))
            problems.push_back("Transfer-Encoding other than chunked");
        if (lengths == 1) {
            const auto length = request[bhttp::field::content_length];
            if (length.empty() ||
                length.find_first_not_of("0123456789") != beast::string_view::npos)
                problems.push_back("Content-Length that is not one number");
        }
        // Origin form, path and query only: what the gate's rules looked at is all there is.
        const auto target = request.target();
        const bool asterisk = target == "*" && request.method() == bhttp::verb::options;
        if (!asterisk &&
            (!target.starts_with('/') || std::any_of(target.begin(), target.end(), [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return c == '#' || u <= 0x20 || u == 0x7f;
            })))
            problems.push_back("target not in origin form");
        if (crossSiteChange(request)) problems.push_back("a cross-site change got through");
        if (request.count(bhttp::field::host) != 1)
            problems.push_back(std::to_string(request.count(bhttp::field::host)) + " Host");

        std::string idText = "none";
        if (request.count(kIdHeader) != 1) {
            problems.push_back("not a request the gate handed to its router");
        } else {
            idText = std::string(request[kIdHeader]);
            const auto id = idOf(idText);
            const auto found = id ? exchanges.find(*id) : exchanges.end();
            if (found == exchanges.end() || found->second.refusedByRig) {
                problems.push_back("id the gate never read");
            } else {
                Exchange& record = found->second;
                if (record.reachedBackend) problems.push_back("received a second time");
                record.reachedBackend = true;
                if (record.method != std::string(request.method_string()))
                    problems.push_back("method changed");
                if (record.caller == Caller::device && !record.paired &&
                    !imageTarget(request.target()))
                    problems.push_back("an unpaired device reached more than images");
                const int expectedLocal = record.caller == Caller::thisComputer ? 1 : 0;
                if (local != expectedLocal)
                    problems.push_back(std::to_string(local) + " X-VYN-Local for " +
                                       (expectedLocal ? "this computer" : "a device"));
            }
        }
        if (problems.empty()) return;
        std::string text = "back-end received " + std::string(request.method_string()) + " " +
                           excerpt(request.target()) + " (id " + idText + "):";
        for (const auto& p : problems)
            text += " " + p + ";";
        violation(text);
    }

    asio::awaitable<void> serveBackend(std::shared_ptr<BackendConnection> c) {
        for (;;) {
            if (c->raw) {
                char drop[4096];
                auto [ec, n] = co_await c->socket.async_read_some(
                    asio::buffer(drop), asio::as_tuple(asio::use_awaitable));
                if (ec) break;
                continue;
            }
            c->parser.emplace();
            c->parser->header_limit(8u << 20);
            c->parser->body_limit(16u << 20);
            auto [ec, n] = co_await bhttp::async_read(c->socket, c->buffer, *c->parser,
                                                      asio::as_tuple(asio::use_awaitable));
            if (ec) {
                const bool parseError =
                    ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
                    ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
                if (parseError)
                    violation(
                        "back-end could not parse what the gate sent (" + ec.message() + "): " +
                        excerpt(std::string_view(static_cast<const char*>(c->buffer.cdata().data()),
                                                 c->buffer.size())));
                break;
            }
            auto request = c->parser->release();
            c->parser.reset();
            checkForwarded(request);
            std::string answer;
            if (!firstSeen && script.firstAnswer) {
                answer = *script.firstAnswer;
                firstBackend = c;
                if (request.count(kIdHeader) == 1)
                    scriptedId = idOf(std::string(request[kIdHeader]));
                if (script.firstMayTunnel) c->raw = true;
            } else {
                answer = cleanAnswer(request);
            }
            firstSeen = true;
            auto [wec, wn] = co_await asio::async_write(c->socket, asio::buffer(answer),
                                                        asio::as_tuple(asio::use_awaitable));
            if (wec) break;
        }
        c->closed = true;
    }

    asio::awaitable<void> acceptBackends() {
        for (;;) {
            auto [ec, socket] =
                co_await backendAcceptor->async_accept(asio::as_tuple(asio::use_awaitable));
            if (ec) co_return;
            auto connection = std::make_shared<BackendConnection>(std::move(socket));
            backends.push_back(connection);
            asio::co_spawn(io, serveBackend(connection), asio::detached);
        }
    }

    asio::awaitable<void> readClient(Client& c) {
        char piece[16384];
        for (;;) {
            auto [ec, n] = co_await c.socket.async_read_some(asio::buffer(piece),
                                                             asio::as_tuple(asio::use_awaitable));
            c.received.append(piece, n);
            if (ec) break;
        }
        c.closed = true;
    }

    asio::awaitable<void> writeClient(Client& c) {
        c.writing = true;
        while (!c.outbox.empty()) {
            std::string bytes = std::move(c.outbox.front());
            c.outbox.pop_front();
            auto [ec, n] = co_await asio::async_write(c.socket, asio::buffer(bytes),
                                                      asio::as_tuple(asio::use_awaitable));
            if (ec) {
                c.outbox.clear();
                break;
            }
        }
        c.writing = false;
    }

    asio::awaitable<void> connectClient(Client& c, tcp::endpoint gate) {
        auto [ec] = co_await c.socket.async_connect(gate, asio::as_tuple(asio::use_awaitable));
        if (ec) {
            c.closed = true;
            co_return;
        }
        c.connected = true;
        error_code local;
        clientByPort[c.socket.local_endpoint(local).port()] = indexOf(c);
        asio::co_spawn(io, readClient(c), asio::detached);
    }

    std::size_t indexOf(const Client& c) const {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (clients[i].get() == &c) return i;
        }
        return clients.size();
    }

    // Whether the client sent at least one whole request, or a header the gate must
    // refuse (malformed, or over the limit): either way it is owed an answer. The
    // parser gets the bytes in small pieces, the way the gate may read them: Beast
    // looks at a header only once its end has come, so a header whose end is
    // malformed is refused when it came in one read and awaited when in several.
    static bool owedAnAnswer(const std::vector<std::string>& sent) {
        std::vector<std::string> pieces;
        for (const auto& s : sent) {
            for (std::size_t at = 0; at < s.size(); at += 1024)
                pieces.push_back(s.substr(at, 1024));
        }
        bhttp::request_parser<bhttp::string_body> parser;
        parser.header_limit(1 << 20);
        parser.body_limit(boost::none);
        parser.eager(true);
        std::string unread;
        try {
            for (const auto& piece : pieces) {
                unread += piece;
                for (;;) {
                    error_code ec;
                    const auto n = parser.put(asio::buffer(unread), ec);
                    unread.erase(0, n);
                    if (parser.is_done()) return true;
                    // A body that goes wrong after the header may already be on its way
                    // to the back-end; the gate can then only close.
                    if (ec && ec != bhttp::error::need_more) return !parser.is_header_done();
                    if (n == 0 || unread.empty()) break;
                }
            }
        } catch (const std::exception&) {
            // A field Beast cannot hold: 431 is owed, unless it was in the trailer of
            // a body already on its way.
            return !parser.is_header_done();
        }
        return false;
    }

    void checkAnswers(std::size_t index) {
        Client& c = *clients[index];
        std::string_view rest = c.received;
        std::size_t k = 0;
        const std::string who = "client " + std::to_string(index);
        if (c.received.empty() && owedAnAnswer(c.pieces))
            violation(who + " sent a whole request and got no answer at all");
        while (!rest.empty()) {
            const std::optional<std::size_t> id =
                k < c.exchanges.size() ? std::optional<std::size_t>(c.exchanges[k]) : std::nullopt;
            const Exchange* record = id ? &exchanges[*id] : nullptr;
            bhttp::response_parser<bhttp::string_body> parser;
            parser.header_limit(std::numeric_limits<std::uint32_t>::max());
            parser.body_limit(boost::none);
            parser.eager(true);
            if (record && record->method == "HEAD") parser.skip(true);
            error_code ec;
            std::size_t used = 0;
            try {
                while (!parser.is_done()) {
                    const auto n = parser.put(asio::buffer(rest.substr(used)), ec);
                    used += n;
                    if (ec == bhttp::error::need_more || (!ec && n == 0)) {
                        ec = {};
                        if (n != 0 && used < rest.size()) continue;
                        if (c.closed) parser.put_eof(ec);
                        break;
                    }
                    if (ec) break;
                }
            } catch (const std::exception& e) {
                violation(who + " got an answer with a field too large to hold: " + e.what());
                return;
            }
            if (ec) {
                if (ec == bhttp::error::partial_message) return; // cut short: not a shift
                violation(who + " got bytes that are not an answer (" + ec.message() +
                          "): " + excerpt(rest));
                return;
            }
            if (!parser.is_done()) return;
            const auto& answer = parser.get();
            rest.remove_prefix(used);
            const unsigned status = answer.result_int();
            if (status / 100 == 1 && status != 101) continue;

            const std::string which =
                who + " answer " + std::to_string(k) + " (status " + std::to_string(status) + ")";
            const bool scripted = id && scriptedId && *id == *scriptedId;
            if (answer.count(bhttp::field::content_length) > 1)
                violation(which + " carries several Content-Length");
            if (answer.count(bhttp::field::content_length) != 0 &&
                answer.count(bhttp::field::transfer_encoding) != 0)
                violation(which + " carries Content-Length and Transfer-Encoding");
            if (!scripted) {
                const auto echoes = answer.count(kEchoHeader);
                if (echoes > 0) {
                    const std::string echo(answer[kEchoHeader]);
                    if (!id || echoes != 1 || echo != std::to_string(*id)) {
                        violation(which + " is the back-end's answer to request " + echo +
                                  ", sent for " + (id ? std::to_string(*id) : "no request"));
                    } else if (record->method != "HEAD" &&
                               answer.body() != "answer " + echo + "\n") {
                        violation(which +
                                  " has a body that is not its own: " + excerpt(answer.body()));
                    }
                } else if (script.firstAnswer && record && !record->refusedByRig &&
                           (status != 502 || !answer.body().empty())) {
                    // Only the scripted answer is the back-end's to shape; any other
                    // answer without an echo is a stray one, unless the gate's own 502.
                    violation(which + " is not the back-end's answer to its request");
                }
            }
            ++k;
            if (status == 101) return; // a tunnel follows
        }
        if (k > c.exchanges.size() + 1)
            violation(who + " got " + std::to_string(k) + " answers to " +
                      std::to_string(c.exchanges.size()) + " requests read by the gate");
    }
};

void GateRig::initialiseProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    ::signal(SIGPIPE, SIG_IGN);
    static std::string folder =
        (std::filesystem::temp_directory_path() / "vyn-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    ::setenv("VYN_USERDIR", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    (void)launchToken();
}

GateRig::GateRig(BackendScript script) : state_(std::make_unique<State>(std::move(script))) {
    State& s = *state_;
    s.backendAcceptor.emplace(quietListener(s.io));
    const auto backendPort = s.backendAcceptor->local_endpoint().port();
    asio::co_spawn(s.io, s.acceptBackends(), asio::detached);

    LanState& lan = lanState();
    {
        // Off while the gate is built, so that it starts no listener of its own.
        const std::lock_guard guard(lan.lock);
        lan.settings.enabled = false;
    }
    s.router = gate("http://127.0.0.1:" + std::to_string(backendPort),
                    GateHandlers{.resetLocal = resetLocal, .phoneAccess = setupLAN});
    {
        const std::lock_guard guard(lan.lock);
        if (lan.listener) {
            std::fprintf(stderr, "the rig let the gate open a LAN listener\n");
            std::abort();
        }
        lan.settings.enabled = true;
        lan.settings.token = std::string(kPairingToken);
    }
    s.deviceRouter = lanGate(s.router);
    State* self = &s;
    s.server.emplace(quietListener(s.io), [self](http::Exchange& ex) { return self->front(ex); });
    s.server->start();
    s.clients.resize(4);
}

GateRig::~GateRig() {
    State& s = *state_;
    for (auto& c : s.clients) {
        if (!c) continue;
        error_code ec;
        // A reset instead of a close leaves no connection waiting in the kernel.
        c->socket.set_option(asio::socket_base::linger(true, 0), ec);
        c->socket.close(ec);
    }
    s.server.reset();
    s.io.stop();
}

void GateRig::send(std::size_t index, Caller caller, std::string bytes) {
    State& s = *state_;
    if (index >= s.clients.size()) return;
    if (!s.clients[index]) {
        s.clients[index] = std::make_unique<State::Client>(s.io, caller);
        State::Client& c = *s.clients[index];
        const auto gateEndpoint = s.server->localEndpoint();
        asio::co_spawn(s.io, s.connectClient(c, gateEndpoint), asio::detached);
        s.settle();
    }
    State::Client& c = *s.clients[index];
    if (!c.connected || bytes.empty()) return;
    c.pieces.push_back(bytes);
    c.outbox.push_back(std::move(bytes));
    if (!c.writing) asio::co_spawn(s.io, s.writeClient(c), asio::detached);
    s.settle();
}

void GateRig::sendLateBackendBytes(std::string bytes) {
    State& s = *state_;
    if (!s.firstBackend || s.firstBackend->closed || bytes.empty()) return;
    auto connection = s.firstBackend;
    asio::co_spawn(
        s.io,
        [connection, bytes = std::move(bytes)]() -> asio::awaitable<void> {
            co_await asio::async_write(connection->socket, asio::buffer(bytes),
                                       asio::as_tuple(asio::use_awaitable));
        },
        asio::detached);
    s.settle();
}

void GateRig::closeBackend() {
    State& s = *state_;
    for (auto& b : s.backends) {
        error_code ec;
        b->socket.shutdown(tcp::socket::shutdown_both, ec);
    }
    s.settle();
}

void GateRig::finish() {
    State& s = *state_;
    for (auto& c : s.clients) {
        if (!c || !c->connected || c->closed) continue;
        error_code ec;
        c->socket.shutdown(tcp::socket::shutdown_send, ec);
    }
    s.settle();
    const auto deadline = std::chrono::steady_clock::now() + kCloseLimit;
    const auto open = [&] {
        return std::any_of(s.clients.begin(), s.clients.end(),
                           [](const auto& c) { return c && c->connected && !c->closed; });
    };
    while (open() && std::chrono::steady_clock::now() < deadline)
        s.runRound(deadline);
    s.settle();
    for (std::size_t i = 0; i < s.clients.size(); ++i) {
        if (!s.clients[i] || !s.clients[i]->connected) continue;
        if (!s.clients[i]->closed)
            s.violation("the gate kept client " + std::to_string(i) +
                        "'s connection open after the client had finished");
        s.checkAnswers(i);
    }
    for (const auto& b : s.backends) {
        if (b->closed || b->raw || !b->parser || !b->parser->got_some()) continue;
        s.violation("a back-end connection stayed open holding part of a request: the "
                    "framing the gate sent does not match the bytes it relayed");
    }
}

std::vector<std::string> GateRig::violations() const {
    return state_->violations;
}

std::string expandFiller(std::string_view input) {
    std::string out;
    for (;;) {
        const auto marker = input.find("~~+\n");
        out.append(input.substr(0, marker));
        if (marker == std::string_view::npos) break;
        out.append(kFillerBytes, 'a');
        input.remove_prefix(marker + 4);
    }
    return out;
}

std::vector<Step> splitSteps(std::string_view input, std::size_t maxSteps) {
    std::vector<Step> steps;
    std::size_t connection = 0;
    for (;;) {
        std::size_t marker = input.find("~~");
        while (marker != std::string_view::npos &&
               !(marker + 3 < input.size() && input[marker + 2] >= '0' &&
                 input[marker + 2] <= '3' && input[marker + 3] == '\n'))
            marker = input.find("~~", marker + 1);
        if (steps.size() < maxSteps)
            steps.push_back({connection, expandFiller(input.substr(0, marker))});
        if (marker == std::string_view::npos) break;
        connection = static_cast<std::size_t>(input[marker + 2] - '0');
        input.remove_prefix(marker + 4);
    }
    return steps;
}

void reportAndAbort(const std::vector<std::string>& violations) {
    // VYN_FUZZ_KNOWN: '|'-separated texts of violations already reported, left out
    // so that a long run can look past them.
    std::vector<std::string> known;
    if (const char* list = std::getenv("VYN_FUZZ_KNOWN")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const auto bar = rest.find('|');
            if (bar != 0) known.emplace_back(rest.substr(0, bar));
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
    }
    std::vector<std::string> left;
    for (const auto& v : violations) {
        if (std::none_of(known.begin(), known.end(),
                         [&](const std::string& k) { return v.find(k) != std::string::npos; }))
            left.push_back(v);
    }
    if (left.empty()) return;
    std::fprintf(stderr, "\n== front gate invariant broken:\n");
    for (const auto& v : left)
        std::fprintf(stderr, "  - %s\n", v.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace vyn::fuzz
