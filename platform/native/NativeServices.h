#pragma once
// The phone's native services as one interface: the store's review prompt now; alerts, the
// share sheet and local notifications join it as the game needs them. Game code reaches the
// installed implementation through NativeServices::Current() and never checks for a missing
// one: the desktop implementation is installed until something else is.
#include <memory>

namespace platform {

class NativeServices {
public:
    virtual ~NativeServices() = default;

    // Asks the store to show its in-app review prompt now. The store decides whether and when
    // the prompt really appears, so there is no result to look at.
    virtual void RequestStoreReview() = 0;

    // The installed implementation (the desktop one until Install is called).
    static NativeServices& Current();
    // Installs `services` (null brings back the desktop one) and hands back the previous one.
    static std::unique_ptr<NativeServices> Install(std::unique_ptr<NativeServices> services);
};

} // namespace platform
