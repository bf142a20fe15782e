#pragma once
// Timed sequences as C++20 coroutines. A component starts one with StartCoroutine; inside,
//   co_await WaitForSeconds{3};          // game seconds (stands still at time scale 0)
//   co_await WaitForSecondsRealtime{1};  // real seconds
//   co_await NextFrame{};
//   WaitUntil loaded{[op] { return op->IsDone(); }};
//   co_await loaded;                     // until the condition holds
//   auto fade = OtherSequence();
//   co_await fade;                       // runs a nested sequence to its end
// A sequence runs synchronously up to its first wait when started, and stops (its frame is
// destroyed mid-wait) when its component is disabled or destroyed.
//
// Waits that own something (a condition, a nested sequence) are awaited by name only; a
// temporary one does not compile. g++ 12 destroys a temporary awaiter twice when a sequence
// is destroyed while it waits on it, which double-frees whatever the awaiter owns. Every
// awaiter that can stand in a co_await is therefore trivially destructible, where a second
// destruction does nothing (checked below).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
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

    // Awaiting a named sequence runs it as a nested part of the awaiting one; the name owns
    // the nested frame, so stopping the outer sequence destroys both once.
    struct NestedAwaiter {
        HandleType Frame;
        bool await_ready() const noexcept { return !Frame || Frame.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) const noexcept {
            Frame.promise().Continuation = parent;
            return Frame;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() const& noexcept { return {Frame}; }
    NestedAwaiter operator co_await() const&& = delete; // name the sequence first (see the top)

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

// Waits until the condition holds, checked once a frame (and once at the co_await).
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> ready) : Ready(std::move(ready)) {}
    struct Awaiter {
        const WaitUntil* Wait;
        bool await_ready() const { return Wait->Ready && Wait->Ready(); }
        void await_suspend(std::coroutine_handle<> h) const {
            detail::SuspendCurrent(h, {WaitCondition::Kind::Predicate, 0, Wait->Ready});
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const& noexcept { return {this}; }
    Awaiter operator co_await() const&& = delete; // name the wait first (see the top)

private:
    std::function<bool()> Ready;
};

// Whether a co_await on a temporary T compiles, for the checks below and for tests.
template <typename T>
concept AwaitableAsTemporary = requires(T&& t) { std::forward<T>(t).await_ready(); } ||
                               requires(T&& t) { std::forward<T>(t).operator co_await(); };

static_assert(std::is_trivially_destructible_v<WaitForSeconds>);
static_assert(std::is_trivially_destructible_v<WaitForSecondsRealtime>);
static_assert(std::is_trivially_destructible_v<NextFrame>);
static_assert(std::is_trivially_destructible_v<WaitUntil::Awaiter>);
static_assert(std::is_trivially_destructible_v<Coroutine::NestedAwaiter>);
static_assert(!AwaitableAsTemporary<WaitUntil>);
static_assert(!AwaitableAsTemporary<Coroutine>);

} // namespace engine
