#pragma once
// The ten house-ad view templates (five kinds, each in a landscape and a portrait layout),
// registered under "Halcyra/Fairhaul/TamselAds/Prefabs/<Kind>Ad (Landscape|Portrait)".
namespace Halcyra::TamselAds::Content {

void RegisterTamselAdsTemplates();

} // namespace Halcyra::TamselAds::Content
