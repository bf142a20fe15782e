#pragma once
// A short-lived cache of the game's read-only answers, one per worker thread (no lock). The
// project, placement, key and house-ad answers change only when the studio edits them with the
// admin tool, so an answer may be reused for a moment: an edit reaches the games within the
// cache's lifetime, and a launch storm costs one database read per thread and moment.
// The key holds the signature's digest, never the signature, so a lookup compares no secret.
#include "server/http/Answer.h"
#include "server/http/Form.h"

#include <chrono>
#include <string>
#include <unordered_map>

namespace sdserver {

class AnswerCache {
public:
    using Clock = std::chrono::steady_clock;

    // The key of a form sent to `route`: every field in name order, the signature as its digest.
    static std::string KeyOf(const std::string& route, const Form& form);

    // The cached answer when it is younger than `lifetime`, else null.
    const Answer* Find(const std::string& key, Clock::time_point now, Clock::duration lifetime);
    void Keep(const std::string& key, const Answer& answer, Clock::time_point now);

private:
    struct Entry {
        Answer Kept;
        Clock::time_point Since;
    };
    static constexpr std::size_t kMaxEntries = 512;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace sdserver
