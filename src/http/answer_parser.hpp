#pragma once
// The parser of the back-end's answer headers. The fields are kept as text in one
// store that the back-end connection reuses from answer to answer, instead of one
// allocation and one sorted insertion each: the proxy only passes them on, in
// order. Like the request parser, it ends the parse as a header too large (502) on
// a field longer than a header can hold.
#include "http/beast.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vyn::http {

class AnswerFields {
  public:
    struct Field {
        bhttp::field name;
        std::uint32_t offset; // of the name within the text; the value follows it
        std::uint16_t nameSize;
        std::uint16_t valueSize;
    };
    struct View {
        bhttp::field name;
        std::string_view nameText;
        std::string_view value;
    };

    void clear();
    void add(bhttp::field name, std::string_view nameText, std::string_view value);
    // The reason phrase of the status line, kept in the same store.
    void setReason(std::string_view reason);
    std::string_view reason() const { return reason_; }
    std::size_t size() const { return fields_.size(); }
    View operator[](std::size_t i) const;

  private:
    std::string text_;
    std::vector<Field> fields_;
    std::string reason_;
};

class AnswerParser : public bhttp::parser<false, bhttp::empty_body> {
  public:
    // Starts `fields` afresh; the parser keeps this answer's fields there.
    explicit AnswerParser(AnswerFields& fields) : fields_(fields) { fields_.clear(); }

    const AnswerFields& fields() const { return fields_; }
    // The reason phrase as the back-end sent it; get().reason() holds none.
    std::string_view reason() const { return fields_.reason(); }
    // Whether the answer declared its length in exactly one Content-Length field
    // holding one number, so that the field can be passed on as it stands.
    bool lengthFieldPlain() const { return lengthFields_ == 1 && !lengthList_; }
    // The header with its fields, for the rare answer that goes through Beast's own
    // writer (a switch of protocols).
    bhttp::response_header<> header() const;

  private:
    // The status line without Beast's copy of the reason phrase, an allocation per
    // answer.
    void on_response_impl(int code, beast::string_view reason, int version,
                          beast::error_code& ec) override;
    void on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code& ec) override;

    AnswerFields& fields_;
    unsigned lengthFields_ = 0;
    bool lengthList_ = false;
};

} // namespace vyn::http
