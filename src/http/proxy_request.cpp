#include "http/proxy_request.hpp"

#include "http/proxy_headers.hpp"
#include "http/request_body.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace vyn::http {
namespace {

using Failure = SendOutcome::Failure;

// The longest field value a header can hold, as the header parsers count it.
constexpr std::size_t kLongestValue = std::numeric_limits<std::uint16_t>::max() - 2;

bool isForwardedFor(bhttp::field name, std::string_view nameText) {
    return name == bhttp::field::unknown && beast::iequals(nameText, "X-Forwarded-For");
}

void appendStartLine(std::string& head, const bhttp::request_header<>& in) {
    if (in.method() != bhttp::verb::unknown)
        head.append(bhttp::to_string(in.method()));
    else
        head.append(in.method_string());
    head += ' ';
    if (const auto target = in.target(); target.starts_with('/'))
        head.append(target);
    else
        head.append(originForm(target));
    // Keep-alive to the back-end, whatever the client speaks.
    head.append(" HTTP/1.1\r\n");
}

} // namespace

void OutgoingFields::set(std::string_view name, std::string_view value) {
    for (auto it = set_.begin(); it != set_.end(); ++it) {
        if (!beast::iequals(std::string_view(lines_).substr(it->offset, it->nameSize), name))
            continue;
        lines_.erase(it->offset, it->size);
        for (auto later = std::next(it); later != set_.end(); ++later)
            later->offset -= it->size;
        set_.erase(it);
        break;
    }
    const auto offset = lines_.size();
    appendField(lines_, name, value);
    set_.push_back({offset, name.size(), lines_.size() - offset});
    tooLong_ = tooLong_ || name.size() > kLongestValue || value.size() > kLongestValue;
}

bool OutgoingFields::has(std::string_view name) const {
    for (const auto& line : set_) {
        if (beast::iequals(std::string_view(lines_).substr(line.offset, line.nameSize), name))
            return true;
    }
    return false;
}

bool OutgoingFields::drops(std::string_view name) const {
    return (drop_ && drop_(name)) || has(name);
}

void OutgoingFields::clear() {
    lines_.clear();
    set_.clear();
    drop_ = nullptr;
    tooLong_ = false;
}

RequestFraming requestFraming(const Exchange& ex) {
    if (ex.bodyRead) return {.length = ex.bodyRead->size()};
    if (ex.parser.chunked()) {
        // A body of unknown length goes on as it comes, chunked again.
        if (requestBodyDone(ex)) return {.length = 0};
        return {.length = std::nullopt, .chunked = true};
    }
    if (const auto length = ex.parser.content_length()) return {.length = *length};
    return {};
}

bool composeRequestHead(std::string& head, const Exchange& ex, const Director& director,
                        std::string_view fallbackHost, const RequestFraming& framing) {
    // The director's fields are known before the client's are copied, so that the
    // copy is written once, in order, with nothing to take out afterwards.
    thread_local OutgoingFields own;
    own.clear();
    if (director) director(own, ex);
    if (own.tooLong()) return false;

    const auto& in = ex.header();
    head.clear();
    appendStartLine(head, in);
    // Only the fields of the header: the trailer of a chunked body that a handler has
    // read since then is part of that body, never a header of the forwarded request.
    const auto headerEnd = [&] {
        auto it = in.begin();
        for (std::size_t left = ex.headerFieldCount; it != in.end() && left > 0; --left)
            ++it;
        return it;
    }();
    HopByHop hop;
    for (auto it = in.begin(); it != headerEnd; ++it) {
        if (it->name() == bhttp::field::connection) hop.noteConnection(it->value());
    }
    bool hasHost = false;
    boost::container::small_vector<std::string_view, 4> forwardedFor;
    for (auto it = in.begin(); it != headerEnd; ++it) {
        const auto name = it->name();
        const auto nameText = it->name_string();
        // The framing fields stay behind: the proxy sets its own. The client had its
        // own interim answer from this side, if it asked for one.
        if (name == bhttp::field::content_length || name == bhttp::field::expect ||
            hop.covers(name, nameText))
            continue;
        if (name == bhttp::field::host) hasHost = true;
        if (isForwardedFor(name, nameText)) {
            forwardedFor.push_back(it->value());
            continue;
        }
        if (own.drops(nameText)) continue;
        appendField(head, fieldName(name, nameText), it->value());
    }
    if (!hasHost && !own.drops("Host")) appendField(head, "Host", fallbackHost);
    if (!own.drops("X-Forwarded-For")) {
        head.append("X-Forwarded-For: ");
        const auto valueStart = head.size();
        for (const auto value : forwardedFor)
            head.append(value).append(", ");
        appendAddress(head, ex.remote.address());
        if (head.size() - valueStart > kLongestValue) return false;
        head.append("\r\n");
    }
    head.append(own.lines());
    if (asksForWebSocket(in)) {
        appendField(head, "Connection", "Upgrade");
        appendField(head, "Upgrade", in[bhttp::field::upgrade]);
    }
    if (framing.chunked) {
        appendField(head, "Transfer-Encoding", "chunked");
    } else if (framing.length) {
        std::array<char, 24> digits;
        const auto end =
            std::to_chars(digits.data(), digits.data() + digits.size(), *framing.length).ptr;
        appendField(head, "Content-Length", std::string_view(digits.data(), end - digits.data()));
    }
    head.append("\r\n");
    return true;
}

bool requestAtHand(const Exchange& ex) {
    return ex.bodyRead || requestBodyDone(ex);
}

asio::awaitable<SendOutcome> sendRequest(Exchange& ex, MessageWriter& writer) {
    SendOutcome outcome;
    for (bool last = false; !last;) {
        asio::const_buffer piece;
        if (ex.bodyRead) {
            piece = asio::buffer(*ex.bodyRead);
        } else if (!requestBodyDone(ex)) {
            // The first piece often came with the header and goes out in the same write.
            auto next = co_await nextBodyPiece(ex);
            if (!next) {
                outcome.failure = Failure::client;
                co_return outcome;
            }
            piece = *next;
        }
        last = requestAtHand(ex);
        if (piece.size() == 0 && !last) continue;
        const auto ec = co_await writer.write(piece, last);
        outcome.bytesWritten = writer.bytesWritten();
        if (ec) {
            outcome.failure = Failure::backend;
            co_return outcome;
        }
    }
    co_return outcome;
}

} // namespace vyn::http
