#pragma once
// What both stores read the same way from their rows: a project from the same columns in the
// same order, and a stored signature digest.
#include "server/store/Store.h"

#include <algorithm>
#include <string>

// The columns every project query selects first, in the order ProjectFromColumns reads them
// (a literal, so that it joins the statement's text at compile time).
#define PROJECT_COLUMNS                                                                                              \
    "id, developer_id, name, brand, category, active, test_ads, show_ads, show_cross_promo, enable_log, "            \
    "campaign_type, campaign_override"

namespace sdserver {

// A project from a row that starts with PROJECT_COLUMNS; `integer(column)` and `text(column)`
// read one column of that row.
template <class Integer, class Text> Project ProjectFromColumns(Integer integer, Text text) {
    Project p;
    p.Id = static_cast<int>(integer(0));
    p.DeveloperId = integer(1);
    p.Name = text(2);
    p.Brand = static_cast<int>(integer(3));
    p.Category = static_cast<int>(integer(4));
    p.Active = integer(5) != 0;
    p.Switches.TestAds = integer(6) != 0;
    p.Switches.ShowAds = integer(7) != 0;
    p.Switches.ShowCrossPromo = integer(8) != 0;
    p.Switches.EnableLog = integer(9) != 0;
    p.Switches.CampaignType = static_cast<int>(integer(10));
    p.Switches.CampaignOverride = static_cast<int>(integer(11));
    return p;
}

// A stored digest; a blob of another size reads as all zeros, which matches no signature.
inline Digest DigestOf(const std::string& blob) {
    Digest d{};
    if (blob.size() == d.size()) std::copy(blob.begin(), blob.end(), d.begin());
    return d;
}

} // namespace sdserver
