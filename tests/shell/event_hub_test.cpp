/*
 * Checks how events reach page callbacks through the hub: listen registers a callback under an
 * event name, deliver returns one Delivery per subscriber, and delivery_message turns a Delivery
 * into JSON. An event with no subscriber is held for a while and handed to the next listener
 * through the replay vector. The time is an argument of both calls, so the tests move the clock by
 * adding to t and do not sleep.
 */
#include <gtest/gtest.h>

#include "lib/json_read.hpp"
#include "shell/event_hub.hpp"

namespace larkhold::shell {
namespace {

using namespace std::chrono_literals;

TEST(EventHub, DeliversToEverySubscriberOfTheName) {
    EventHub hub;
    auto t = EventHub::Clock::now();
    std::vector<Delivery> replay;
    auto a = hub.listen("scan_progress", 10, t, replay);
    auto b = hub.listen("scan_progress", 11, t, replay);
    hub.listen("undo_changed", 12, t, replay);
    EXPECT_TRUE(replay.empty());
    auto out = hub.deliver("scan_progress", "{\"n\":1}", t);
    // Two, not three: the undo_changed listener is left out. The deliveries come in the order of
    // subscription.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].callback, 10);
    EXPECT_EQ(out[0].event_id, a);
    EXPECT_EQ(out[1].callback, 11);
    EXPECT_EQ(out[1].event_id, b);

    hub.unlisten("scan_progress", a);
    out = hub.deliver("scan_progress", "{\"n\":2}", t);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].callback, 11);
}

TEST(EventHub, AnEventBeforeTheFirstListenerIsReplayedToIt) {
    EventHub hub;
    auto t = EventHub::Clock::now();
    // An empty result means nobody was listening at that moment; the hub keeps the event for
    // later.
    EXPECT_TRUE(hub.deliver("scan_progress", "{\"n\":1}", t).empty());
    EXPECT_TRUE(hub.deliver("scan_progress", "{\"n\":2}", t + 1ms).empty());
    std::vector<Delivery> replay;
    auto id = hub.listen("scan_progress", 5, t + 2ms, replay);
    ASSERT_EQ(replay.size(), 2u);
    EXPECT_EQ(replay[0].payload, "{\"n\":1}");
    EXPECT_EQ(replay[1].payload, "{\"n\":2}");
    EXPECT_EQ(replay[1].event_id, id);
    EXPECT_EQ(replay[1].callback, 5);

    // Replayed once only.
    replay.clear();
    // The first listener took the held events, so a second one a millisecond later finds none.
    hub.listen("scan_progress", 6, t + 3ms, replay);
    EXPECT_TRUE(replay.empty());
}

TEST(EventHub, HeldEventsAreFewAndShortLived) {
    EventHub hub;
    auto t = EventHub::Clock::now();
    for (int i = 0; i < 100; ++i) hub.deliver("exif_progress", std::to_string(i), t);
    hub.deliver("undo_changed", "null", t);
    std::vector<Delivery> replay;
    hub.listen("exif_progress", 1, t, replay);
    // Of the payloads "0" to "99" the last kHeldPerEvent remain, the oldest being dropped first.
    ASSERT_EQ(replay.size(), EventHub::kHeldPerEvent);
    EXPECT_EQ(replay.back().payload, "99");  // the newest are kept

    replay.clear();
    // One second past the holding time, so the event has expired although nobody received it.
    hub.listen("undo_changed", 2, t + EventHub::kHoldFor + 1s, replay);
    EXPECT_TRUE(replay.empty());
}

TEST(EventHub, ANewPageStartsWithoutSubscriptions) {
    EventHub hub;
    auto t = EventHub::Clock::now();
    std::vector<Delivery> replay;
    hub.listen("undo_changed", 1, t, replay);
    hub.reset();
    EXPECT_TRUE(hub.deliver("undo_changed", "null", t).empty());
}

TEST(DeliveryMessage, IsTheListenersMessageObject) {
    Delivery d{3, 9, "scan_progress", "{\"files_found\":2}"};
    Json message = Json::parse(delivery_message(d));
    EXPECT_EQ(message["event"], "scan_progress");
    EXPECT_EQ(message["id"], 9);
    EXPECT_EQ(message["payload"]["files_found"], 2);
    // An empty payload is written as null; left blank, the object would not be valid JSON.
    EXPECT_EQ(delivery_message({1, 1, "undo_changed", ""}), "{\"event\":\"undo_changed\",\"id\":1,\"payload\":null}");
}

}  // namespace
}  // namespace larkhold::shell
