#pragma once
// Runs the built slapduel-server from outside: its admin and demo commands to completion, and
// its serve command as a child process on a free loopback port, stopped by SIGTERM or kill -9.
#include "server/crypto/Digest.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace servertest {

inline const std::string kSignature = "emlx7c2f9a4e81b3d6f05a9c7e2b4d8f1a36c0e5"; // the game's own
inline const std::string kSecret1021 = "demo-analytics-secret-1021-not-for-release";

// The key a PostgreSQL studio's secrets are sealed under in these tests (a file beside the
// database is not possible there). Given only to children that open such a database.
inline const std::string kPgSecretsKey = "5d1ab7e09c3f4a2b8e6d0c1f9a7b3e5d2c4f6a8b0e1d3c5f7a9b2d4e6f8a0c1e";

// The environment of a child run with `args`: ours, plus the secrets key when it opens a
// PostgreSQL database and none is set.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    bool pg = false;
    for (const auto& a : args)
        pg = pg || a.rfind("postgresql://", 0) == 0;
    if (pg && !std::getenv("SLAPDUEL_SERVER_SECRETS_KEY")) env.push_back("SLAPDUEL_SERVER_SECRETS_KEY=" + kPgSecretsKey);
    return env;
}

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

using testsupport::TempDir;

struct Run {
    int ExitCode = -1;
    std::string Out, Err;
};

// Runs `program` with `args` to its end (killed after `timeout`), capturing both outputs.
inline Run RunProgram(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    testsupport::ChildOptions options;
    options.Timeout = timeout;
    options.Environment = ChildEnvironment(all);
    options.SearchPath = true;
    auto child = testsupport::RunChild(std::move(all), options);
    return Run{child.ExitCode, std::move(child.Out), std::move(child.Err)};
}

// Runs the server binary with `args` to its end.
inline Run RunServerCommand(const std::vector<std::string>& args) { return RunProgram(SLAPDUEL_SERVER_BINARY, args); }

// `admin --db DB [--ads-root ADS] args…`
inline Run Admin(const std::string& db, const std::string& ads, std::vector<std::string> args) {
    std::vector<std::string> all{"admin", "--db", db};
    if (!ads.empty()) all.insert(all.end(), {"--ads-root", ads});
    all.insert(all.end(), args.begin(), args.end());
    return RunServerCommand(all);
}

