/*
 * Routes named events to page callbacks and builds the JSON each callback receives. An event goes
 * to its current subscribers or, without any, waits in held_ until the first listen() for that
 * name moves it into replay. Both routes yield Delivery values for delivery_message().
 */
#include "shell/event_hub.hpp"

#include <algorithm>

#include "lib/json_write.hpp"

namespace larkhold::shell {

std::uint64_t EventHub::listen(const std::string& event, std::int64_t callback, Clock::time_point now,
                               std::vector<Delivery>& replay) {
    std::uint64_t id = next_id_++;
    subscriptions_[event].push_back({id, callback});
    if (auto it = held_.find(event); it != held_.end()) {
        for (auto& held : it->second)
            if (now - held.at <= kHoldFor) replay.push_back({callback, id, event, std::move(held.payload)});
        held_.erase(it);
    }
    return id;
}

void EventHub::unlisten(std::string_view event, std::uint64_t event_id) {
    auto it = subscriptions_.find(event);
    if (it == subscriptions_.end()) return;
    std::erase_if(it->second, [&](const Subscription& s) { return s.id == event_id; });
    // An emptied list must go: deliver() takes a present key as someone listening and would drop
    // the event instead of holding it.
    if (it->second.empty()) subscriptions_.erase(it);
}

std::vector<Delivery> EventHub::deliver(const std::string& event, std::string payload, Clock::time_point now) {
    std::vector<Delivery> out;
    auto it = subscriptions_.find(event);
    if (it == subscriptions_.end()) {
        auto& queue = held_[event];
        // With 32 held, the oldest goes first, so the new one makes 32 again.
        while (!queue.empty() && (queue.size() >= kHeldPerEvent || now - queue.front().at > kHoldFor))
            queue.pop_front();
        queue.push_back({now, std::move(payload)});
        return out;
    }
    for (const auto& sub : it->second) out.push_back({sub.callback, sub.id, event, payload});
    return out;
}

// next_id_ keeps counting, so an old page's id never matches a new subscription.
void EventHub::reset() {
    subscriptions_.clear();
    held_.clear();
}

std::string delivery_message(const Delivery& d) {
    std::string json = "{\"event\":";
    append_json_string(json, d.event);
    json += ",\"id\":" + std::to_string(d.event_id) + ",\"payload\":";
    json += d.payload.empty() ? std::string("null") : d.payload;
    json += "}";
    return json;
}

}  // namespace larkhold::shell
