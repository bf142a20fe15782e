#pragma once
// What every back end does the same way with analytics rows once it has counted them.
#include "server/store/Store.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sdserver {

// YYYY-MM-DD (UTC) of a time in seconds since 1970.
std::string DayOf(std::int64_t time);

// Adds `count` events of progression `status` (0 start, 1 complete, else fail) to `level`'s row.
void CountLevel(std::map<std::string, LevelFunnelRow>& rows, const std::string& level, int status, std::int64_t count);
// The funnel in level order: numeric levels by number, the rest after them.
std::vector<LevelFunnelRow> FunnelInOrder(std::map<std::string, LevelFunnelRow>& rows);

// Adds `count` house-ad design events of `id` ("TamselAds:Displayed|Clicked:<platform>:<kind>:
// <game name>"; the caller picks the house-ad ones). An id of fewer parts counts nowhere.
void CountPromo(std::map<std::pair<std::string, std::string>, PromoStatRow>& rows, const std::string& id,
                std::int64_t count);
std::vector<PromoStatRow> PromoRows(std::map<std::pair<std::string, std::string>, PromoStatRow>& rows);

} // namespace sdserver
