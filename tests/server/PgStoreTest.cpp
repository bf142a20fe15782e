// The PostgreSQL store's day partitions: which day an event of a given device clock is kept under.
#include "server/store/postgres/PgStore.h"

#include <gtest/gtest.h>

using sdserver::PgStore;

TEST(PgStoreTest, AnEventIsKeptUnderItsDayOrTheNearestDayKept) {
    constexpr std::int64_t today = 20811; // 2026-12-24
    struct Case {
        const char* What;
        std::int64_t Time, Day;
    } cases[] = {
        {"today", today * 86400 + 5, today},
        {"the last second of yesterday", today * 86400 - 1, today - 1},
        {"a clock a month behind", (today - 30) * 86400, today - 30},
        {"a clock years behind", 0, today - PgStore::kPastDays},
        {"before 1970", -86400 * 3, today - PgStore::kPastDays},
        {"a clock a day ahead", (today + 1) * 86400, today + 1},
        {"a clock centuries ahead", std::int64_t{1} << 40, today + PgStore::kAheadDays},
        {"the largest time", INT64_MAX, today + PgStore::kAheadDays},
        {"the smallest time", INT64_MIN, today - PgStore::kPastDays},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgStore::KeptDay(c.Time, today), c.Day) << c.What;
}
