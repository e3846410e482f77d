#pragma once
// The page's event subscriptions. Events nobody listens to yet are held for
// a short while and replayed to the first listener of that name, so an event
// sent just before a page subscribes (a scan's first progress) still arrives.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold::shell {

// One call of a page callback: `callback` receives
// {"event": event, "id": event_id, "payload": payload}.
struct Delivery {
    std::int64_t callback;
    std::uint64_t event_id;
    std::string event;
    std::string payload;  // JSON
};

class EventHub {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kHeldPerEvent = 32;
    static constexpr std::chrono::seconds kHoldFor{10};

    // Subscribes page callback `callback` to `event`; returns the
    // subscription's id. Held events of that name are appended to `replay`.
    std::uint64_t listen(const std::string& event, std::int64_t callback, Clock::time_point now,
                         std::vector<Delivery>& replay);
    void unlisten(std::string_view event, std::uint64_t event_id);

    // The callbacks to call for this event; none (and the event is held)
    // when nobody listens to it.
    std::vector<Delivery> deliver(const std::string& event, std::string payload, Clock::time_point now);

    // A new page load: its callbacks are new, so old subscriptions go.
    void reset();

private:
    struct Subscription {
        std::uint64_t id;
        std::int64_t callback;
    };
    struct Held {
        Clock::time_point at;
        std::string payload;
    };

    std::uint64_t next_id_ = 1;
    std::map<std::string, std::vector<Subscription>, std::less<>> subscriptions_;
    std::map<std::string, std::deque<Held>, std::less<>> held_;
};

// The message object's JSON for one delivery.
std::string delivery_message(const Delivery& d);

}  // namespace larkhold::shell