// A running `serve`; the destructor stops it with SIGTERM.
class ServerProcess {
public:
    // Starts `serve --db DB --ads-root ADS extra…` and waits for its "listening on" line.
    ServerProcess(const std::string& db, const std::string& ads, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> all{SLAPDUEL_SERVER_BINARY, "serve", "--db", db, "--ads-root", ads};
        all.insert(all.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) return;
        static std::atomic<int> serial{0};
        errFile_ = (std::filesystem::temp_directory_path() /
                    ("slapduel-serve-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".stderr"))
                       .string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addclose(&fa, out[1]);
        posix_spawn_file_actions_addopen(&fa, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto env = ChildEnvironment(all);
        auto envp = Pointers(env);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        outFd_ = out[0];
        // The first line names the address.
        std::string line;
        char c;
        pollfd p{outFd_, POLLIN, 0};
        while (pid_ && poll(&p, 1, 20000) > 0 && read(outFd_, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        FirstLine = line;
        std::string prefix = "listening on http://";
        if (line.rfind("listening on https://", 0) == 0) prefix = "listening on https://";
        if (line.rfind(prefix, 0) == 0) {
            auto colon = line.rfind(':');
            Port = std::stoi(line.substr(colon + 1));
            Host = line.substr(prefix.size(), colon - prefix.size());
        }
    }
    ~ServerProcess() {
        Stop(SIGTERM);
        if (outFd_ >= 0) close(outFd_);
        std::remove(errFile_.c_str());
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Up() const { return Port > 0; }
    pid_t Pid() const { return pid_; }
    // Sends the signal and waits; the exit code, or -signal when killed.
    int Stop(int sig) {
        if (!pid_) return exit_;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return exit_;
    }
    std::string Stderr() const {
        std::ifstream in(errFile_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::unique_ptr<httplib::Client> Client() const {
        auto c = std::make_unique<httplib::Client>(Host, Port);
        c->set_keep_alive(true);
        c->set_read_timeout(20, 0);
        return c;
    }

    std::string FirstLine, Host;
    int Port = 0;

private:
    pid_t pid_ = 0;
    int outFd_ = -1;
    int exit_ = -1;
    std::string errFile_;
};

// The stores a studio can be kept in; route tests run against each.
enum class Backend { Sqlite, Postgres };
inline std::string NameOf(Backend b) { return b == Backend::Sqlite ? "SQLite" : "PostgreSQL"; }
inline void PrintTo(Backend b, std::ostream* os) { *os << NameOf(b); }
inline const auto kBackends = ::testing::Values(Backend::Sqlite, Backend::Postgres);
inline std::string BackendTestName(const ::testing::TestParamInfo<Backend>& info) { return NameOf(info.param); }

#ifndef SLAPDUEL_TEST_PG_STATE
#define SLAPDUEL_TEST_PG_STATE "" // programs that only ever use SQLite studios
#endif

// The address of the test run's own PostgreSQL (tests/server/pg_cluster.sh, started by the
// test command before the server's tests), or "" when none runs.
inline std::string TestPostgresUrl() {
    const char* state = std::getenv("SLAPDUEL_TEST_PG_STATE");
    std::ifstream in(state ? state : SLAPDUEL_TEST_PG_STATE);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("URL=", 0) == 0) return line.substr(4);
    return "";
}

// A fresh database on the test PostgreSQL, dropped at the end.
class PgDatabase {
public:
    PgDatabase() {
        const std::string base = TestPostgresUrl();
        if (base.empty()) {
            Error = "no test PostgreSQL runs (" SLAPDUEL_TEST_PG_STATE " is missing): run the tests with ctest, whose "
                    "ServerPostgres fixture starts one with tests/server/pg_cluster.sh; PostgreSQL itself comes with "
                    "scripts/setup.sh";
            return;
        }
        static std::atomic<int> serial{0};
        std::random_device rd;
        name_ = "sdtest_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + "_" + std::to_string(rd() % 100000);
        auto r = Psql(base, "CREATE DATABASE " + name_);
        if (r.ExitCode != 0) {
            Error = "cannot make a test database: " + r.Err;
            return;
        }
        base_ = base;
        Url = base.substr(0, base.rfind('/') + 1) + name_;
    }
    ~PgDatabase() {
        if (!base_.empty()) Psql(base_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    static Run Psql(const std::string& url, const std::string& sql) {
        return RunProgram("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", url, "-c", sql}, std::chrono::seconds(60));
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    std::string Url, Error;

private:
    std::string base_, name_;
};

// A demo studio in a temporary folder (its database there, or on the test PostgreSQL), plus a
// few projects that show the refusals.
struct Studio {
    TempDir Dir;
    std::unique_ptr<PgDatabase> Pg;
    std::string Db = Dir.File("studio.db");
    std::string Ads = Dir.File("ads");
    std::string SeedLog;

    explicit Studio(Backend backend = Backend::Sqlite) {
        if (backend == Backend::Postgres) {
            Pg = std::make_unique<PgDatabase>();
            if (!Pg->Error.empty()) {
                ADD_FAILURE() << Pg->Error;
                SeedLog = Pg->Error;
                return;
            }
            Db = Pg->Url;
        }
        std::filesystem::create_directories(Ads);
        auto r = RunServerCommand({"demo", "--db", Db, "--ads-root", Ads, "--resources",
                                   std::string(SLAPDUEL_SOURCE_DIR) + "/resources"});
        SeedLog = r.Out + r.Err;
        // 1030: live but with nothing synced (no placements, keys or house ads).
        Admin(Db, "", {"project", "add", "--id", "1030", "--developer", "1", "--name", "Empty Shelf", "--brand",
                       "Duskhaven", "--category", "Word"});
        Admin(Db, "", {"platform", "set", "--project", "1030", "--platform", "Google", "--store-link",
                       "https://play.google.com/store/apps/details?id=com.duskhaven.emptyshelf"});
        // 1031: switched off.
        Admin(Db, "", {"project", "add", "--id", "1031", "--developer", "1", "--name", "Retired Game", "--brand",
                       "Duskhaven", "--category", "Word", "--active", "false"});
        Admin(Db, "", {"platform", "set", "--project", "1031", "--platform", "Google", "--store-link",
                       "https://play.google.com/store/apps/details?id=com.duskhaven.retired"});
    }
};

// Signs a body the way the desktop kits do.
inline std::string SignBody(const std::string& secret, const std::string& body) {
    return sdserver::ToHex(sdserver::HmacSha256(secret, body));
}

} // namespace servertest
