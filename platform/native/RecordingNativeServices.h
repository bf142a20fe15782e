#pragma once
// Native services that only remember what was asked of them, in order: for tests and
// scripted runs that check the requests the game made.
#include "platform/native/NativeServices.h"

#include <string>
#include <vector>

namespace platform {

class RecordingNativeServices : public NativeServices {
public:
    void RequestStoreReview() override;

    // One entry per request, named after the operation ("RequestStoreReview").
    const std::vector<std::string>& Requests() const { return Log; }
    int StoreReviewRequests() const;
    void Clear() { Log.clear(); }

private:
    std::vector<std::string> Log;
};

// Installs a recording implementation for the lifetime of the object and restores the
// previous one afterwards (tests).
class ScopedRecordingNativeServices {
public:
    ScopedRecordingNativeServices();
    ~ScopedRecordingNativeServices();
    ScopedRecordingNativeServices(const ScopedRecordingNativeServices&) = delete;
    ScopedRecordingNativeServices& operator=(const ScopedRecordingNativeServices&) = delete;
    RecordingNativeServices& operator*() const { return *Recorder; }
    RecordingNativeServices* operator->() const { return Recorder; }

private:
    RecordingNativeServices* Recorder = nullptr; // owned by the installed slot
    std::unique_ptr<NativeServices> Previous;
};

} // namespace platform
