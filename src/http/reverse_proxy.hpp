#pragma once
// A streaming single-target reverse proxy: bodies flow piece by piece in both
// directions, answers are flushed as they arrive, hop-by-hop headers are removed,
// WebSocket upgrades are tunnelled, and a small pool keeps back-end connections.
#include "http/exchange.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vyn::http {

// What a director puts into the outgoing copy of a request: fields of the proxy's
// own, each in place of whatever the client sent under that name, and a rule for
// further client fields to leave out. The copy is written once from the client's
// header and these, so the director never copies or edits the client's fields.
class OutgoingFields {
  public:
    // Sets a field after the client's; every other field of that name (letter case
    // aside) stays behind, a copy the client sent or one set before.
    void set(std::string_view name, std::string_view value);
    // Leaves out of the copy every field, other than those set here, whose name
    // `drop` picks.
    void drop(bool (*drop)(std::string_view name)) { drop_ = drop; }

    // Whether a field of this name, other than those set here, stays behind.
    bool drops(std::string_view name) const;
    // Whether a field of this name has been set here.
    bool has(std::string_view name) const;
    // Whether a name or value set is longer than a header can hold.
    bool tooLong() const { return tooLong_; }

    struct Field {
        std::string name;
        std::string value;
    };
    // The fields set, in the order they were set.
    const std::vector<Field>& fields() const { return set_; }

  private:
    std::vector<Field> set_;
    bool (*drop_)(std::string_view) = nullptr;
    bool tooLong_ = false;
};

// Adds the proxy's own fields to the outgoing copy of a request. What it sets
// cannot be stripped by a client naming it in Connection.
using Director = std::function<void(OutgoingFields& outgoing, const Exchange& incoming)>;

class ReverseProxy {
  public:
    ReverseProxy(tcp::endpoint target, Director director);
    ~ReverseProxy();
    // Forwards the exchange and relays the answer; 502 with an empty body when the
    // target refuses or breaks the exchange before an answer has begun.
    asio::awaitable<void> serve(Exchange& ex) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vyn::http
