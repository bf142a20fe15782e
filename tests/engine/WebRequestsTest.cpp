// Web requests against real servers on this machine: a small HTTP server of the test's own,
// a port nobody listens on, and a socket that takes connections and never answers.
#include "engine/net/WebRequests.h"
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"

#include "support/LoopbackPort.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::WebField;
using engine::WebLimits;
using engine::WebRequest;
using engine::WebRequests;
using engine::WebResult;
using engine::WebStatus;
using Clock = std::chrono::steady_clock;

// The handlers run on the server's own threads while a test runs on its own. Values a test polls
// while a handler may still be running are therefore atomic. The plain strings hold what /echo saw
// last, and tests read them only once that request has been awaited.
class LoopbackServer {
public:
    // The order matters: routes are registered first, then the port is bound so that Url() has a
    // real number to use, and only then does the listening thread start. The constructor returns
    // once the server reports that it runs, so a test's first request cannot arrive too early.
    LoopbackServer() {
        Http.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello there", "text/plain"); });
        // Records what the server's own parser made of the request and sends the raw body back, so
        // a test can check both the exact bytes sent and how they decode.
        Http.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ContentType = req.get_header_value("Content-Type");
            Signature = req.get_param_value("Signature");
            Header = req.get_header_value("X-Signature");
            res.set_content(req.body, "text/plain");
        });
        Http.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        Http.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("Sorry: no such project", "text/plain");
        });
        // With no status given, httplib redirects with 302, the code the test of unsuccessful
        // answers expects.
        Http.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
        Http.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
            ++TargetHits;
            res.set_content("followed", "text/plain");
        });
        // The size of this body is announced in its headers, while /big-chunked sends 8 blocks of
        // 1024 bytes with no total given. A body cap thus has to hold both when the length is
        // known beforehand and when it is not.
        Http.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(4096, 'x'), "text/plain"); });
        Http.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                const std::string block(1024, 'y');
                for (int i = 0; i < 8; ++i)
                    if (!sink.write(block.data(), block.size())) return false;
                // Marks the end of the chunked body; without it the provider would be called again
                // for more data.
                sink.done();
                return true;
            });
        });
        // Answers only once the test opens the gate, so a fast machine cannot answer before a frame.
        Http.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            // Waits at most 500 steps of 10 ms, about five seconds, so a test that fails before
            // opening the gate does not leave the handler hanging. Stopping ends the wait early.
            for (int i = 0; i < 500 && !GateOpen && !Stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("through the gate", "text/plain");
        });
        Http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++SlowStarted;
            // 300 steps of 10 ms make an answer that takes about three seconds, cut short when the
            // server is being destroyed.
            for (int i = 0; i < 300 && !Stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        Port = Http.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Http.listen_after_bind(); });
        while (!Http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping is set first so that handlers still waiting in /gate or /slow leave their loops,
    // since the listening thread cannot finish before they do. The join must come last but cannot
    // be left out: destroying a std::thread that is still joinable terminates the program.
    ~LoopbackServer() {
        Stopping = true;
        Http.stop();
        Thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(Port) + path; }

    std::atomic<int> TargetHits{0}, SlowStarted{0};
    std::atomic<bool> GateOpen{false};
    std::string ContentType, Signature, Header;

private:
    httplib::Server Http;
    int Port = 0;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};

class Fetcher : public engine::Component {
    SD_COMPONENT(Fetcher)
public:
    // The address is taken by value because a coroutine keeps its parameters across suspension. A
    // reference would dangle here, as callers pass the temporary returned by Url().
    engine::Coroutine Fetch(std::string url) {
        Request = WebRequests::Current().Get(url);
        co_await engine::WaitForRequest{Request};
        // The result is stored before Resumed is set, so a test that has seen Resumed can read
        // Got.
        Got = Request.Result();
        Resumed = true;
    }
    // The handle is a member, so it goes away together with the component; the test that destroys
    // the owner depends on this.
    WebRequest Request;
    WebResult Got;
    bool Resumed = false;
};

