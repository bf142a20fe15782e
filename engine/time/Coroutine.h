#pragma once
// Timed sequences as C++20 coroutines. A component starts one with StartCoroutine; inside,
//   co_await WaitForSeconds{3};          // game seconds (stands still at time scale 0)
//   co_await WaitForSecondsRealtime{1};  // real seconds
//   co_await NextFrame{};
//   co_await WaitUntil{[&] { return done; }};
//   co_await OtherSequence();            // runs a nested sequence to its end
// A sequence runs synchronously up to its first wait when started.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using CoroutineId = std::uint64_t;

class Coroutine {
public:
    struct promise_type {
        std::coroutine_handle<> Continuation;
        Coroutine get_return_object() { return Coroutine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().Continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(HandleType h) : Frame(h) {}
    Coroutine(Coroutine&& o) noexcept : Frame(std::exchange(o.Frame, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (Frame) Frame.destroy();
            Frame = std::exchange(o.Frame, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    ~Coroutine() {
        if (Frame) Frame.destroy();
    }
    HandleType Release() { return std::exchange(Frame, {}); }
    bool Valid() const { return static_cast<bool>(Frame); }

    // Awaiting a sequence runs it as a nested part of the awaiting one.
    bool await_ready() const noexcept { return !Frame || Frame.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        Frame.promise().Continuation = parent;
        return Frame;
    }
    void await_resume() const noexcept {}

private:
    HandleType Frame;
};

// What a suspended sequence waits for.
struct WaitCondition {
    enum class Kind { NextFrame, GameTime, RealTime, Predicate } Type = Kind::NextFrame;
    double Until = 0;
    std::function<bool()> Ready;
};

namespace detail {
void SuspendCurrent(std::coroutine_handle<> leaf, WaitCondition condition);
double GameNow();
double RealNow();
} // namespace detail

struct WaitForSeconds {
    float Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, {WaitCondition::Kind::GameTime, detail::GameNow() + Seconds, {}});
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, {WaitCondition::Kind::RealTime, detail::RealNow() + Seconds, {}});
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, {WaitCondition::Kind::NextFrame, 0, {}});
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> Ready;
    bool await_ready() const { return Ready && Ready(); }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, {WaitCondition::Kind::Predicate, 0, Ready});
    }
    void await_resume() const noexcept {}
};

} // namespace engine
