#include "server/http/ConnectionPool.h"

#include <algorithm>

namespace sdserver {

namespace {
// Enough for a request's handler (a 64 KiB file buffer, JSON, the database clients) with room.
constexpr std::size_t kStack = 1024 * 1024;
} // namespace

ConnectionPool::ConnectionPool(std::size_t threads, std::size_t maxConnections)
    : max_(std::max<std::size_t>(1, maxConnections)) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < std::min(threads, max_); ++i)
        if (!StartThread()) break;
}

ConnectionPool::~ConnectionPool() { shutdown(); }

bool ConnectionPool::StartThread() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStack);
    pthread_t t{};
    const bool ok = pthread_create(&t, &attr, &ConnectionPool::Main, this) == 0;
    pthread_attr_destroy(&attr);
    if (ok) threads_.push_back(t);
    return ok;
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    // Every waiting connection gets a thread of its own while the cap allows; a thread that
    // cannot be made leaves the connection queued for the next free one.
    if (jobs_.size() > idle_ && threads_.size() < max_) StartThread();
    ready_.notify_one();
}

void ConnectionPool::shutdown() {
    std::vector<pthread_t> threads;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto t : threads)
        pthread_join(t, nullptr);
}

std::size_t ConnectionPool::Threads() {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void* ConnectionPool::Main(void* self) {
    static_cast<ConnectionPool*>(self)->Work();
    return nullptr;
}

void ConnectionPool::Work() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) return; // stopping, and nothing left to serve
            fn = std::move(jobs_.front());
            jobs_.pop_front();
        }
        fn();
    }
}

} // namespace sdserver
