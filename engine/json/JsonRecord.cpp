#include "engine/json/JsonRecord.h"

#include <cstdio>
#include <utility>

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

// Builds the document through nlohmann's public SAX interface, keeping fractional numbers
// as their source text.
class RawFloatSax final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit RawFloatSax(nlohmann::json& root) : Root(root) {}
    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t, const string_t& s) override {
        std::string tagged(kRawTag);
        tagged += s;
        return Add(std::move(tagged));
    }
    bool string(string_t& v) override {
        if (v.starts_with(kRawTag)) v.erase(0, 1); // never let text pose as a number
        return Add(std::move(v));
    }
    bool binary(binary_t& v) override { return Add(nlohmann::json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(nlohmann::json::object()); }
    bool key(string_t& k) override {
        Key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(nlohmann::json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) override {
        Error = "not valid JSON at byte " + std::to_string(position) + " (" + ex.what() + ")";
        return false;
    }
    std::string Error;

private:
    // Places a value where the parser stands: the root, the next element of the open array,
    // or the member named by the last key (a repeated key keeps its last value).
    nlohmann::json* Place(nlohmann::json&& value) {
        if (Stack.empty()) {
            Root = std::move(value);
            return &Root;
        }
        nlohmann::json& parent = *Stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        nlohmann::json& member = parent[Key];
        member = std::move(value);
        return &member;
    }
    bool Add(nlohmann::json&& value) {
        Place(std::move(value));
        return true;
    }
    // Only the innermost open container grows, so the pointers to the outer ones stay good.
    bool Open(nlohmann::json&& container) {
        Stack.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        Stack.pop_back();
        return true;
    }

    nlohmann::json& Root;
    std::vector<nlohmann::json*> Stack;
    std::string Key;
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

Status Parse(std::string_view text, nlohmann::json& out) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Fail("the text is empty");
    RawFloatSax sax(out);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception& e) {
        return Fail(std::string("not valid JSON (") + e.what() + ")");
    }
    if (!ok) return Fail(sax.Error.empty() ? "not valid JSON" : sax.Error);
    return {};
}

std::optional<std::string_view> RawNumber(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string_view s = value.get_ref<const std::string&>();
    if (!s.starts_with(kRawTag)) return std::nullopt;
    return s.substr(kRawTag.size());
}

} // namespace engine::json::detail
