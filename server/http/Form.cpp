/*
 * Turns a URL-encoded body into a form of unique, decoded field names, and reads whole numbers
 * strictly. FromUrlEncoded splits the body and passes each name and value through Decode, then Add
 * refuses repeats. A failure gives an empty form and a text in `error`; an empty body also gives
 * an empty form, so callers must look at `error`.
 */
#include "server/http/Form.h"

#include <cctype>
#include <charconv>

namespace sdserver {

namespace {

bool Decode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') out.push_back(' ');
        else if (c == '%') {
            // The digits are tested first because from_chars would take a minus sign, as in "%-5".
            // "%2F" becomes 47, a slash; "%4" at the end is refused.
            if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
                return false;
            int v = 0;
            auto [p, ec] = std::from_chars(in.data() + i + 1, in.data() + i + 3, v, 16);
            if (ec != std::errc() || p != in.data() + i + 3) return false;
            out.push_back(static_cast<char>(v));
            i += 2;
        } else out.push_back(c);
    }
    return true;
}

} // namespace

Form Form::FromUrlEncoded(std::string_view body, std::string& error) {
    Form f;
    error.clear();
    std::size_t start = 0;
    // `<=` lets an empty last piece pass through; the loop ends once `start` is one past the size.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first '=' splits, so "a=b=c" gives a the value "b=c", and "a" alone gets an
            // empty value.
            auto eq = pair.find('=');
            std::string name, value;
            if (!Decode(pair.substr(0, eq), name) ||
                (eq != std::string_view::npos && !Decode(pair.substr(eq + 1), value))) {
                error = "the form holds a malformed %-escape";
                return {};
            }
            if (name.empty()) {
                error = "the form holds a field without a name";
                return {};
            }
            // Names are compared after decoding, so "a=1&%61=2" is a repeat.
            if (!f.Add(name, value)) {
                error = "field " + name + " appears twice";
                return {};
            }
        }
        start = end + 1;
    }
    return f;
}

bool Form::Add(std::string name, std::string value) { return fields_.emplace(std::move(name), std::move(value)).second; }

const std::string* Form::Get(const std::string& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}

std::optional<int> ParseInt(std::string_view text) {
    // Eleven characters hold the longest int, "-2147483648". A plus sign, a space, trailing text
    // or a value out of range gives no number.
    if (text.empty() || text.size() > 11) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace sdserver
