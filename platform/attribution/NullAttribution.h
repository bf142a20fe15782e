#pragma once
// An attribution SDK that reports nothing anywhere: it takes any well-formed key and every
// connect, and sends nothing. For runs and tests without attribution.
#include "platform/attribution/Attribution.h"

namespace platform {

class NullAttribution : public Attribution {
public:
    engine::Status Obtain(const std::string& apiKey) override {
        if (!IsValidApiKey(apiKey)) return engine::Fail("the API key is not 32 upper-case letters and digits");
        Obtained = true;
        return {};
    }
    bool IsObtained() const override { return Obtained; }
    void Connect() override {}

private:
    bool Obtained = false;
};

} // namespace platform
