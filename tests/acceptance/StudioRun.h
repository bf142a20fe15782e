#pragma once
// The game against a studio server on this machine: the real slapduel-server seeded with the
// demo studio, or a tiny server of the test's own for answers the real one never gives (a
// broken body, a lower-case name, a status 500), or a socket that takes connections and never
// answers.
#include "server/ServerProcess.h"
#include "support/GameProcess.h"
#include "support/LoopbackPort.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace acceptance {

// The demo studio served on a free loopback port for one test.
struct DemoServer {
    servertest::Studio Studio;
    std::unique_ptr<servertest::ServerProcess> Serve;

    explicit DemoServer(const std::vector<std::string>& extra = {"--region", "outside", "--cache-ms", "0"}) {
        Serve = std::make_unique<servertest::ServerProcess>(Studio.Db, Studio.Ads, extra);
    }
    bool Up() const { return Serve && Serve->Up(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Serve->Port); }
    // `admin` on the demo database, e.g. {"project", "set", "--id", "1021", "--show-ads", "false"}.
    servertest::Run Admin(const std::vector<std::string>& args) const {
        return servertest::Admin(Studio.Db, Studio.Ads, args);
    }
};

// A server that answers each path with a fixed status and body, and remembers the forms.
class TinyServer {
public:
    struct Answer {
        int Status = 200;
        std::string Body;
    };
    explicit TinyServer(std::map<std::string, Answer> answers) : Answers(std::move(answers)) {
        Http.set_tcp_nodelay(true);
        for (const auto& [path, answer] : Answers) {
            auto handler = [this, path](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard lock(Mutex);
                    Forms[path].push_back(req.body);
                }
                const auto& a = Answers.at(path);
                res.status = a.Status;
                res.set_content(a.Body, "text/plain");
            };
            Http.Post(path, handler);
            Http.Get(path, handler);
        }
        Port = Http.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Http.listen_after_bind(); });
        while (!Http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TinyServer() {
        Http.stop();
        Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }
    // The bodies of the requests made to `path`.
    std::vector<std::string> Requests(const std::string& path) {
        std::lock_guard lock(Mutex);
        return Forms[path];
    }

private:
    std::map<std::string, Answer> Answers;
    httplib::Server Http;
    std::mutex Mutex;
    std::map<std::string, std::vector<std::string>> Forms;
    int Port = 0;
    std::thread Thread;
};

// A loopback socket that accepts connections and never says a word.
struct SilentServer : testsupport::LoopbackPort {
    SilentServer() : LoopbackPort(true) {}
    std::string Url() const { return LoopbackPort::Url(""); }
};

// A loopback address nobody listens on (connection refused).
inline std::string RefusedUrl() { return testsupport::LoopbackPort(false).Url(""); }

// A script line that holds the run until the launch's talks with the server have ended (the
// project fetch, mediation's start after it): a headless run outpaces any server, so a script
// that must see the answers waits for them, and its later lines keep their distance from it.
// Appended after a script's lines, it leaves their line numbers alone.
inline const std::string AfterTheFetch = "1.0 wait net\n";

inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// One headless run from the splash with a script, its log and its exit.
struct Played {
    testsupport::GameRun Run;
    std::string Log;
};

// `resources` replaces the shipped resources folder when given.
inline Played PlayAgainst(const testsupport::TempDir& data, const std::string& server,
                          const std::string& script, std::vector<std::string> extra = {},
                          const std::string& resources = {}) {
    const std::string path = data.Write("script.txt", script);
    std::vector<std::string> args{"--headless",
                                  "--data-dir",
                                  data.Str(),
                                  "--resources",
                                  resources.empty() ? std::string(SLAPDUEL_SOURCE_DIR) + "/resources"
                                                    : resources,
                                  "--replay",
                                  path,
                                  "--log",
                                  data.File("game.log"),
                                  "--seed",
                                  "3"};
    // Screenshots need the drawing; every other run is pure logic.
    if (script.find(" shot ") == std::string::npos) args.push_back("--no-render");
    if (!server.empty()) args.insert(args.end(), {"--server", server});
    args.insert(args.end(), extra.begin(), extra.end());
    Played run;
    // The log file is appended to: each run reads only its own lines.
    std::filesystem::remove(data.File("game.log"));
    run.Run = testsupport::RunGame(args);
    run.Log = testsupport::ReadFile(data.File("game.log"));
    return run;
}

} // namespace acceptance
