// JSON records: exact form, floats that read back bit for bit, and reads that overwrite.
#include "engine/json/JsonRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <regex>

namespace {

// Writes small records as JSON, reads them back, and checks the exact text, the bits of floats and
// the error messages. A record lists its members once in a Reflect template, which serves both
// directions. When writing, the order of those calls is the order in the text; when reading,
// members are matched by name. FromJsonOverwrite changes an existing object, so the tests give it
// known values first and then look at what changed and what stayed.
struct Inner {
    bool Flag = false;
    template <class V> void Reflect(V& v) { v("Flag", Flag); }
};

struct Record {
    float F = 1.f;
    double D = 0.5;
    int I = 3;
    std::string S = "text";
    std::vector<Inner> List;
    // Not empty by default, so reading an empty array shows that the old elements are replaced.
    std::vector<int> Numbers{1, 2};
    // Without a value it is written as an empty string; reading null clears it.
    std::optional<std::string> Maybe;
    // Written and read as its number, so B appears as 1.
    enum class Kind { A = 0, B = 1 } K = Kind::B;
    template <class V> void Reflect(V& v) {
        v("F", F);
        v("D", D);
        v("I", I);
        v("S", S);
        v("List", List);
        v("Numbers", Numbers);
        v("Maybe", Maybe);
        v("K", K);
    }
};

TEST(JsonRecord, PrettyAndCompactForms) {
    Record r;
    r.List = {Inner{true}};
    // The second argument asks for the indented form; without it the text has no spaces or line
    // breaks between members.
    EXPECT_EQ(engine::json::ToJson(r, true), "{\n"
                                             "    \"F\": 1.0,\n"
                                             "    \"D\": 0.5,\n"
                                             "    \"I\": 3,\n"
                                             "    \"S\": \"text\",\n"
                                             "    \"List\": [\n"
                                             "        {\n"
                                             "            \"Flag\": true\n"
                                             "        }\n"
                                             "    ],\n"
                                             "    \"Numbers\": [\n"
                                             "        1,\n"
                                             "        2\n"
                                             "    ],\n"
                                             "    \"Maybe\": \"\",\n"
                                             "    \"K\": 1\n"
                                             "}");
    r.List.clear();
    // Holds a quote, a line break and a backslash, which must each come out escaped.
    r.S = "a \"quoted\"\n\\ line";
    EXPECT_EQ(
        engine::json::ToJson(r),
        R"({"F":1.0,"D":0.5,"I":3,"S":"a \"quoted\"\n\\ line","List":[],"Numbers":[1,2],"Maybe":"","K":1})");
}

// With one member of a one-letter name, five characters stand before the number and one after it,
// which the test below relies on to cut the number out.
struct FloatBox {
    float V = 0;
    template <class W> void Reflect(W& w) { w("V", V); }
};

TEST(JsonRecord, FloatsReadBackBitForBit) {
    // Picked for the edges: both zeros, the smallest normal and subnormal floats, one near the
    // largest, and 16777217, which a float cannot hold and rounds to 16777216.
    std::vector<float> values = {
        0.f, -0.f, 1.f, 0.1f, 0.3f, 80.f, 1e-7f, 3.4e38f, 1.17549435e-38f, 1e-45f, 123456789.f, 16777217.f};
    float health = 80.f, power = 40.f;
    // Repeated growth, 80 to about 92 and 40 to 44 in the first round, gathers rounding errors and
    // so yields floats with long decimal forms.
    for (int i = 0; i < 30; ++i)
        values.push_back(health *= 1.15f), values.push_back(power += power * 0.1f);
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Random bit patterns reach the whole range of exponents, but some are infinity or NaN,
        // which cannot be read back and are left out.
        if (std::isfinite(f)) values.push_back(f);
    }
    // Demands a decimal point with digits on both sides, so 80 must be written as 80.0.
    const std::regex fractional(R"(-?[0-9]+\.[0-9]+(e[-+][0-9]+)?)");
    for (float f : values) {
        const std::string text = engine::json::ToJson(FloatBox{f});
        // For {"V":80.0}, ten characters long, this takes four from position 5 and leaves 80.0.
        const std::string number = text.substr(5, text.size() - 6);
        ASSERT_TRUE(std::regex_match(number, fractional)) << number;
        // Starts from another value, so a read that leaves V untouched cannot pass for a good one.
        FloatBox back{42.f};
        ASSERT_TRUE(engine::json::FromJsonOverwrite(text, back)) << text;
        // Compares bits because == treats 0 and -0 as equal.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back.V), std::bit_cast<std::uint32_t>(f)) << text;
    }
}

