#pragma once
// Header parsers that refuse a field too long to store instead of throwing. Beast
// keeps a field's name and value behind 16-bit offsets and throws from inside a
// read when one is longer (64 KiB); thrown from a completion, that would leave the
// connection without an answer. Here such a field ends the parse as a header too
// large: 431 for a request, 502 for an answer.
#include "http/beast.hpp"

#include <cstdint>
#include <limits>

namespace vyn::http {

template <bool isRequest>
class FieldLimitedParser : public bhttp::parser<isRequest, bhttp::empty_body> {
  public:
    // Whether the message declared its length in exactly one Content-Length field
    // holding one number, so that the field can be passed on as it stands. Known
    // from the parse itself, which spares a lookup per message.
    bool lengthFieldPlain() const { return lengthFields_ == 1 && !lengthList_; }
    // More than one Host field: which one names the target is anybody's guess, and
    // the rules that read the first would be fooled by a back-end that reads another.
    bool hostRepeated() const { return hostFields_ > 1; }

  private:
    // What Beast itself can store: the length plus two more bytes in 16 bits.
    static constexpr std::size_t kLongestField = std::numeric_limits<std::uint16_t>::max() - 2;

    void on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code& ec) override {
        if (nameText.size() > kLongestField || value.size() > kLongestField) {
            ec = bhttp::error::header_limit;
            return;
        }
        if (name == bhttp::field::host) ++hostFields_;
        if (name == bhttp::field::content_length) {
            ++lengthFields_;
            lengthList_ = lengthList_ || value.find(',') != beast::string_view::npos;
        }
        this->get().insert(name, nameText, value);
    }

    unsigned lengthFields_ = 0;
    unsigned hostFields_ = 0;
    bool lengthList_ = false;
};

using RequestParser = FieldLimitedParser<true>;
using AnswerParser = FieldLimitedParser<false>;

} // namespace vyn::http
