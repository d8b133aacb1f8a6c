#pragma once
// A route table of exact paths that match any method, on the decoded path.
#include "http/exchange.hpp"

#include <map>
#include <string>

namespace vyn::http {

class RouteTable {
  public:
    void handle(std::string path, Handler handler);
    // Answers with the matching route, or 404 "404 page not found".
    asio::awaitable<void> serve(Exchange& ex) const;

  private:
    std::map<std::string, Handler, std::less<>> routes_;
};

} // namespace vyn::http