// The written form of awkward values, and texts that must be read as floats straight from
// their digits: the last two lie a hair either side of the midpoint between 1 and the next
// float up, and through a double both would land on the midpoint and round down to 1.
TEST(JsonRecord, TrickyFloatsKeepTheirExactForm) {
    struct Written {
        float Value;
        const char* Text;
    } written[] = {
        {0.1f, "0.1"},
        {-0.f, "-0.0"},
        {1e-7f, "1.0e-07"},
        {1e-45f, "1.0e-45"},
        {3.4028235e38f, "3.4028235e+38"},
        {16777216.f, "16777216.0"},
        {1.17549435e-38f, "1.1754944e-38"},
        {123456.79f, "123456.79"},
        {std::numeric_limits<float>::infinity(), "0.0"}, // a value that cannot be written reads as zero
        {std::numeric_limits<float>::quiet_NaN(), "0.0"},
    };
    for (const auto& w : written)
        EXPECT_EQ(engine::json::ToJson(FloatBox{w.Value}), std::string("{\"V\":") + w.Text + "}") << w.Text;
    Record sum;
    sum.D = 0.1 + 0.2;
    // The sum is not exactly 0.3, and the double needs all 17 digits to read back the same. The
    // comma in the search makes sure no further digits follow.
    EXPECT_NE(engine::json::ToJson(sum).find(R"("D":0.30000000000000004,)"), std::string::npos);

    struct Read {
        const char* Text;
        float Value;
    } read[] = {
        {"1.00000005960464477539062500001", 1.0000001f},
        {"1.00000005960464477539062499999", 1.f},
        {"-2.5E+3", -2500.f},
    };
    for (const auto& r : read) {
        FloatBox back{42.f};
        ASSERT_TRUE(engine::json::FromJsonOverwrite(std::string("{\"V\": ") + r.Text + "}", back)) << r.Text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.V), std::bit_cast<std::uint32_t>(r.Value)) << r.Text;
    }
}

TEST(JsonRecord, ReadsOverwriteByName) {
    Record r;
    // Differs from the default 3, so a reader that reset missing members would be caught.
    r.I = 9;
    auto read = engine::json::FromJsonOverwrite(
        R"({"Unknown": {"deep": [1, 2]}, "S": "new", "List": [{"Flag": true}, {}], "F": 2, "Maybe": "here", "K": 0})",
        r);
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(r.I, 9); // missing member: unchanged
    EXPECT_EQ(r.S, "new");
    EXPECT_EQ(r.F, 2.f); // an integer is a fine float
    ASSERT_EQ(r.List.size(), 2u);
    EXPECT_TRUE(r.List[0].Flag);
    // The list was empty before, so the element read from {} has the default Flag.
    EXPECT_FALSE(r.List[1].Flag);
    EXPECT_EQ(r.Maybe, "here");
    EXPECT_EQ(r.K, Record::Kind::A);
    // The second read works on the same record, so these members lose the values they held: null
    // empties a string and an empty array drops 1 and 2.
    ASSERT_TRUE(engine::json::FromJsonOverwrite(R"({"Maybe": null, "S": null, "Numbers": []})", r));
    EXPECT_FALSE(r.Maybe.has_value());
    EXPECT_EQ(r.S, "");
    EXPECT_TRUE(r.Numbers.empty());
}

TEST(JsonRecord, WrongShapesAreErrorsNamingTheMember) {
    struct Case {
        const char* Text;
        // A part of the message, found anywhere in it. A nested fault is named by its full path,
        // as in List[0].Flag, with indices from 0. The range cases are well-formed numbers too
        // large for the member: 3000000000 exceeds the int limit of 2147483647, and 1e99 fits a
        // double but not a float.
        const char* Error;
    } cases[] = {
        {"", "empty"},
        {"{", "not valid JSON"},
        {"[1]", "not a JSON object"},
        {R"({"I": "3"})", "member \"I\" is not a whole number"},
        {R"({"I": 3.5})", "member \"I\" is not a whole number"},
        {R"({"I": 3000000000})", "member \"I\" is not a number in range"},
        {R"({"I": 18446744073709551615})", "member \"I\" is not a number in range"},
        {R"({"F": 1e99})", "member \"F\" is not a number in range"},
        {R"({"F": true})", "member \"F\" is not a number"},
        {R"({"S": 5})", "member \"S\" is not a string"},
        {R"({"S": 5.5})", "member \"S\" is not a string"},
        {R"({"List": {}})", "member \"List\" is not an array"},
        {R"({"List": [{"Flag": 1}]})", "member \"List[0].Flag\" is not a boolean"},
        {R"({"Numbers": [1, "x"]})", "member \"Numbers[1]\" is not a whole number"},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, since a failed read may already have changed some members.
        Record r;
        auto read = engine::json::FromJsonOverwrite(c.Text, r);
        EXPECT_FALSE(read) << c.Text;
        EXPECT_NE(read.Error().find(c.Error), std::string::npos) << c.Text << " -> " << read.Error();
    }
}

} // namespace
