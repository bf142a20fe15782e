#pragma once
// The threads that serve a process's connections. cpp-httplib gives each connection one
// thread for as long as it lives, so a fixed pool lets a thousand idle or slow clients hold
// every thread while the others wait; this pool starts with `threads` and adds one whenever a
// connection finds none free, up to `maxConnections` served at once (more wait their turn).
// Idle and slow clients are ended by the server's keep-alive and read time-outs, so a held
// thread comes back within seconds. Threads are kept once made, with small stacks.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace sdserver {

class ConnectionPool final : public httplib::TaskQueue {
public:
    ConnectionPool(std::size_t threads, std::size_t maxConnections);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Threads made so far (for tests and the log).
    std::size_t Threads();

private:
    static void* Main(void* self);
    void Work();
    bool StartThread(); // with mutex_ held

    const std::size_t max_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<pthread_t> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace sdserver
