// Every route of the server through a real socket: a table of request and expected answer.
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <map>

using namespace servertest;

namespace {

// The same rows against each store: one studio and server per store, made on first use.
class RoutesTest : public ::testing::TestWithParam<Backend> {
protected:
    // Members are destroyed in reverse order, so Serving goes before Kept: the server object is
    // gone before the studio whose database and ads folder it was started on. Keep Kept declared
    // first.
    struct Running {
        std::unique_ptr<Studio> Kept;
        std::unique_ptr<ServerProcess> Serving;
    };
    // GoogleTest calls this before each test on a fresh fixture object. For the first test of a
    // backend the map hands back an empty Running, which is filled here; later tests of that
    // backend find Kept set and get the same studio and server. Data written by one test is
    // therefore seen by those after it, so the tests here have to leave the seeded records as they
    // found them. A failed assertion here keeps the test body from running.
    void SetUp() override {
        auto& r = running[GetParam()];
        if (!r.Kept) {
            r.Kept = std::make_unique<Studio>(GetParam());
            r.Serving = std::make_unique<ServerProcess>(r.Kept->Db, r.Kept->Ads);
        }
        // Both pointers are borrowed from the map entry, which stays in place until
        // TearDownTestSuite clears it.
        studio = r.Kept.get();
        server = r.Serving.get();
        ASSERT_TRUE(server->Up()) << server->FirstLine << server->Stderr() << studio->SeedLog;
    }
    // Runs once, after the last test of the suite for all backends, so the servers of the
    // different stores run side by side until then. Clearing here ends them while GoogleTest is
    // still active, not during the destruction of statics at program exit.
    static void TearDownTestSuite() { running.clear(); }
    // Static because each test gets a new fixture object; a plain member would start a new server
    // for every test.
    static inline std::map<Backend, Running> running;
    Studio* studio = nullptr;
    ServerProcess* server = nullptr;
};

// Every form in the tables builds on these two. Id ends without an ampersand, so whatever is
// appended to it has to begin with one.
const std::string S = kSignature;
const std::string Id = "ProjectId=1021&Signature=" + S;

// One request and the answer it must get. Status alone does not tell success from refusal: an
// unknown project or a wrong signature answers 200 with a "Sorry:" text, while a malformed form
// answers 400. An empty Body means that the answer must be empty, not that it goes unchecked.
struct Row {
    const char* Name;
    std::string Path;
    std::string Form;
    int Status;
    std::string Body; // exact, or a prefix when it ends in '*'
};

// The fatal assertion returns from this helper only, so a row without an answer is reported and
// the caller's loop goes on to the next row. It also guards the lines below, which read through
// the result.
void Expect(const Row& row, const httplib::Result& res) {
    ASSERT_TRUE(res) << row.Name << ": no answer";
    EXPECT_EQ(res->status, row.Status) << row.Name << ": " << res->body;
    // The empty check comes first because back() on an empty string is undefined; an empty
    // expectation falls to the exact comparison. For a prefix the star is dropped and as many
    // characters of the answer are compared: "Brand is not one of *" checks the first 20. An
    // answer shorter than the prefix simply compares unequal.
    if (!row.Body.empty() && row.Body.back() == '*')
        EXPECT_EQ(res->body.substr(0, row.Body.size() - 1), row.Body.substr(0, row.Body.size() - 1)) << row.Name;
    else
        EXPECT_EQ(res->body, row.Body) << row.Name;
    // Holds for every row, the JSON answers, the refusals and the empty body included.
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << row.Name;
}

} // namespace

