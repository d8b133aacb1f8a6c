#include "http/client.hpp"

#include "http/failure_report.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <optional>

namespace vyn::http {
namespace {

using boost::system::error_code;
using Clock = std::chrono::steady_clock;

struct Origin {
    std::string host; // without brackets
    std::uint16_t port = 80;
    bool operator==(const Origin&) const = default;
};

struct Target {
    Origin origin;
    std::string hostHeader;
    std::string path; // origin form
};

boost::system::result<Target> targetOf(const boost::urls::url_view& url) {
    if (url.scheme_id() != boost::urls::scheme::http || !url.has_authority())
        return make_error_code(boost::system::errc::protocol_not_supported);
    Target target;
    target.origin.host = url.host_address();
    if (url.has_port()) target.origin.port = url.port_number();
    target.hostHeader = std::string(url.encoded_host_and_port());
    target.path = std::string(url.encoded_target());
    if (!target.path.starts_with('/')) target.path.insert(0, 1, '/');
    return target;
}

bool isRedirect(unsigned status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

asio::awaitable<error_code> connect(beast::tcp_stream& stream, const Origin& origin) {
    error_code ec;
    const auto address = asio::ip::make_address(origin.host, ec);
    if (!ec) {
        std::tie(ec) = co_await stream.async_connect(tcp::endpoint{address, origin.port},
                                                     asio::as_tuple(asio::use_awaitable));
        co_return ec;
    }
    // A name (such as localhost): the resolver is not bound by the time limit, but
    // every step after it is.
    tcp::resolver resolver(stream.get_executor());
    auto [resolveError, endpoints] = co_await resolver.async_resolve(
        origin.host, std::to_string(origin.port), asio::as_tuple(asio::use_awaitable));
    if (resolveError) co_return resolveError;
    std::tie(ec, std::ignore) =
        co_await stream.async_connect(endpoints, asio::as_tuple(asio::use_awaitable));
    co_return ec;
}

// One GET without following redirects.
asio::awaitable<boost::system::result<ClientResponse>> fetchOnce(const Target& target,
                                                                 const ClientRequest& request,
                                                                 bool sendHeaders,
                                                                 Clock::time_point deadline) {
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    stream.expires_at(deadline);
    if (auto ec = co_await connect(stream, target.origin)) co_return ec;

    bhttp::request<bhttp::empty_body> message{bhttp::verb::get, target.path, 11};
    message.set(bhttp::field::host, target.hostHeader);
    if (sendHeaders) {
        for (const auto& [name, value] : request.headers)
            message.set(name, value);
    }
    message.keep_alive(false);
    auto [writeError, written] =
        co_await bhttp::async_write(stream, message, asio::as_tuple(asio::use_awaitable));
    if (writeError) co_return writeError;

    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::buffer_body> parser;
    parser.header_limit(64 * 1024);
    parser.body_limit(boost::none);
    auto [headerError, n] = co_await bhttp::async_read_header(stream, buffer, parser,
                                                              asio::as_tuple(asio::use_awaitable));
    if (headerError) co_return headerError;

    ClientResponse response;
    response.status = parser.get().result_int();
    response.headers = parser.get().base();
    // Only as much of the body as is wanted is read; the rest is never waited for.
    response.body.resize(request.maxBodyBytes);
    auto& body = parser.get().body();
    body.data = response.body.data();
    body.size = response.body.size();
    while (!parser.is_done() && body.size > 0) {
        auto [bodyError, m] =
            co_await bhttp::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
        if (bodyError == bhttp::error::need_buffer) break;
        if (bodyError) co_return bodyError;
    }
    response.body.resize(response.body.size() - body.size);
    co_return response;
}

asio::awaitable<boost::system::result<ClientResponse>> fetchFollowing(ClientRequest request) {
    const auto deadline = Clock::now() + request.timeLimit;
    boost::urls::url current;
    {
        auto parsed = boost::urls::parse_uri(request.url);
        if (!parsed) co_return parsed.error();
        current = *parsed;
    }
    auto first = targetOf(current);
    if (!first) co_return first.error();
    const Origin origin = first->origin;

    for (int redirects = 0;; ++redirects) {
        auto target = targetOf(current);
        if (!target) co_return target.error();
        // The caller's headers may carry secrets: they go to the first origin only.
        auto response = co_await fetchOnce(*target, request, target->origin == origin, deadline);
        if (!response || !isRedirect(response->status) || redirects >= request.maxRedirects)
            co_return response;
        const auto location = response->headers.find(bhttp::field::location);
        if (location == response->headers.end()) co_return response;
        auto reference = boost::urls::parse_uri_reference(location->value());
        if (!reference) co_return reference.error();
        boost::urls::url next;
        if (auto resolved = boost::urls::resolve(current, *reference, next); !resolved)
            co_return resolved.error();
        next.remove_fragment();
        current = std::move(next);
    }
}

} // namespace

asio::awaitable<boost::system::result<ClientResponse>> asyncFetch(ClientRequest request) {
    try {
        co_return co_await fetchFollowing(std::move(request));
    } catch (const std::exception&) {
        reportFailure("a request to another server", std::current_exception());
        co_return make_error_code(boost::system::errc::io_error);
    }
}

boost::system::result<ClientResponse> fetch(const ClientRequest& request) {
    asio::io_context io(1);
    boost::system::result<ClientResponse> outcome{
        make_error_code(boost::system::errc::operation_canceled)};
    asio::co_spawn(io, asyncFetch(request),
                   [&outcome](std::exception_ptr failure, boost::system::result<ClientResponse> r) {
                       if (failure) reportFailure("a request to another server", failure);
                       if (!failure) outcome = std::move(r);
                   });
    io.run();
    return outcome;
}

} // namespace vyn::http
