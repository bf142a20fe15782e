#pragma once
// The serve command: the routes over cpp-httplib, one store, limits set once at start-up.
#include "server/http/Routes.h"
#include "server/store/OpenStore.h"

#include <string>

namespace sdserver {

struct ServeOptions {
    std::string Db;
    std::string AdsRoot;
    std::string Host = "127.0.0.1";
    int Port = 0; // 0 picks a free port
    RegionMode Region = RegionMode::Outside;
    std::string TlsCert, TlsKey;
    std::string AdminToken; // empty: the dashboard is closed
    int Threads = 64;       // threads made at start; one keep-alive connection holds one while it lives
    int MaxConnections = 2048; // connections served at once per process (more wait their turn)
    int Workers = 1;        // server processes on the one port
    int CacheMs = 1000;     // how long a project or house-ad answer may be reused (0: never)
    int DbConnections = 16; // a database server's connections per process
    // How long a request's line, headers and body may take to arrive, from its first byte; a
    // client still sending then is answered 408 and cut off. The game gives up on a request
    // after 30 s itself, so holding a thread longer serves no player.
    int RequestDeadlineMs = 30000;
    int KeepEventsDays = kKeepEventsDays; // days of analytics events a database server keeps (0: all)
};

// True for 127.0.0.0/8, ::1 and "localhost": the only hosts served without TLS.
bool IsLoopback(const std::string& host);

// Runs until SIGTERM or SIGINT; prints "listening on http(s)://HOST:PORT" first. Returns the
// process's exit code (2 for a refused set-up, 1 for a failure while running). With several
// workers this process supervises: each worker is a process of its own bound to the same port
// (SO_REUSEPORT) with its own store connections, one that dies is started again, and a stop
// signal stops them all.
int Serve(const ServeOptions& options);

inline constexpr std::size_t kMaxBody = 64 * 1024;

} // namespace sdserver
