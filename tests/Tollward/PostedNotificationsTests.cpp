/*
 * Tests PostedNotifications, a record of posted notifications by id: remember stores an id with
 * the actions it offered and its apps, answer turns an id and raw key into an action only for a
 * remembered id and an offered key, or default meaning view, and removes the entry, forget drops
 * one, and only the newest capacity entries are kept.
 */
#include "Tollward/PostedNotifications.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tollward {
namespace {

TEST(PostedNotificationsTests, AnAnswerNeedsAKnownIdAndAnOfferedKeyAndIsTakenOnce) {
    PostedNotifications posted;
    posted.remember(7, {NotificationAction::snooze, NotificationAction::suspend}, {"A", "B"});
    posted.remember(8, {}, {"C"});

    // Each row is an id and key that answer must refuse, leaving the entries in place.
    const struct {
        std::uint32_t id;
        const char* key;
    } refused[] = {
        {9, "snooze"},     // never posted
        {7, "terminate"},  // not offered by 7
        {7, "view"},       // not offered either; only the click means view
        {7, "Snooze"},     // raw values are exact
        {7, ""},           //
        {8, "snooze"},     // 8 offers no buttons
        {8, "Default"},    //
    };
    for (const auto& row : refused) {
        EXPECT_EQ(posted.answer(row.id, row.key), std::nullopt) << row.id << " " << row.key;
    }

    EXPECT_EQ(posted.answer(7, "suspend"),
              (PostedNotifications::Answer{NotificationAction::suspend, {"A", "B"}}));
    // Answering 7 removed it, so even an offered key is now refused.
    EXPECT_EQ(posted.answer(7, "snooze"), std::nullopt) << "7 was answered already";
    EXPECT_EQ(posted.answer(8, "default"),
              (PostedNotifications::Answer{NotificationAction::view, {"C"}}));
    // Both answers removed their entries.
    EXPECT_EQ(posted.size(), 0U);
}

TEST(PostedNotificationsTests, AClosedNotificationIsForgotten) {
    PostedNotifications posted;
    posted.remember(1, {NotificationAction::resume}, {"A"});
    posted.remember(2, {NotificationAction::resume}, {"B"});
    posted.forget(1);
    EXPECT_EQ(posted.answer(1, "resume"), std::nullopt);
    EXPECT_EQ(posted.answer(2, "resume"),
              (PostedNotifications::Answer{NotificationAction::resume, {"B"}}));
}

TEST(PostedNotificationsTests, OnlyTheNewestAreKept) {
    PostedNotifications posted;
    // One more than capacity is remembered, so the oldest, id 1, is evicted.
    for (std::uint32_t id = 1; id <= PostedNotifications::capacity + 1; ++id) {
        posted.remember(id, {}, {"app " + std::to_string(id)});
    }
    EXPECT_EQ(posted.size(), PostedNotifications::capacity);
    EXPECT_EQ(posted.answer(1, "default"), std::nullopt);
    EXPECT_EQ(posted.answer(2, "default"),
              (PostedNotifications::Answer{NotificationAction::view, {"app 2"}}));
    // The expected text app 201 ties this test to a capacity of 200.
    EXPECT_EQ(posted.answer(PostedNotifications::capacity + 1, "default"),
              (PostedNotifications::Answer{NotificationAction::view, {"app 201"}}));
}

}  // namespace
}  // namespace tollward
