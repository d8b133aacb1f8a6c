#pragma once
// Reading a request's header from a client's socket into Beast's parser.
#include "http/field_limited_parser.hpp"

namespace vyn::http {

// Reads a request header into `parser`, taking what `buffer` already holds first,
// with the errors Beast's own header read gives (end_of_stream for a connection
// that ends before a request, partial_message for one that ends inside it). A
// header whose unparsed bytes end in a line feed without its carriage return is
// refused (bad_line_ending) before any wait for more: the parser judges a line
// ending only once it holds the byte after it, and the client may send no more.
asio::awaitable<boost::system::error_code>
readRequestHeader(tcp::socket& socket, beast::flat_buffer& buffer, RequestParser& parser);

} // namespace vyn::http
