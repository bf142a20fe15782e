#pragma once
// What the analytics tests share: the demo studio's server on loopback with its dashboard
// open, the dashboard's numbers read back from the page, a small collector of the test's own
// that answers as told, and a loop that runs frames until something holds.
#include "server/ServerProcess.h"

#include "engine/app/Engine.h"
#include "platform/analytics/DesktopAnalytics.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

namespace analyticstest {

inline const std::string kToken = "analytics-test-dashboard-token";

struct Funnel {
    long Starts = 0, Wins = 0, Fails = 0;
    bool operator==(const Funnel&) const = default;
};
struct Promo {
    long Displays = 0, Clicks = 0;
    bool operator==(const Promo&) const = default;
};

// The bars of one chart of the project's dashboard page: label -> series -> value.
inline std::map<std::string, std::map<std::string, long>>
Chart(const servertest::ServerProcess& server, const std::string& chart, int project = 1021) {
    std::map<std::string, std::map<std::string, long>> out;
    auto client = server.Client();
    auto res = client->Get(("/dashboard/project/" + std::to_string(project) + "?token=" + kToken).c_str());
    if (!res || res->status != 200) return out;
    const std::string& page = res->body;
    const auto from = page.find("data-chart=\"" + chart + "\"");
    if (from == std::string::npos) return out;
    const std::string svg = page.substr(from, page.find("</svg>", from) - from);
    static const std::regex bar(R"re(data-series="([^"]*)" data-label="([^"]*)" data-value="(\d+)")re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), bar), end; it != end; ++it)
        out[(*it)[2]][(*it)[1]] = std::stol((*it)[3]);
    return out;
}

inline std::map<std::string, Funnel> LevelFunnel(const servertest::ServerProcess& server) {
    std::map<std::string, Funnel> out;
    for (auto& [level, series] : Chart(server, "funnel"))
        out[level] = {series["starts"], series["wins"], series["fails"]};
    return out;
}

// "<game> <kind>" -> displays and clicks.
inline std::map<std::string, Promo> HouseAds(const servertest::ServerProcess& server) {
    std::map<std::string, Promo> out;
    for (auto& [label, series] : Chart(server, "promo"))
        out[label] = {series["displays"], series["clicks"]};
    return out;
}

// The demo studio served on loopback, its dashboard open to kToken.
struct Collector {
    servertest::Studio Demo;
    servertest::ServerProcess Server{Demo.Db, Demo.Ads, {"--admin-token", kToken}};
};

inline std::string Address(const servertest::ServerProcess& server) {
    return "http://127.0.0.1:" + std::to_string(server.Port);
}

// The set-up of the demo's own game against `address`; events go out without waiting.
inline platform::AnalyticsSetup DemoSetup(const std::string& address, bool consent = true) {
    platform::AnalyticsSetup s;
    s.Settings.ProjectId = 1021;
    s.Settings.SecretKey = servertest::kSecret1021;
    s.Settings.SendDelaySeconds = 0;
    s.ServerAddress = address;
    s.SendInstallId = consent;
    return s;
}

// The file's events, one JSON object a line.
inline std::vector<nlohmann::json> Lines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

// The file's lines as they are.
inline std::vector<std::string> RawLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// A loopback port that nobody listens on (bound for a moment, then closed).
inline int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

inline std::vector<std::string> Ids(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l.value("Id", ""));
    return out;
}

// One launch of the game as far as analytics goes: an engine on the data directory and the
// desktop SDK in it, run frame by frame.
struct Launch {
    explicit Launch(const std::string& dataDir) : Eng(Config(dataDir)), Sdk(dataDir) {}
    static engine::EngineConfig Config(const std::string& dataDir) {
        engine::EngineConfig c;
        c.DataDir = dataDir;
        return c;
    }
    // Runs frames until `done` holds or `seconds` of real time went by; false on time-out.
    bool RunUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Eng.Frame();
            Sdk.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Drain(double seconds = 15) {
        Sdk.SendNow();
        return RunUntil([this] { return Sdk.Unsent() == 0 && !Sdk.Sending(); }, seconds);
    }
    engine::Engine Eng;
    platform::DesktopAnalytics Sdk;
};

// A collector of the test's own on loopback: it keeps every request and answers with
// whatever `Answer` says (by default it counts the whole batch as stored). While `Hold` is
// set, answers wait.
class FakeCollector {
public:
    struct Seen {
        std::string Body, ProjectId, Signature;
        httplib::Headers Headers;
    };
    using Answerer = std::function<void(const httplib::Request&, httplib::Response&)>;

    FakeCollector() {
        Http.Post("/analytics/events", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(M);
                Requests.push_back({req.body, req.get_header_value("X-Project-Id"),
                                    req.get_header_value("X-Signature"), req.headers});
            }
            while (Hold && !Stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Answerer answer;
            {
                std::lock_guard lock(M);
                answer = Answer;
            }
            if (answer)
                answer(req, res);
            else
                res.set_content(CountAll(req.body), "application/json");
        });
        Port = Http.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Http.listen_after_bind(); });
        while (!Http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeCollector() {
        Stopping = true;
        Http.stop();
        Thread.join();
    }
    static std::string CountAll(const std::string& body) {
        auto j = nlohmann::json::parse(body, nullptr, false);
        const auto n = j.is_object() && j.contains("Events") ? j["Events"].size() : 0;
        return R"({"Stored":)" + std::to_string(n) + R"(,"Duplicates":0})";
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(Port); }
    void SetAnswer(Answerer a) {
        std::lock_guard lock(M);
        Answer = std::move(a);
    }
    std::vector<Seen> Received() {
        std::lock_guard lock(M);
        return Requests;
    }
    std::size_t Count() {
        std::lock_guard lock(M);
        return Requests.size();
    }
    std::atomic<bool> Hold{false};

private:
    httplib::Server Http;
    int Port = 0;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
    std::mutex M;
    Answerer Answer;
    std::vector<Seen> Requests;
};

} // namespace analyticstest
