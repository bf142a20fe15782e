#include "engine/json/JsonRecord.h"

#include <cstdio>

namespace engine::json::detail {
namespace {

// Fractional numbers are kept as strings behind this marker, which no JSON text can
// produce by itself (it is not valid UTF-8).
constexpr std::string_view kRawTag = "\xff#";

std::string WithFraction(std::string s) {
    if (s.find_first_of(".eEn") != std::string::npos) {
        auto e = s.find_first_of("eE");
        if (e != std::string::npos && s.find('.') == std::string::npos) s.insert(e, ".0");
        return s;
    }
    return s + ".0";
}

class RawFloatSax {
public:
    explicit RawFloatSax(nlohmann::json& root) : Dom(root, false) {}
    bool null() { return Dom.null(); }
    bool boolean(bool v) { return Dom.boolean(v); }
    bool number_integer(nlohmann::json::number_integer_t v) { return Dom.number_integer(v); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return Dom.number_unsigned(v); }
    bool number_float(nlohmann::json::number_float_t, const std::string& s) {
        std::string tagged(kRawTag);
        tagged += s;
        return Dom.string(tagged);
    }
    bool string(std::string& v) {
        if (v.starts_with(kRawTag)) v.erase(0, 1); // never let text pose as a number
        return Dom.string(v);
    }
    bool binary(nlohmann::json::binary_t& v) { return Dom.binary(v); }
    bool start_object(std::size_t n) { return Dom.start_object(n); }
    bool key(std::string& k) { return Dom.key(k); }
    bool end_object() { return Dom.end_object(); }
    bool start_array(std::size_t n) { return Dom.start_array(n); }
    bool end_array() { return Dom.end_array(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        Error = "not valid JSON at byte " + std::to_string(position) + " (" + ex.what() + ")";
        return false;
    }
    std::string Error;

private:
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> Dom;
};

} // namespace

std::string FormatFloat(float value) {
    if (!std::isfinite(value)) return "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return WithFraction(std::string(buf, r.ptr));
}

std::string FormatDouble(double value) {
    if (!std::isfinite(value)) return "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return WithFraction(std::string(buf, r.ptr));
}

void WriteString(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

ReadResult Parse(std::string_view text, nlohmann::json& out) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {false, "the text is empty"};
    RawFloatSax sax(out);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception& e) {
        return {false, std::string("not valid JSON (") + e.what() + ")"};
    }
    if (!ok) return {false, sax.Error.empty() ? "not valid JSON" : sax.Error};
    return {};
}

const std::string* RawNumber(const nlohmann::json& value) {
    if (!value.is_string()) return nullptr;
    const auto& s = value.get_ref<const std::string&>();
    if (!s.starts_with(kRawTag)) return nullptr;
    static thread_local std::string digits;
    digits.assign(s, kRawTag.size());
    return &digits;
}

} // namespace engine::json::detail
