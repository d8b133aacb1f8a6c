#pragma once
// Namespace aliases shared by the HTTP layer and its users, so every file says
// where a name comes from in the same way.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vyn {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;
} // namespace vyn
