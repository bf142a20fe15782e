/*
 * Keeps answers in a map under a text key built from the route and the form, dropping one when a
 * lookup finds it too old and all of them when the map is full.
 */
#include "server/http/AnswerCache.h"

#include "server/crypto/Digest.h"

namespace sdserver {

std::string AnswerCache::KeyOf(const std::string& route, const Form& form) {
    std::string key = route;
    for (const auto& [name, value] : form.Fields()) {
        key += '\n';
        key += name;
        key += '=';
        key += name == "Signature" ? ToHex(Sha256(value)) : value;
    }
    return key;
}

const Answer* AnswerCache::Find(const std::string& key, Clock::time_point now, Clock::duration lifetime) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    if (now - it->second.Since >= lifetime) {
        entries_.erase(it);
        return nullptr;
    }
    // Points into the map, so a later Keep or Find may destroy the answer: use or copy it first.
    return &it->second.Kept;
}

void AnswerCache::Keep(const std::string& key, const Answer& answer, Clock::time_point now) {
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_[key] = {answer, now};
}

} // namespace sdserver
