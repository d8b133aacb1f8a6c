#include "http/answer_parser.hpp"

#include <limits>

namespace vyn::http {
namespace {

// What a header can store: the length plus two more bytes in 16 bits, as Beast
// counts it.
constexpr std::size_t kLongestField = std::numeric_limits<std::uint16_t>::max() - 2;

std::string_view trimmed(std::string_view value) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && isSpace(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isSpace(value.back()))
        value.remove_suffix(1);
    return value;
}

} // namespace

void AnswerFields::clear() {
    text_.clear();
    fields_.clear();
    reason_.clear();
}

void AnswerFields::setReason(std::string_view reason) {
    reason_.assign(reason);
}

void AnswerFields::add(bhttp::field name, std::string_view nameText, std::string_view value) {
    fields_.push_back({name, static_cast<std::uint32_t>(text_.size()),
                       static_cast<std::uint16_t>(nameText.size()),
                       static_cast<std::uint16_t>(value.size())});
    text_.append(nameText).append(value);
}

AnswerFields::View AnswerFields::operator[](std::size_t i) const {
    const auto& field = fields_[i];
    const char* name = text_.data() + field.offset;
    return {field.name, {name, field.nameSize}, {name + field.nameSize, field.valueSize}};
}

bhttp::response_header<> AnswerParser::header() const {
    bhttp::response_header<> header = get();
    if (!fields_.reason().empty()) header.reason(fields_.reason());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const auto field = fields_[i];
        header.insert(field.name, field.nameText, field.value);
    }
    return header;
}

void AnswerParser::on_response_impl(int code, beast::string_view reason, int version,
                                    beast::error_code&) {
    // The parser has checked the status code for three digits.
    get().result(static_cast<unsigned>(code));
    get().version(static_cast<unsigned>(version));
    fields_.setReason(reason);
}

void AnswerParser::on_field_impl(bhttp::field name, beast::string_view nameText,
                                 beast::string_view value, beast::error_code& ec) {
    if (nameText.size() > kLongestField || value.size() > kLongestField) {
        ec = bhttp::error::header_limit;
        return;
    }
    if (name == bhttp::field::content_length) {
        ++lengthFields_;
        lengthList_ = lengthList_ || value.find(',') != beast::string_view::npos;
    }
    fields_.add(name, nameText, trimmed(value));
}

} // namespace vyn::http
