#pragma once
// A request's form fields (URL-encoded or multipart), each name at most once.
#include "server/http/Answer.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sdserver {

class Form {
public:
    // Reads an application/x-www-form-urlencoded body; on failure `error` holds the reason.
    static Form FromUrlEncoded(std::string_view body, std::string& error);
    // Adds one field; false when the name is already there.
    bool Add(std::string name, std::string value);

    bool Has(const std::string& name) const { return fields_.count(name) != 0; }
    const std::string* Get(const std::string& name) const;
    const std::map<std::string, std::string>& Fields() const { return fields_; }

private:
    std::map<std::string, std::string> fields_;
};

// A decimal 32-bit integer written the plain way ("-12", "1021"): no blanks, no plus sign.
std::optional<int> ParseInt(std::string_view text);

} // namespace sdserver
