/*
 * Covers the to-do list's rules for order, title cleaning, percentage and stored JSON. Items are
 * plain values, so whole lists can be compared after sorting or after an encode and decode.
 * Decoding is all or nothing: one malformed item makes the whole text fail instead of yielding a
 * shorter list.
 */
#include "QuorvelKit/Todos/TodoItem.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

namespace {

// The id doubles as the title, and the creation time is in seconds from the reference date.
TodoItem item(const char* id, bool done, bool starred, double created) {
    return TodoItem{id, id, done, starred, Date::fromReference(created)};
}

std::vector<std::string> ids(const std::vector<TodoItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.id);
    return out;
}

} // namespace

TEST(TodoListOrder, GroupsThenAgeAndStableTies) {
    // Open items come before done ones, the starred open item leads despite being the newest, and
    // the other open items run from oldest to newest. tieA and tieB share an age, so they must
    // keep their input order.
    std::vector<TodoItem> items{
        item("doneOld", true, false, 1), item("open2", false, false, 5), item("star", false, true, 9),
        item("doneStar", true, true, 7), item("open1", false, false, 2), item("tieA", false, false, 3),
        item("tieB", false, false, 3),
    };
    TodoItem::listOrder(items);
    EXPECT_EQ(ids(items),
              (std::vector<std::string>{"star", "open1", "tieA", "tieB", "open2", "doneStar", "doneOld"}));
    const auto once = items;
    // Sorting a sorted list must change nothing, or rows would jump on each refresh.
    TodoItem::listOrder(items);
    EXPECT_EQ(items, once);
}

TEST(TodoListTitles, TrimAndCanAdd) {
    struct Case {
        const char* text;
        std::optional<std::string> title;
        bool canAdd;
    };
    // Trimming touches the two ends, no-break spaces included, and leaves the double space inside
    // "buy  milk" alone. A title that trims to nothing is reported as absent.
    const Case cases[] = {
        {"", std::nullopt, false},
        {" \t \n", std::nullopt, true}, // the field lets it through (line break), the store adds nothing
        {"  buy  milk \n", "buy  milk", true},
        {"   ", std::nullopt, false},
        {"\u00a0x\u00a0", "x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TodoList::cleanTitle(c.text), c.title) << c.text;
        EXPECT_EQ(TodoList::canAdd(c.text), c.canAdd) << c.text;
    }
}

TEST(TodoListPercent, RoundsHalvesUp) {
    // An empty list gives 0 instead of dividing by zero.
    EXPECT_EQ(TodoList::percentDone(0, 0), 0);
    // 1 of 8 is 12.5 percent, which separates rounding halves up from rounding to even.
    EXPECT_EQ(TodoList::percentDone(1, 8), 13);
    EXPECT_EQ(TodoList::percentDone(2, 3), 67);
    EXPECT_EQ(TodoList::percentDone(3, 3), 100);
}

TEST(TodoListFile, RoundTripAndStrictDecoding) {
    // 10.25 has an exact binary form, and the id has the full shape that decoding demands.
    const std::vector<TodoItem> items{item("0A000000-0000-0000-0000-000000000001", false, true, 10.25)};
    const auto back = TodoList::decode(TodoList::encode(items));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, items);
    EXPECT_EQ(TodoList::encode({}), "[]");
    const std::string id = R"("id":"0a000000-0000-0000-0000-000000000001")";
    struct Case {
        std::string json;
        bool decodes;
    };
    // An unknown key is ignored, but a missing flag, a number in place of a boolean, a malformed
    // id or a top level that is not an array rejects the whole text.
    const Case cases[] = {
        {"[{" + id + R"(,"title":"t","done":false,"starred":false,"created":1,"extra":[]}])", true},
        {"[{" + id + R"(,"title":"t","done":false,"created":1}])", false},
        {"[{" + id + R"(,"title":"t","done":0,"starred":false,"created":1}])", false},
        {R"([{"id":"x","title":"t","done":false,"starred":false,"created":1}])", false},
        {"{}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TodoList::decode(c.json).has_value(), c.decodes) << c.json;
}
