#pragma once
// Values of the mediation kit that belong to a build rather than to the authored settings:
// the privacy-policy page of each studio label and the install-attribution API key. Shipped in
// resources/Halcyra/Fairhaul/FHBuildConfig.json; a missing file leaves the pages empty (nothing
// opens) and no key (attribution does not connect).
#include "game/core/SharedEnums.h"

#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Fairhaul {

struct FHBuildConfig {
    static constexpr std::string_view ResourcePath = "Halcyra/Fairhaul/FHBuildConfig";

    std::string PrivacyPolicy_Emberlynx;
    std::string PrivacyPolicy_Quillstone;
    std::string PrivacyPolicy_Vexmoor;
    std::string PrivacyPolicy_Duskhaven;
    std::string AttributionApiKey; // 32 upper-case letters and digits

    template <class V> void Reflect(V& v) {
        v("PrivacyPolicy_Emberlynx", PrivacyPolicy_Emberlynx);
        v("PrivacyPolicy_Quillstone", PrivacyPolicy_Quillstone);
        v("PrivacyPolicy_Vexmoor", PrivacyPolicy_Vexmoor);
        v("PrivacyPolicy_Duskhaven", PrivacyPolicy_Duskhaven);
        v("AttributionApiKey", AttributionApiKey);
    }

    // Read from the resource on each call (it is small and asked for rarely); an unreadable
    // file gives the empty record and one engine log line.
    static FHBuildConfig Load();
    // The page of `brand`; none for a value outside the enumeration or an empty entry.
    std::optional<std::string> PrivacyPolicy(Brands brand) const;
};

} // namespace Halcyra::Fairhaul
