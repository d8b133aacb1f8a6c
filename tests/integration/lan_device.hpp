#pragma once
// A device on the local network for the phone-access and reset tests: a network namespace of
// the test's own, joined to this one by a veth pair (this side 10.231.0.1/24, the
// device 10.231.0.2/24), and HTTP connections made from inside it, so that the
// launcher sees a caller that is really not on a loopback address.
#include "support/loopback_client.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vyn::test {

inline constexpr const char* kLanHostAddress = "10.231.0.1";
inline constexpr const char* kLanDeviceAddress = "10.231.0.2";

class DeviceNetwork {
  public:
    DeviceNetwork();
    ~DeviceNetwork();
    DeviceNetwork(const DeviceNetwork&) = delete;
    DeviceNetwork& operator=(const DeviceNetwork&) = delete;

    // Empty when the namespace and its link are ready; otherwise why not.
    const std::string& whyNot() const { return whyNot_; }
    // Runs `work` on a thread that has joined the namespace; false when it could not.
    bool runInside(const std::function<void()>& work) const;

  private:
    std::string name_;
    std::string hostLink_;
    std::string whyNot_;
    int lock_ = -1;
    bool made_ = false;
};

// A keep-alive connection from the device to this computer's LAN address. Every
// exchange is bounded by kIoLimit.
class DeviceConnection {
  public:
    static std::optional<DeviceConnection> open(const DeviceNetwork& network, unsigned short port);
    DeviceConnection(DeviceConnection&&) noexcept;
    DeviceConnection& operator=(DeviceConnection&&) noexcept;
    ~DeviceConnection();

    // Sends the request (Host set to the LAN address and port) and reads the answer.
    boost::system::result<Response> exchange(Request request);
    // Sends the request and reads only the answer's header, for an answer that streams.
    boost::system::result<Response> startStream(Request request);
    // Reads and drops whatever comes until the launcher closes the connection; an
    // error when it is still open after `limit`.
    error_code awaitClose(std::chrono::milliseconds limit);

  private:
    struct State;
    explicit DeviceConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A request of the device, with Host naming this computer's LAN address.
Request deviceRequest(bhttp::verb method, std::string target, unsigned short port,
                      std::string cookie = {});

// One request on a fresh connection from the device.
boost::system::result<Response> deviceFetch(const DeviceNetwork& network, unsigned short port,
                                            Request request);

// Whether a new connection from the device to the port is refused.
bool deviceRefused(const DeviceNetwork& network, unsigned short port);

} // namespace vyn::test
