#pragma once
// The studio's servers send every array answer as the member "Data" of an object:
//   {"Data":[{...},{...}]}
// JsonHelper reads and writes that shape for any JSON record type T.
#include "engine/json/JsonRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonHelper {
    template <typename T> struct Wrapper {
        std::optional<std::vector<T>> Data;
        template <class V> void Reflect(V& v) { v("Data", Data); }
    };

    // The "Data" array, or none when the text is not an object with a "Data" array of T
    // (the reason goes to `error`). Other members are ignored.
    template <typename T>
    static std::optional<std::vector<T>> FromJson(std::string_view json, std::string* error = nullptr) {
        Wrapper<T> wrapper;
        auto read = engine::json::FromJsonOverwrite(json, wrapper);
        if (read && !wrapper.Data) read = engine::Fail("member \"Data\" is missing");
        if (!read) {
            if (error) *error = read.Error();
            return std::nullopt;
        }
        return std::move(wrapper.Data);
    }

    template <typename T> static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        Wrapper<T> wrapper{array};
        return engine::json::ToJson(wrapper, prettyPrint);
    }
};
