#pragma once
// A multicast event. Raise works on the subscriber list as it stood when the raise
// began, so a handler may unsubscribe itself (or others) while it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; the id removes it again.
    SubscriptionId Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{++NextId, std::move(handler), true});
        Entries.push_back(entry);
        return entry->Id;
    }
    void Unsubscribe(SubscriptionId id) {
        for (auto it = Entries.begin(); it != Entries.end(); ++it) {
            if ((*it)->Id == id) {
                Entries.erase(it);
                return;
            }
        }
    }
    bool HasSubscribers() const { return !Entries.empty(); }
    std::size_t SubscriberCount() const { return Entries.size(); }
    void Clear() {
        for (auto& e : Entries) e->Live = false;
        Entries.clear();
    }

    // Calls every handler subscribed when the raise began, in subscription order.
    // A handler removed during the raise before its turn is still called, as the list
    // is a snapshot; one that was cleared is not.
    void Raise(Args... args) const {
        auto snapshot = Entries;
        for (auto& e : snapshot)
            if (e->Live) e->Fn(args...);
    }

private:
    struct Entry {
        SubscriptionId Id;
        Handler Fn;
        bool Live; // false once Clear dropped it
    };
    std::vector<std::shared_ptr<Entry>> Entries;
    SubscriptionId NextId = 0;
};

} // namespace engine
