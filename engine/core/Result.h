#pragma once
// How engine and platform calls that can fail say how they went.
//
//   Result<T>    a value, or why there is none        FileSystem::ReadAll(path) -> Result<std::string>
//   Status       nothing to hand back, only the outcome FileSystem::WriteAtomic(...) -> Status
//   Result<T, K> / Result<void, K>
//                the same, with a kind K (an enumeration) telling failures apart where callers
//                branch on why: a missing file against an unreadable one, a refused video path
//                against a broken file. Without K the kind is Fault::Failed.
//
// Failure means the call did not do its work; what it leaves behind is said on the call's
// declaration. Error() says why in words fit for the log (the path, the system's reason) and is
// empty on success; Kind() is only meaningful on failure, and Is(kind) reads "failed for that
// reason". Both types are [[nodiscard]]: a caller that really has nothing to do on failure
// says so by logging it.
//
// Reading one:
//   if (auto text = FileSystem::ReadAll(path)) use(*text);
//   else Log::Warning(text.Error());
//   if (read.Is(ReadFailure::Missing)) return; // first run: nothing saved yet
//
// Making one: return the value (or `{}` for a Status), or `Fail("why")` / `Fail(Kind, "why")`.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

// The kind of failures that are not told apart.
enum class Fault { Failed };

// A failure on its way into a Result: what kind, and why.
template <typename K = Fault>
struct Failure {
    K Kind;
    std::string Message;
};

inline Failure<Fault> Fail(std::string why) { return {Fault::Failed, std::move(why)}; }

template <typename K>
    requires std::is_enum_v<K>
Failure<K> Fail(K kind, std::string why) {
    return {kind, std::move(why)};
}

template <typename T, typename K = Fault>
class [[nodiscard]] Result {
public:
    Result(T value) : Held(std::move(value)) {}
    template <typename U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Result> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Failure<K>>)
    Result(U&& value) : Held(std::in_place, std::forward<U>(value)) {}
    Result(Failure<K> failure) : Why(std::move(failure.Message)), FailKind(failure.Kind) {}

    bool Ok() const { return Held.has_value(); }
    explicit operator bool() const { return Ok(); }

    // The value; reading it from a failed result is a programmer's mistake and throws.
    T& Value() & { return Checked(); }
    const T& Value() const& { return Checked(); }
    T&& Value() && { return std::move(Checked()); }
    T& operator*() & { return Checked(); }
    const T& operator*() const& { return Checked(); }
    T&& operator*() && { return std::move(Checked()); }
    T* operator->() { return &Checked(); }
    const T* operator->() const { return &Checked(); }
    template <typename U>
    T ValueOr(U&& fallback) const& {
        return Held ? *Held : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U>
    T ValueOr(U&& fallback) && {
        return Held ? std::move(*Held) : static_cast<T>(std::forward<U>(fallback));
    }

    const std::string& Error() const { return Why; }
    K Kind() const { return FailKind; }
    bool Is(K kind) const { return !Ok() && FailKind == kind; }

private:
    T& Checked() {
        if (!Held) throw std::logic_error("value read from a failed result: " + Why);
        return *Held;
    }
    const T& Checked() const {
        if (!Held) throw std::logic_error("value read from a failed result: " + Why);
        return *Held;
    }
    std::optional<T> Held;
    std::string Why;
    K FailKind{};
};

template <typename K>
class [[nodiscard]] Result<void, K> {
public:
    Result() = default; // success
    Result(Failure<K> failure) : Failed(true), Why(std::move(failure.Message)), FailKind(failure.Kind) {}

    bool Ok() const { return !Failed; }
    explicit operator bool() const { return Ok(); }

    const std::string& Error() const { return Why; }
    K Kind() const { return FailKind; }
    bool Is(K kind) const { return Failed && FailKind == kind; }

private:
    bool Failed = false;
    std::string Why;
    K FailKind{};
};

using Status = Result<void>;

} // namespace engine