// GoogleTest builds a new fixture for each test, so hit counters start at zero and InFlight()
// counts only the test's own requests.
class WebRequestsTest : public ::testing::Test {
protected:
    // Runs frames (one poll each) until the request is done or `seconds` of real time passed.
    const WebResult& Await(const WebRequest& request, double seconds = 5) {
        // The deadline is real time, not engine time. If it passes, the result is returned as it
        // stands and the caller's status check fails, instead of the test hanging.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!request.Done() && Clock::now() < end) {
            Engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return request.Result();
    }
    WebRequests& Web() { return Engine.Services.Web; }

    LoopbackServer Server;
    // Ends first, so its connections close before the server stops.
    engine::Engine Engine{engine::EngineConfig{}};
};

TEST_F(WebRequestsTest, GetAndFormPostRoundTrip) {
    auto get = Web().Get(Server.Url("/hello"));
    EXPECT_FALSE(get.Done()); // nothing happens before the frame polls
    const auto& g = Await(get);
    EXPECT_EQ(g.Status, WebStatus::Ok) << g.Error;
    EXPECT_EQ(g.Code, 200);
    EXPECT_EQ(g.Body, "hello there");
    EXPECT_TRUE(g.Error.empty());

    auto post = Web().Post(Server.Url("/echo"), {{"ProjectId", "7"},
                                                 {"Signature", "a b&c=d/é+%"},
                                                 {"Version", ""},
                                                 {"Platform", "UDP"}});
    const auto& p = Await(post);
    ASSERT_TRUE(p) << p.Error;
    // Fields keep their order and an empty value still sends its name. A space becomes %20, é
    // becomes its two UTF-8 bytes %C3%A9, and a plus sign becomes %2B because a form decoder would
    // read a bare one as a space.
    EXPECT_EQ(p.Body, "ProjectId=7&Signature=a%20b%26c%3Dd%2F%C3%A9%2B%25&Version=&Platform=UDP");
    EXPECT_EQ(Server.ContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(Server.Signature, "a b&c=d/é+%");
}

TEST_F(WebRequestsTest, RawBodyGoesOutExactlyWithItsHeadersAndBrokenHeadersNever) {
    // The zero byte in the middle shows that the length comes from the string's size: code that
    // treated the body as a C string would lose "tail". It is added as a separate string because a
    // literal would be cut at that byte.
    const std::string body = std::string(R"({"Events":[{"Id":"e-1"}]})") + std::string(1, '\0') + "tail";
    auto post = Web().PostBody(Server.Url("/echo"), body, "application/json", {{"X-Signature", "ab12"}});
    const auto& p = Await(post);
    ASSERT_TRUE(p) << p.Error;
    EXPECT_EQ(p.Body, body);
    EXPECT_EQ(Server.ContentType, "application/json");
    EXPECT_EQ(Server.Header, "ab12");

    // Each of these would change the shape of the header block: a line break in the value starts a
    // second header, a colon in the name ends the name early, and an empty name leaves nothing
    // before the colon.
    for (const WebField& bad : std::vector<WebField>{{"X-Signature", "ab\r\nX-Admin: 1"}, {"X-A:B", "1"}, {"", "1"}}) {
        auto refused = Web().PostBody(Server.Url("/echo"), "{}", "application/json", {bad});
        // No frame has run yet, so the refusal must already be in the result when the call
        // returns.
        EXPECT_EQ(refused.Result().Status, WebStatus::Failed) << bad.Name;
        EXPECT_NE(refused.Result().Error.find("one line"), std::string::npos) << refused.Result().Error;
    }
}

TEST_F(WebRequestsTest, AnswersThatAreNotSuccessKeepStatusAndBody) {
    struct Case {
        const char* Path;
        long Code;
        const char* Body;
    } cases[] = {{"/missing", 404, ""}, {"/broken", 500, "Sorry: no such project"}, {"/moved", 302, ""}};
    for (const auto& c : cases) {
        auto request = Web().Get(Server.Url(c.Path));
        const auto& r = Await(request);
        EXPECT_EQ(r.Status, WebStatus::HttpError) << c.Path;
        // A result converts to true only for success; an answer that arrived with an error code
        // still counts as false, though its code and body remain readable.
        EXPECT_FALSE(r) << c.Path;
        EXPECT_EQ(r.Code, c.Code) << c.Path;
        EXPECT_EQ(r.Body, c.Body) << c.Path;
        EXPECT_EQ(r.Error, "HTTP " + std::to_string(c.Code)) << c.Path;
    }
    EXPECT_EQ(Server.TargetHits, 0); // the redirect was not followed
}

TEST_F(WebRequestsTest, AddressesOutsideTheRulesAreRefusedBeforeAnyTraffic) {
    struct Case {
        std::string Url;
        const char* Why;
    } cases[] = {
        {"ftp://127.0.0.1/file", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"gopher://localhost/", "only http and https"},
        {"http://example.com/lmc/fetchproject.php", "needs https"},
        {"http://127.0.0.1.example.com/", "needs https"},
        {"http://10.0.0.1/", "needs https"},
        {"not an address", "not a web address"},
    };
    for (const auto& c : cases) {
        auto request = Web().Post(c.Url, {{"a", "b"}});
        // Done without a single frame, which shows that the address was turned down inside the
        // call itself.
        ASSERT_TRUE(request.Done()) << c.Url;
        EXPECT_EQ(request.Result().Status, WebStatus::Failed) << c.Url;
        EXPECT_NE(request.Result().Error.find(c.Why), std::string::npos) << c.Url << ": " << request.Result().Error;
    }
    EXPECT_EQ(Web().InFlight(), 0u);
    // Plain http is accepted for this machine in its several spellings: by name, by another 127.x
    // address and as bracketed IPv6 with a port. An empty error means the address passed.
    for (const char* ok : {"https://example.com/x", "http://localhost:8080/", "http://127.0.0.2/", "http://[::1]:80/"})
        EXPECT_EQ(WebRequests::CheckAddress(ok).Error(), "") << ok;
}

TEST_F(WebRequestsTest, RefusedConnectionAndSilentServerFail) {
    testsupport::LoopbackPort closed(false);
    auto refused = Web().Get(closed.Url());
    const auto& r = Await(refused);
    EXPECT_EQ(r.Status, WebStatus::Failed);
    // The code stays 0 because no HTTP answer ever arrived to supply one.
    EXPECT_EQ(r.Code, 0);
    EXPECT_FALSE(r.Error.empty());

    testsupport::LoopbackPort silent(true);
    WebLimits shortWait;
    shortWait.TotalTimeoutMs = 300;
    const auto start = Clock::now();
    auto unanswered = Web().Get(silent.Url(), shortWait);
    const auto& u = Await(unanswered);
    EXPECT_EQ(u.Status, WebStatus::Failed);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with "timed out".
    EXPECT_EQ(u.Error.rfind("timed out", 0), 0u) << u.Error;
    // Three seconds leave a slow machine ample room over the 300 ms limit, yet stay well under the
    // default time-out, so passing shows that the shorter limit was used.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WebRequestsTest, BodyOverTheCapFailsAndKeepsNothing) {
    WebLimits small;
    small.MaxBodyBytes = 1000;
    for (const char* path : {"/big", "/big-chunked"}) {
        auto request = Web().Get(Server.Url(path), small);
        const auto& r = Await(request);
        EXPECT_EQ(r.Status, WebStatus::Failed) << path;
        EXPECT_TRUE(r.Body.empty()) << path;
        EXPECT_EQ(r.Error, "the answer is larger than 1000 bytes") << path;
    }
    // The cap equals the size of the /big body, 4096 bytes, so this pins the boundary: a body
    // exactly as large as the cap is accepted.
    auto fits = Web().Get(Server.Url("/big"), WebLimits{10'000, 10'000, 4096});
    EXPECT_TRUE(Await(fits)) << fits.Result().Error;
}

TEST_F(WebRequestsTest, PollingNeverBlocksAFrame) {
    testsupport::LoopbackPort silent(true);
    auto a = Web().Get(silent.Url());
    auto b = Web().Get(Server.Url("/slow"));
    auto c = Web().Post(silent.Url(), {{"x", "1"}});
    const auto start = Clock::now();
    // There is no sleep between these frames, so the time measured is what the frames themselves
    // cost; the bound allows 50 ms for each.
    for (int i = 0; i < 30; ++i) Engine.Frame();
    // Thirty frames take nowhere near the three-second answer or the ten-second time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_FALSE(a.Done());
    EXPECT_FALSE(b.Done());
    EXPECT_FALSE(c.Done());
    EXPECT_EQ(Web().InFlight(), 3u);
}

TEST_F(WebRequestsTest, AnAnswerReachesItsResultOnlyWithAPoll) {
    auto request = Web().Get(Server.Url("/hello"));
    // The transfer moves on its own meanwhile; the result stays as it was until a frame polls.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(request.Result().Status, WebStatus::Pending);
    // One frame is enough, because the transfer finished in the background during the sleep and
    // only its delivery was outstanding.
    Engine.Frame();
    EXPECT_EQ(request.Result().Status, WebStatus::Ok);
    EXPECT_EQ(request.Result().Body, "hello there");
}

TEST_F(WebRequestsTest, RequestsLetGoAtAnyMomentLeaveTheOthersWhole) {
    // A fixed seed repeats the same numbers on each run, but which request a later draw cancels
    // still depends on timing, because finished requests use up no draw.
    std::mt19937 random(5);
    // Every fifth request is never let go of: however slow the machine, those must all come back whole.
    const auto Kept = [](int i) { return i % 5 == 0; };
    std::vector<WebRequest> requests;
    std::vector<std::string> bodies;
    for (int i = 0; i < 60; ++i) {
        // Each body is different, so an answer delivered to the wrong POST would show up in the
        // comparison below.
        bodies.push_back("request " + std::to_string(i));
        requests.push_back(i % 2 ? Web().Post(Server.Url("/echo"), {{"n", bodies.back()}})
                                 : Web().Get(Server.Url("/hello")));
        if (!Kept(i) && random() % 4 == 0) requests.back().Cancel(); // before the thread took it, often
    }
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Web().InFlight() > 0 && Clock::now() < end) {
        for (int i = 0; i < static_cast<int>(requests.size()); ++i)
            if (!Kept(i) && !requests[i].Done() && random() % 8 == 0) requests[i].Cancel();
        Engine.Frame();
        // Pauses of 200 to 999 microseconds vary the point in a transfer at which the next
        // cancellations land.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 800));
    }
    ASSERT_EQ(Web().InFlight(), 0u);
    int answered = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const WebResult& r = requests[i].Result();
        // Only requests that may be cancelled are skipped. A kept request reading Cancelled falls
        // through to the assertion and fails the test.
        if (!Kept(static_cast<int>(i)) && r.Status == WebStatus::Cancelled) continue;
        ASSERT_EQ(r.Status, WebStatus::Ok) << i << ": " << r.Error;
        // Odd numbers were posts and even ones gets: request 1 must read "n=request%201", request
        // 2 "hello there".
        EXPECT_EQ(r.Body, i % 2 ? "n=" + WebRequests::PercentEncode(bodies[i]) : "hello there") << i;
        ++answered;
    }
    // Of the 60 requests, numbers 0, 5, 10 and so on up to 55 are kept, which makes 12 that must
    // have been answered whatever the draws cancelled.
    EXPECT_GE(answered, 12);
}

