#include "http/proxy_request.hpp"

#include "http/proxy_headers.hpp"
#include "http/request_body.hpp"

#include <algorithm>
#include <limits>

namespace vyn::http {
namespace {

using Failure = SendOutcome::Failure;

// The longest field value a header can hold, as the header parsers count it.
constexpr std::size_t kLongestValue = std::numeric_limits<std::uint16_t>::max() - 2;

bool isForwardedFor(bhttp::field name, std::string_view nameText) {
    return name == bhttp::field::unknown && beast::iequals(nameText, "X-Forwarded-For");
}

void setStartLine(OutgoingRequest& out, const bhttp::request_header<>& in) {
    if (in.method() != bhttp::verb::unknown)
        out.method(in.method());
    else
        out.method_string(in.method_string());
    if (const auto target = in.target(); target.starts_with('/'))
        out.target(target);
    else
        out.target(originForm(target));
    // Keep-alive to the back-end, whatever the client speaks.
    out.version(11);
}

} // namespace

void OutgoingFields::set(std::string_view name, std::string_view value) {
    std::erase_if(set_, [&](const Field& f) { return beast::iequals(f.name, name); });
    set_.push_back({std::string(name), std::string(value)});
    tooLong_ = tooLong_ || name.size() > kLongestValue || value.size() > kLongestValue;
}

bool OutgoingFields::has(std::string_view name) const {
    return std::any_of(set_.begin(), set_.end(),
                       [&](const Field& f) { return beast::iequals(f.name, name); });
}

bool OutgoingFields::drops(std::string_view name) const {
    return (drop_ && drop_(name)) || has(name);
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

bool composeRequest(OutgoingRequest& out, const Exchange& ex, const Director& director,
                    std::string_view fallbackHost, const RequestFraming& framing) {
    // The director's fields are known before the client's are copied, so that the
    // copy is written once, in order, with nothing to take out afterwards.
    OutgoingFields own;
    if (director) director(own, ex);
    if (own.tooLong()) return false;

    const auto& in = ex.header();
    setStartLine(out, in);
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
    std::string forwardedFor;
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
            forwardedFor.append(it->value()).append(", ");
            continue;
        }
        if (own.drops(nameText)) continue;
        out.insert(name, fieldName(name, nameText), it->value());
    }
    if (!hasHost && !own.drops("Host")) out.insert(bhttp::field::host, fallbackHost);
    if (!own.drops("X-Forwarded-For")) {
        appendAddress(forwardedFor, ex.remote.address());
        if (forwardedFor.size() > kLongestValue) return false;
        out.insert("X-Forwarded-For", forwardedFor);
    }
    for (const auto& field : own.fields())
        out.insert(field.name, field.value);
    if (asksForWebSocket(in)) {
        out.insert(bhttp::field::connection, "Upgrade");
        out.insert(bhttp::field::upgrade, in[bhttp::field::upgrade]);
    }
    if (framing.chunked)
        out.chunked(true);
    else if (framing.length)
        out.content_length(*framing.length);
    return true;
}

bool requestAtHand(const Exchange& ex) {
    return ex.bodyRead || requestBodyDone(ex);
}

asio::awaitable<SendOutcome> sendRequest(Exchange& ex, OutgoingRequest& out, tcp::socket& backend) {
    SendOutcome outcome;
    bhttp::request_serializer<bhttp::buffer_body> serializer{out};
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
        auto& body = out.body();
        body.data = piece.size() == 0 ? nullptr : const_cast<void*>(piece.data());
        body.size = piece.size();
        body.more = !last;
        auto [ec, n] =
            co_await bhttp::async_write(backend, serializer, asio::as_tuple(asio::use_awaitable));
        outcome.bytesWritten += n;
        // The serializer asks for the next piece once it has sent this one.
        if (ec && ec != bhttp::error::need_buffer) {
            outcome.failure = Failure::backend;
            co_return outcome;
        }
    }
    co_return outcome;
}

} // namespace vyn::http
