#pragma once
// One mediation key of the studio's server answer, for one platform.
#include <string>
#include <utility>

namespace Halcyra::Shared {

struct MediationData {
    std::string MediationKey;
    std::string Platform; // a Platforms enumerator name

    MediationData() = default;
    MediationData(std::string mediationKey, std::string platform)
        : MediationKey(std::move(mediationKey)), Platform(std::move(platform)) {}

    template <class V> void Reflect(V& v) {
        v("MediationKey", MediationKey);
        v("Platform", Platform);
    }
};

} // namespace Halcyra::Shared