TEST_F(WebRequestsTest, TimedSequenceWaitsAcrossFramesForItsRequest) {
    auto* object = engine::GameObject::Create("Fetcher");
    auto& f = object->AddComponent<Fetcher>();
    f.StartCoroutine(f.Fetch(Server.Url("/gate")));
    EXPECT_FALSE(f.Resumed);
    // Frames go by while the answer is held back: the sequence stays where it waits.
    for (int i = 0; i < 5; ++i) {
        Engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(f.Resumed);
    Server.GateOpen = true;
    const auto end = Clock::now() + std::chrono::seconds(10);
    // Frames must keep running here, since the answer reaches the coroutine only through them.
    while (!f.Resumed && Clock::now() < end) {
        Engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(f.Resumed);
    EXPECT_EQ(f.Got.Body, "through the gate");
}

TEST_F(WebRequestsTest, RequestIsCancelledWhenItsOwnerIsDestroyed) {
    auto* object = engine::GameObject::Create("Fetcher");
    auto& f = object->AddComponent<Fetcher>();
    f.StartCoroutine(f.Fetch(Server.Url("/slow")));
    const auto end = Clock::now() + std::chrono::seconds(5);
    // Waits until the server is inside the handler, so the owner is destroyed while the transfer
    // is truly under way and not before it began.
    while (Server.SlowStarted == 0 && Clock::now() < end) {
        Engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Server.SlowStarted, 1);
    EXPECT_EQ(Web().InFlight(), 1u);
    engine::GameObject::DestroyImmediate(object);
    // Checked before another frame runs: the request must leave the count as part of the
    // destruction. The frames that follow give anything still pointing at the destroyed component
    // a chance to show itself.
    EXPECT_EQ(Web().InFlight(), 0u);
    for (int i = 0; i < 5; ++i) Engine.Frame();

    // A handle let go of early reads Cancelled; one moved from is empty.
    auto held = Web().Get(Server.Url("/slow"));
    WebRequest moved = std::move(held);
    // Reading the handle after the move is intended: it must report itself as empty, while the
    // request lives on in the new handle.
    EXPECT_FALSE(held.Valid());
    moved.Cancel();
    EXPECT_EQ(moved.Result().Status, WebStatus::Cancelled);
    EXPECT_EQ(Web().InFlight(), 0u);
}

} // namespace

namespace {

// A headless script that must see an answer holds on `wait net`: its clock stands still until
// the slow answer came, and the next line keeps its distance from the wait.
TEST(WebRequestsScript, AWaitLineHoldsTheScriptUntilTheAnswerCame) {
    // Declared before the engine so that it is destroyed after it, the same order the fixture
    // keeps.
    LoopbackServer server;
    engine::EngineConfig config;
    auto script = engine::InputScript::Parse("0.05 wait net\n0.55 quit\n", "run.txt");
    ASSERT_TRUE(script.Ok()) << script.Error();
    config.Script = *script;
    engine::Engine game{config};
    // Started before the first frame, so the script's wait at 0.05 already finds a request in
    // flight.
    auto slow = game.Services.Web.Get(server.Url("/slow"));
    double answeredAt = -1;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!game.QuitRequested() && Clock::now() < end) {
        game.Frame();
        // Notes the engine's clock on the first frame that sees the answer; the negative start
        // value keeps later frames from overwriting it.
        if (slow.Done() && answeredAt < 0) answeredAt = game.Services.TimeData.RealTime;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(game.QuitRequested());
    ASSERT_TRUE(slow.Done());
    EXPECT_EQ(slow.Result().Body, "late");
    EXPECT_EQ(game.ExitCode(), 0);
    // Three seconds of the server's delay at a frame a millisecond or more: far past 0.55 s.
    EXPECT_GT(answeredAt, 1.0);
    // The quit came half a second after the wait let go (a few quiet frames after the answer).
    EXPECT_GE(game.Services.TimeData.RealTime, answeredAt + 0.5);
    // The script's lines are 0.55 - 0.05 = 0.5 s apart, and that distance counts from the end of
    // the wait. The upper bound leaves another half second for the quiet frames.
    EXPECT_LT(game.Services.TimeData.RealTime, answeredAt + 1.0);
}

} // namespace
