#include "platform/native/RecordingNativeServices.h"

#include <algorithm>

namespace platform {

void RecordingNativeServices::RequestStoreReview() { Log.emplace_back("RequestStoreReview"); }

int RecordingNativeServices::StoreReviewRequests() const {
    return static_cast<int>(std::count(Log.begin(), Log.end(), "RequestStoreReview"));
}

ScopedRecordingNativeServices::ScopedRecordingNativeServices() {
    auto recorder = std::make_unique<RecordingNativeServices>();
    Recorder = recorder.get();
    Previous = NativeServices::Install(std::move(recorder));
}

ScopedRecordingNativeServices::~ScopedRecordingNativeServices() { NativeServices::Install(std::move(Previous)); }

} // namespace platform
