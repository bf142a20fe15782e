#pragma once
// Native services on the desktop build: there is no store or system sheet, so each request
// is written to the log and the game goes on.
#include "platform/native/NativeServices.h"

namespace platform {

class DesktopNativeServices : public NativeServices {
public:
    void RequestStoreReview() override;
};

} // namespace platform
