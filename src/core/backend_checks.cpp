// The two questions asked of an address over HTTP: is the back-end ready, and is
// a launcher already serving there.
#include "core/supervisor.hpp"

#include "core/backend_supervisor.hpp"
#include "core/token.hpp"
#include "http/client.hpp"
#include "http/launch_headers.hpp"

namespace vyn {
namespace {

constexpr std::chrono::milliseconds kRequestLimit{1500};

http::ClientRequest readinessRequest(const std::string& backendBaseURL) {
    http::ClientRequest request;
    request.url = backendBaseURL + "/api/state";
    request.headers = {{std::string(http::kLaunchHeader), launchToken()}};
    request.timeLimit = kRequestLimit;
    request.maxBodyBytes = 0; // only the header matters
    return request;
}

bool isApplicationAnswer(const boost::system::result<http::ClientResponse>& response) {
    if (!response) return false;
    const auto server = response->headers.find(bhttp::field::server);
    // Any status counts; the exact, case-sensitive product word does not vary.
    return server != response->headers.end() && server->value().starts_with("VYNInvoice");
}

} // namespace

asio::awaitable<bool> answersAsApplication(std::string backendBaseURL) {
    co_return isApplicationAnswer(co_await http::asyncFetch(readinessRequest(backendBaseURL)));
}

bool isOurServer(const std::string& baseURL) {
    http::ClientRequest request;
    request.url = baseURL + "/__ping";
    request.timeLimit = kRequestLimit;
    request.maxBodyBytes = 16;
    const auto response = http::fetch(request);
    // The status is not looked at: the body alone identifies a running launcher.
    return response && response->body == "vyn-invoice";
}

} // namespace vyn
