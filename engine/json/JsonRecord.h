#pragma once
// JSON records: plain structs that list their fields once, in declaration order,
//   template <typename V> void Reflect(V& v) { v("Level", Level); v("Coins", Coins); }
// ToJson writes members in that order (pretty form: four spaces, one member a line);
// floats are written in their shortest exact form with a fractional part, so a value
// always reads back identical. FromJson overwrites fields by name: members missing
// from the text leave the field as it is, unknown members are ignored, and a member
// of the wrong type is an error (the record may then be partly overwritten).
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Result.h"

#include <nlohmann/json.hpp>

namespace engine::json {

namespace detail {

std::string FormatFloat(float value);
std::string FormatDouble(double value);
void WriteString(std::string& out, std::string_view text);
// Parses text keeping the exact digits of every fractional number, so floats are read
// from their own text rather than through a double.
Status Parse(std::string_view text, nlohmann::json& out);
// A fractional number as kept by Parse: its source text (valid while `value` lives), or
// nothing when the value is not one.
std::optional<std::string_view> RawNumber(const nlohmann::json& value);

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

class Writer {
public:
    Writer(std::string& out, bool pretty) : Out(out), Pretty(pretty) {}

    template <typename T>
    void Value(const T& v) {
        if constexpr (std::is_same_v<T, bool>) Out += v ? "true" : "false";
        else if constexpr (std::is_enum_v<T>) Out += std::to_string(static_cast<long long>(v));
        else if constexpr (std::is_integral_v<T>) Out += std::to_string(v);
        else if constexpr (std::is_same_v<T, float>) Out += FormatFloat(v);
        else if constexpr (std::is_same_v<T, double>) Out += FormatDouble(v);
        else if constexpr (std::is_same_v<T, std::string>) WriteString(Out, v);
        else if constexpr (IsOptional<T>::value) {
            if (v) Value(*v);
            else if constexpr (std::is_same_v<typename T::value_type, std::string>) Out += "\"\"";
            else if constexpr (IsVector<typename T::value_type>::value) Out += "[]";
            else Out += "null";
        } else if constexpr (IsVector<T>::value) {
            if (v.empty()) {
                Out += "[]";
                return;
            }
            Out += '[';
            ++Depth;
            bool first = true;
            for (const auto& e : v) {
                if (!first) Out += ',';
                first = false;
                NewLine();
                Value(e);
            }
            --Depth;
            NewLine();
            Out += ']';
        } else {
            Out += '{';
            ++Depth;
            First = true;
            const_cast<T&>(v).Reflect(*this);
            --Depth;
            if (!First) NewLine();
            First = false;
            Out += '}';
        }
    }

    template <typename T>
    void operator()(std::string_view name, const T& field) {
        if (!First) Out += ',';
        First = false;
        NewLine();
        WriteString(Out, name);
        Out += Pretty ? ": " : ":";
        Value(field);
        First = false;
    }

private:
    void NewLine() {
        if (!Pretty) return;
        Out += '\n';
        Out.append(static_cast<std::size_t>(Depth) * 4, ' ');
    }
    std::string& Out;
    bool Pretty;
    int Depth = 0;
    bool First = true;
};

class Reader {
public:
    explicit Reader(const nlohmann::json& object) : Object(&object) {}

    template <typename T>
    bool Value(const nlohmann::json& j, T& v, const std::string& path) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return Fail(path, "a boolean");
            v = j.get<bool>();
        } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
            long long n = 0;
            if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(
                                                   std::numeric_limits<long long>::max()))
                return Fail(path, "a number in range");
            if (j.is_number_integer()) n = j.get<long long>();
            else if (const auto raw = RawNumber(j)) {
                double d = 0;
                auto r = std::from_chars(raw->data(), raw->data() + raw->size(), d);
                if (r.ec != std::errc() || d != std::floor(d) || std::fabs(d) > 9.0e15) return Fail(path, "a whole number");
                n = static_cast<long long>(d);
            } else return Fail(path, "a whole number");
            using Under = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
            using U = typename Under::type;
            if (n < static_cast<long long>(std::numeric_limits<U>::min()) ||
                n > static_cast<long long>(std::numeric_limits<U>::max()))
                return Fail(path, "a number in range");
            v = static_cast<T>(n);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (j.is_number_integer()) v = static_cast<T>(j.get<long long>());
            else if (const auto raw = RawNumber(j)) {
                auto r = std::from_chars(raw->data(), raw->data() + raw->size(), v);
                if (r.ec != std::errc()) return Fail(path, "a number in range");
            } else return Fail(path, "a number");
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (j.is_null()) v.clear();
            else if (!j.is_string() || RawNumber(j)) return Fail(path, "a string");
            else v = j.get<std::string>();
        } else if constexpr (IsOptional<T>::value) {
            if (j.is_null()) {
                v.reset();
                return true;
            }
            typename T::value_type inner{};
            if (!Value(j, inner, path)) return false;
            v = std::move(inner);
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return Fail(path, "an array");
            T items;
            items.reserve(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                typename T::value_type e{};
                if (!Value(j[i], e, path + "[" + std::to_string(i) + "]")) return false;
                items.push_back(std::move(e));
            }
            v = std::move(items);
        } else {
            if (!j.is_object()) return Fail(path, "an object");
            Reader inner(j);
            inner.Prefix = path + ".";
            v.Reflect(inner);
            if (!inner.Outcome) {
                Outcome = inner.Outcome;
                return false;
            }
        }
        return true;
    }

    template <typename T>
    void operator()(std::string_view name, T& field) {
        if (!Outcome) return;
        auto it = Object->find(std::string(name));
        if (it == Object->end()) return;
        Value(*it, field, Prefix + std::string(name));
    }

    Status Outcome;

private:
    bool Fail(const std::string& path, const char* expected) {
        Outcome = engine::Fail("member \"" + path + "\" is not " + expected);
        return false;
    }
    const nlohmann::json* Object;
    std::string Prefix;
};

} // namespace detail

template <typename T>
std::string ToJson(const T& record, bool pretty = false) {
    std::string out;
    detail::Writer w(out, pretty);
    w.Value(record);
    return out;
}

// Overwrites the record's fields from the members of a JSON object. Fails on text that is not
// a JSON object or on a member of the wrong type (Error names it).
template <typename T>
Status FromJsonOverwrite(std::string_view text, T& record) {
    nlohmann::json root;
    if (auto r = detail::Parse(text, root); !r) return r;
    if (!root.is_object()) return Fail("the text is not a JSON object");
    detail::Reader reader(root);
    record.Reflect(reader);
    return reader.Outcome;
}

} // namespace engine::json
