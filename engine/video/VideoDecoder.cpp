/*
 * Looks up the video module's factory function by name and owns what it makes; the factory
 * allocates with nothrow new, so null means no memory.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/core/SharedModule.h"

namespace engine {

Result<std::unique_ptr<VideoDecoder>> VideoDecoder::Create() {
    using NewDecoder = VideoDecoder* (*)();
    auto entry = ModuleEntry("slapduel-video.so", "SlapDuelNewVideoDecoder");
    if (!entry) return Fail("videos cannot be played: " + entry.Error());
    auto make = reinterpret_cast<NewDecoder>(*entry);
    std::unique_ptr<VideoDecoder> decoder(make());
    if (!decoder) return Fail("out of memory");
    return decoder;
}

} // namespace engine
