/*
 * Sums event counts into maps keyed by level, or by game and kind, then copies them out as lists.
 * Repeated calls add up, so counts may arrive in pieces before the list is taken.
 */
#include "server/store/Analytics.h"

#include <algorithm>
#include <ctime>

namespace sdserver {

std::string DayOf(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

void CountLevel(std::map<std::string, LevelFunnelRow>& rows, const std::string& level, int status, std::int64_t count) {
    auto& r = rows[level];
    r.Level = level;
    switch (status) {
    case 0: r.Starts += count; break;
    case 1: r.Wins += count; break;
    default: r.Fails += count; break;
    }
}

std::vector<LevelFunnelRow> FunnelInOrder(std::map<std::string, LevelFunnelRow>& rows) {
    std::vector<LevelFunnelRow> out;
    for (auto& [k, v] : rows)
        out.push_back(v);
    auto number = [](const std::string& s) {
        try {
            return std::stoll(s);
        } catch (...) {
            // Text without a leading number, or one too large, gets 2^62 and so sorts after
            // ordinary levels.
            return static_cast<long long>(1) << 62;
        }
    };
    // Equal numbers keep the map's text order: 10, 2, arena, boss come out as 2, 10, arena, boss.
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return number(a.Level) < number(b.Level); });
    return out;
}

void CountPromo(std::map<std::pair<std::string, std::string>, PromoStatRow>& rows, const std::string& id,
                std::int64_t count) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Cuts at the first four colons only, so a game name keeps its own, as in "Foo: Bar".
    for (int i = 0; i < 4; ++i) {
        auto colon = id.find(':', start);
        if (colon == std::string::npos) return;
        parts.push_back(id.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(id.substr(start));
    // The platform, parts[2], is not in the key, so a game's platforms share one row.
    auto& r = rows[{parts[4], parts[3]}];
    r.Game = parts[4];
    r.Kind = parts[3];
    if (parts[1] == "Displayed") r.Displays += count;
    else if (parts[1] == "Clicked") r.Clicks += count;
}

std::vector<PromoStatRow> PromoRows(std::map<std::pair<std::string, std::string>, PromoStatRow>& rows) {
    std::vector<PromoStatRow> out;
    for (auto& [k, v] : rows)
        out.push_back(v);
    return out;
}

} // namespace sdserver