// Sends the whole table to one server over one client. The expected bodies spell out the studio's
// seeded data, so a change to the seed has to be matched here, and the same text must come from
// every store.
TEST_P(RoutesTest, FormRoutesAnswerAndRefuseAsTheGameReads) {
    ASSERT_TRUE(server->Up()) << server->FirstLine << server->Stderr() << studio->SeedLog;
    // The port in the announced line must be the one ServerProcess hands to the tests.
    EXPECT_EQ(server->FirstLine, "listening on http://127.0.0.1:" + std::to_string(server->Port));
    const std::string project = "/lmc/fetchproject.php", placements = "/lmc/fetchadplacements.php",
                      keys = "/fh/fetchMediationData.php", catalogue = "/tamselads/scripts/fetchcpproject.php",
                      files = "/tamselads/scripts/fetchcpadurl.php";
    // The catalogue route needs Brand and Category besides Platform; the rows that leave out or
    // misspell one of them write the fields out instead of using this.
    const std::string cat = "&Platform=Google&Brand=Emberlynx&Category=Casual";
    // Neighbouring string literals join into one, so an answer split over lines is still one exact
    // string. In the ad-file row the ids are 1024, 1023, 1024 and 999999: the repeat, the Apple
    // project and the unknown id drop out, leaving the three files of 1024, though Count=4 still
    // has to match the fields sent. An id of 0 or -1 is a number and gets "project not found",
    // while 99999999999 is too big and counts as no number. The plus in "+1021" decodes to a
    // blank, which is refused as well.
    const std::vector<Row> rows = {
        // the game's own project, as its settings asset holds it
        {"project record", project, Id + "&Version=1.0.0&Platform=Google", 200,
         R"({"TestAds":true,"ShowAds":true,"ShowCrossPromo":true,"EnableLog":true,"CampaignType":3,"CampaignOverride":3})"},
        {"placements", placements, Id + "&Platform=Google", 200,
         R"({"Data":[{"Placement":"MainMenu","PlacementType":"Network","Use":1},)"
         R"({"Placement":"LevelSelection","PlacementType":"Network","Use":0},)"
         R"({"Placement":"PlayerSelection","PlacementType":"CrossPromo","Use":1},)"
         R"({"Placement":"LoadingScreen","PlacementType":"Network","Use":1},)"
         R"({"Placement":"PauseScreen","PlacementType":"CrossPromo","Use":1},)"
         R"({"Placement":"LevelComplete","PlacementType":"Both","Use":1},)"
         R"({"Placement":"LevelFailed","PlacementType":"Network","Use":1}]})"},
        {"mediation keys", keys, Id + "&Platform=Google", 200,
         R"({"Data":[{"MediationKey":"demo1021googleappkey","Platform":"Google"},)"
         R"({"MediationKey":"demo1021amazonappkey","Platform":"Amazon"}]})"},
        // the catalogue leaves out the asking game and 1023 (built for Apple only)
        {"catalogue", catalogue, Id + cat, 200,
         R"({"Data":[{"Id":1022},{"Id":1024}]})"
         "\n"
         R"({"Data":[{"Project":1022,"PromoMessage":"Feathers will fly in the silliest fight of the year!"},)"
         R"({"Project":1022,"PromoMessage":"Grab a pillow and bop your way to the top!"},)"
         R"({"Project":1024,"PromoMessage":"Stack the noodles to the sky before they slip!"},)"
         R"({"Project":1024,"PromoMessage":"A tasty tower puzzle for every break."}]})"},
        // the ad-file list answers each live project of the platform once, unknown ids skipped
        {"ad files", files,
         "ProjectId1=1024&ProjectId2=1023&ProjectId3=1024&ProjectId4=999999&Signature=" + S + "&Platform=Google&Count=4",
         200,
         R"({"Data":[{"Name":"Noodle Tower","Project":1024,"AdType":1,"FileLink":"1024/noodletower_icon_v1.png",)"
         R"("DownloadLink":"https://play.google.com/store/apps/details?id=com.vexmoor.noodletower"},)"
         R"({"Name":"Noodle Tower","Project":1024,"AdType":2,"FileLink":"1024/noodletower_interstitial_v1.jpg",)"
         R"("DownloadLink":"https://play.google.com/store/apps/details?id=com.vexmoor.noodletower"},)"
         R"({"Name":"Noodle Tower","Project":1024,"AdType":4,"FileLink":"1024/noodletower_video_v1.mp4",)"
         R"("DownloadLink":"https://play.google.com/store/apps/details?id=com.vexmoor.noodletower"}]})"},
        {"ad files for Apple", files, "ProjectId1=1023&Signature=" + S + "&Platform=Apple&Count=1", 200,
         R"({"Data":[{"Name":"Goat Kart Rally","Project":1023,"AdType":1,"FileLink":"1023/goatkart_icon_v1.png",*)"},
        {"ad files, none asked", files, "Signature=" + S + "&Platform=Google&Count=0", 200, R"({"Data":[]})"},

        // refusals the game's error-answer tests recognise
        {"unknown project", project, "ProjectId=4242&Signature=" + S + "&Version=1&Platform=Google", 200,
         "Sorry: project not found"},
        {"project id 0", placements, "ProjectId=0&Signature=" + S + "&Platform=Google", 200, "Sorry: project not found"},
        {"negative project id", keys, "ProjectId=-1&Signature=" + S + "&Platform=Google", 200,
         "Sorry: project not found"},
        {"wrong signature", project, "ProjectId=1021&Signature=emlx0000&Version=1&Platform=Google", 200,
         "Sorry: invalid signature"},
        {"empty signature", keys, "ProjectId=1021&Signature=&Platform=Google", 200, "Sorry: invalid signature"},
        {"another project's platform", project, Id + "&Version=1&Platform=Apple", 200, "Sorry: platform mismatch"},
        {"UDP build of a Google game", placements, Id + "&Platform=UDP", 200, "Sorry: platform mismatch"},
        {"switched-off project", project, "ProjectId=1031&Signature=" + S + "&Version=1&Platform=Google", 200,
         "Sorry: project record not synced"},
        {"no placement table", placements, "ProjectId=1030&Signature=" + S + "&Platform=Google", 200,
         "Sorry: ad placements not synced"},
        {"no mediation keys is an empty answer", keys, "ProjectId=1030&Signature=" + S + "&Platform=Google", 200, ""},
        {"catalogue for a game without house ads of its own", catalogue, "ProjectId=1030&Signature=" + S + cat, 200,
         R"({"Data":[{"Id":1022},{"Id":1024}]}*)"},
        {"nothing to promote on Apple", catalogue, "ProjectId=1023&Signature=" + S + "&Platform=Apple&Brand=Quillstone&Category=Racing",
         200, "No Promo Message Synced*"},
        {"catalogue, wrong signature", catalogue, "ProjectId=1021&Signature=nope" + cat, 200, "Sorry: invalid signature"},
        {"ad files, unknown signature", files, "ProjectId1=1022&Signature=nope&Platform=Google&Count=1", 200,
         "Sorry: invalid signature"},

        // malformed requests
        {"missing Version", project, Id + "&Platform=Google", 400, "missing field Version\n"},
        {"missing Signature", placements, "ProjectId=1021&Platform=Google", 400, "missing field Signature\n"},
        {"missing Platform", keys, Id, 400, "missing field Platform\n"},
        {"id not a number", project, "ProjectId=10x21&Signature=" + S + "&Version=1&Platform=Google", 400,
         "ProjectId is not a number\n"},
        {"id with a blank", placements, "ProjectId=+1021&Signature=" + S + "&Platform=Google", 400,
         "ProjectId is not a number\n"},
        {"id too big", keys, "ProjectId=99999999999&Signature=" + S + "&Platform=Google", 400,
         "ProjectId is not a number\n"},
        {"platform in lower case", project, Id + "&Version=1&Platform=google", 400,
         "Platform is not one of Google, Apple, Amazon, UDP\n"},
        {"unknown brand", catalogue, Id + "&Platform=Google&Brand=Acme&Category=Casual", 400, "Brand is not one of *"},
        {"category as a number", catalogue, Id + "&Platform=Google&Brand=Emberlynx&Category=6", 400,
         "Category is not one of *"},
        {"missing Category", catalogue, Id + "&Platform=Google&Brand=Emberlynx", 400, "missing field Category\n"},
        {"field twice", project, Id + "&Version=1&Platform=Google&Platform=Apple", 400, "field Platform appears twice\n"},
        {"broken escape", project, Id + "&Version=%zz&Platform=Google", 400, "the form holds a malformed %-escape\n"},
        {"Count off by one", files, "ProjectId1=1022&ProjectId2=1024&Signature=" + S + "&Platform=Google&Count=3", 400,
         "Count does not match the number of ProjectId fields\n"},
        {"a gap in the numbering", files, "ProjectId1=1022&ProjectId3=1024&Signature=" + S + "&Platform=Google&Count=2",
         400, "field ProjectId3 is outside ProjectId1 to ProjectId2\n"},
        {"Count over 100", files, "Signature=" + S + "&Platform=Google&Count=101", 400, "Count is 0 to 100\n"},
        {"Count not a number", files, "ProjectId1=1022&Signature=" + S + "&Platform=Google&Count=one", 400,
         "Count is not a number\n"},
        {"non-positive id in the list", files, "ProjectId1=0&Signature=" + S + "&Platform=Google&Count=1", 400,
         "ProjectId1 is not a positive id\n"},
        {"ad files, bad platform", files, "ProjectId1=1022&Signature=" + S + "&Platform=Steam&Count=1", 400,
         "Platform is not one of *"},
    };
    // The form goes out as a ready-made string with its content type, so httplib does not
    // re-encode it. Broken escapes, repeated fields and gaps in the numbering reach the server
    // exactly as the rows spell them.
    auto client = server->Client();
    for (const auto& row : rows)
        Expect(row, client->Post(row.Path.c_str(), row.Form, "application/x-www-form-urlencoded"));
}

// Sends the project record's fields as multipart parts and expects the same kind of answer as the
// URL-encoded row gets.
TEST_P(RoutesTest, MultipartFormsAreReadLikeUrlEncodedOnes) {
    auto client = server->Client();
    // Each item is name, content, file name and content type; the last two stay empty because
    // these are plain fields, not uploads.
    httplib::MultipartFormDataItems items = {
        {"ProjectId", "1021", "", ""}, {"Signature", S, "", ""}, {"Version", "1.0.0", "", ""}, {"Platform", "Google", "", ""}};
    auto res = client->Post("/lmc/fetchproject.php", items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(res->body.rfind(R"({"TestAds":true)", 0), 0u) << res->body;
}

// Covers what is decided before a form's fields matter: a known path with the wrong method answers
// 405 and names the right one, an unknown path answers 404, and a body over its limit answers 413.
TEST_P(RoutesTest, MethodsPathsAndSizesOutsideTheRoutesAreRefused) {
    auto client = server->Client();
    // Send is a callable because the cases differ in method and body type. The lambdas capture the
    // client and the big string by reference, so they may only run while this test's locals are
    // alive.
    struct Case {
        const char* Name;
        std::function<httplib::Result()> Send;
        int Status;
        std::string Body;
    };
    // 70 KiB is 71680 bytes, above the 65536 of the general limit. The first 9000 characters of it
    // are above the 8192 allowed for a URL-encoded form yet far below 65536, so each limit is
    // reached on its own.
    const std::string big(70 * 1024, 'x');
    // The last two cases rest on SetUp starting the server without extra options: with no --region
    // the lookup answers false, and with no token the dashboard is closed.
    const std::vector<Case> cases = {
        {"GET on a POST route", [&] { return client->Get("/lmc/fetchproject.php"); }, 405,
         "method not allowed; use POST\n"},
        {"PUT on a POST route", [&] { return client->Put("/fh/fetchMediationData.php", Id, "text/plain"); }, 405,
         "method not allowed; use POST\n"},
        {"POST on the region lookup", [&] { return client->Post("/getconfig/pubvendors", "", "text/plain"); }, 405,
         "method not allowed; use GET\n"},
        {"DELETE of an ad file", [&] { return client->Delete("/tamselads/ads/1022/pillowbrawl_icon_v1.png"); }, 405,
         "method not allowed; use GET\n"},
        {"unknown path", [&] { return client->Get("/lmc/fetchproject.php.bak"); }, 404, "not found\n"},
        {"unknown script", [&] { return client->Post("/lmc/other.php", Id, "application/x-www-form-urlencoded"); }, 404,
         "not found\n"},
        {"form over 8 KiB", [&] {
             return client->Post("/lmc/fetchproject.php", Id + "&Version=1&Platform=Google&Pad=" + big.substr(0, 9000),
                                 "application/x-www-form-urlencoded");
         },
         413, "URL-encoded form over 8 KiB\n"},
        {"multipart form over 64 KiB", [&] {
             // Multipart forms are measured against the 64 KiB limit, not the 8 KiB one, hence the
             // full string here.
             httplib::MultipartFormDataItems items = {{"ProjectId", "1021", "", ""}, {"Pad", big, "", ""}};
             return client->Post("/lmc/fetchproject.php", items);
         },
         413, "request body over 64 KiB\n"},
        {"event batch over 64 KiB", [&] { return client->Post("/analytics/events", big, "application/json"); }, 413,
         "request body over 64 KiB\n"},
        {"JSON instead of a form",
         [&] { return client->Post("/lmc/fetchproject.php", R"({"ProjectId":1021})", "application/json"); }, 400,
         "the form is sent as application/x-www-form-urlencoded or multipart/form-data\n"},
        {"region lookup", [&] { return client->Get("/getconfig/pubvendors"); }, 200,
         R"({"is_request_in_eea_or_unknown":false})"},
        {"dashboard closed without a token", [&] { return client->Get("/dashboard"); }, 403,
         "the dashboard is closed: start the server with --admin-token or SLAPDUEL_ADMIN_TOKEN\n"},
    };
    // Bodies are compared exactly, with no star for a prefix. Unlike in Expect, a case without an
    // answer ends the whole test, since the assertion stands in the test body itself.
    for (const auto& c : cases) {
        auto res = c.Send();
        ASSERT_TRUE(res) << c.Name;
        EXPECT_EQ(res->status, c.Status) << c.Name;
        EXPECT_EQ(res->body, c.Body) << c.Name;
    }
}

// A form field that carries SQL is only ever a value: nothing is found, nothing is changed.
TEST_P(RoutesTest, SqlInAFormFieldIsOnlyAValue) {
    auto client = server->Client();
    // The second entry begins with a valid id, so refusing it as a ProjectId shows that the whole
    // field must be a number, not just its leading digits.
    const std::vector<std::string> tricks = {"' OR '1'='1", "1021; DROP TABLE projects; --", "\" OR 1=1 --",
                                             "x'); DELETE FROM developers; --"};
    for (const auto& t : tricks) {
        // httplib encodes Params itself, so quotes, semicolons and blanks arrive as part of the
        // value and cannot split the form into further fields.
        httplib::Params sig{{"ProjectId", "1021"}, {"Signature", t}, {"Version", "1"}, {"Platform", "Google"}};
        auto res = client->Post("/lmc/fetchproject.php", sig);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "Sorry: invalid signature") << t;
        // As a ProjectId the text fails at parsing, so the answer is a 400 and not a "Sorry:"
        // refusal.
        httplib::Params id{{"ProjectId", t}, {"Signature", S}, {"Platform", "Google"}};
        res = client->Post("/lmc/fetchadplacements.php", id);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << t;
        // The ad-file route checks the signature in a form without a plain ProjectId field, so it
        // is tried separately.
        httplib::Params list{{"ProjectId1", "1022"}, {"Signature", t}, {"Platform", "Google"}, {"Count", "1"}};
        res = client->Post("/tamselads/scripts/fetchcpadurl.php", list);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "Sorry: invalid signature") << t;
    }
    // Everything is still there.
    httplib::Params ok{{"ProjectId", "1021"}, {"Signature", S}, {"Version", "1"}, {"Platform", "Google"}};
    // Comes after all the tricks: the record is only found if both the project and its signature
    // survived.
    auto res = client->Post("/lmc/fetchproject.php", ok);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.rfind(R"({"TestAds":true)", 0), 0u);
    // Reads the store through the admin command, not the server, and looks for project 1024, which
    // none of the requests above named.
    auto listed = Admin(studio->Db, "", {"project", "list"});
    EXPECT_NE(listed.Out.find("1024\tNoodle Tower"), std::string::npos) << listed.Out;
}

// Runs each TEST_P above once per entry of kBackends. RegionTest below is a plain TEST and stays
// outside this.
INSTANTIATE_TEST_SUITE_P(Stores, RoutesTest, kBackends, BackendTestName);

// The region is a start-up option, so each value needs a server of its own; it is destroyed at the
// end of its round, before the next one starts on the same studio.
TEST(RegionTest, TheRegionFlagSetsTheLookupsAnswer) {
    Studio studio;
    // Flag, expected status and expected body. Only "error" changes the status; the other two
    // answer 200 and differ in the boolean.
    for (auto [flag, status, body] : std::vector<std::tuple<std::string, int, std::string>>{
             {"eea", 200, R"({"is_request_in_eea_or_unknown":true})"},
             {"outside", 200, R"({"is_request_in_eea_or_unknown":false})"},
             {"error", 503, "region lookup unavailable\n"}}) {
        ServerProcess server(studio.Db, studio.Ads, {"--region", flag});
        ASSERT_TRUE(server.Up()) << server.Stderr();
        auto res = server.Client()->Get("/getconfig/pubvendors");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status) << flag;
        EXPECT_EQ(res->body, body) << flag;
    }
}
