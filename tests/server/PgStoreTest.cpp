// The PostgreSQL store's day partitions: which day an event of a given device clock is kept
// under, and how long a day of events is kept.
#include "ServerProcess.h"
#include "server/store/postgres/PgDb.h"
#include "server/store/postgres/PgStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

using sdserver::PgStore;

TEST(PgStoreTest, AnEventIsKeptUnderItsDayOrTheNearestDayKept) {
    constexpr std::int64_t today = 20811; // 2026-12-24
    struct Case {
        const char* What;
        std::int64_t Time, Day;
        int PastDays = PgStore::kPastDays;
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
        {"a clock beyond a year, a year kept", (today - 380) * 86400, today - 365, 365},
        {"a clock within a year, a year kept", (today - 364) * 86400, today - 364, 365},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgStore::KeptDay(c.Time, today, c.PastDays), c.Day) << c.What;
}

namespace {

sdserver::Event EventOn(std::int64_t day, const std::string& id) {
    sdserver::Event e;
    e.Id = id;
    e.Time = day * 86400 + 3600;
    e.InstallId = "install";
    e.Level1 = "3";
    return e;
}

std::int64_t RawEvents(const std::string& url) {
    sdserver::pg::Connection c(url);
    return c.Run("SELECT count(*) FROM events").Int(0, 0);
}

bool Has(const std::vector<std::int64_t>& days, std::int64_t day) {
    return std::find(days.begin(), days.end(), day) != days.end();
}

// A fresh database on the test PostgreSQL, opened in this process as a server opens it.
class PgStoreDays : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Error.empty()) << db.Error;
        ::setenv("SLAPDUEL_SERVER_SECRETS_KEY", servertest::kPgSecretsKey.c_str(), 0);
    }
    servertest::PgDatabase db;
    const std::int64_t today = static_cast<std::int64_t>(std::time(nullptr)) / 86400;
};

} // namespace

// A day of events older than the days kept goes with its partition, whichever process made
// it; the daily figures of those days stay, and no later event lands on a dropped day.
TEST_F(PgStoreDays, DaysOfEventsBeyondTheDaysKeptAreDroppedAndTheirFiguresStay) {
    {
        PgStore everything(db.Url, 2); // as the admin tool opens it: nothing is dropped
        const auto stored = everything.IngestEvents(
            7, {EventOn(today - 400, "a"), EventOn(today - 366, "b"), EventOn(today - 365, "c"), EventOn(today, "d")});
        ASSERT_EQ(stored.Stored, 4);
        EXPECT_EQ(everything.DropOldDays(today + 1000), 0);
        const auto days = everything.PartitionDays();
        for (std::int64_t day : {today - 400, today - 366, today - 365, today}) EXPECT_TRUE(Has(days, day)) << day;
    }

    PgStore yearly(db.Url, 2, 365); // a serving process: drops at open
    auto days = yearly.PartitionDays();
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.front(), today - 365);
    EXPECT_TRUE(Has(days, today) && Has(days, today + 1));
    EXPECT_EQ(RawEvents(db.Url), 2) << "the events of the two days beyond a year are gone";
    EXPECT_EQ(yearly.CountEvents(7), 4) << "the daily figures stay";

    // A clock far behind is counted on the oldest day kept, never on a dropped one.
    ASSERT_EQ(yearly.IngestEvents(7, {EventOn(today - 390, "e")}).Stored, 1);
    days = yearly.PartitionDays();
    EXPECT_EQ(days.front(), today - 365);
    EXPECT_EQ(RawEvents(db.Url), 3);

    // The next server day takes the oldest kept day with it, once.
    EXPECT_EQ(yearly.DropOldDays(today + 1), 1);
    EXPECT_EQ(yearly.DropOldDays(today + 1), 0);
    EXPECT_EQ(yearly.PartitionDays().front(), today) << "no day between holds events";
    EXPECT_EQ(RawEvents(db.Url), 1);
    EXPECT_EQ(yearly.CountEvents(7), 5);
}

// The serving processes take the days kept from the command line; the admin tool and a
// refused setting drop nothing.
TEST_F(PgStoreDays, ServeDropsTheDaysBeyondItsSettingAtStart) {
    PgStore everything(db.Url, 1);
    for (std::int64_t day : {today - 40, today - 30}) everything.EnsureDay(day);

    const auto refused = servertest::RunServerCommand(
        {"serve", "--db", db.Url, "--ads-root", "/nonexistent", "--keep-events-days", "-1"});
    EXPECT_NE(refused.ExitCode, 0);
    EXPECT_NE(refused.Err.find("--keep-events-days"), std::string::npos) << refused.Err;
    EXPECT_EQ(everything.PartitionDays().front(), today - 40);

    servertest::TempDir ads;
    servertest::ServerProcess server(db.Url, ads.Path.string(), {"--keep-events-days", "30"});
    ASSERT_TRUE(server.Up()) << server.Stderr();
    EXPECT_EQ(everything.PartitionDays().front(), today - 30);
}
