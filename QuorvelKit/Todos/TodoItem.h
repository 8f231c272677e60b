#pragma once
// One to-do, the one order in which to-dos are shown and spoken, and the
// stored JSON form of the list.
#include "QuorvelKit/Base/Calendar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace QuorvelKit {

struct TodoItem {
    std::string id; // canonical upper-case UUID text
    std::string title;
    bool done = false;
    bool starred = false;
    Date created;

    friend bool operator==(const TodoItem&, const TodoItem&) = default;

    // Open before done, starred before unstarred, older before newer; a
    // stable sort, so ties keep their order.
    static void listOrder(std::vector<TodoItem>& items);

    nlohmann::json toJson() const;
    static std::optional<TodoItem> fromJson(const nlohmann::json& value);
};

struct TodoList {
    // The title a new to-do gets, or none when nothing is left after
    // trimming white space and line breaks.
    static std::optional<std::string> cleanTitle(std::string_view title);
    // Whether the add field's draft may be added: not empty once spaces and
    // tabs are trimmed (line breaks are not trimmed for this test).
    static bool canAdd(std::string_view draft);

    // The percentage of done items, halves away from zero; 0 for none.
    static int percentDone(std::size_t done, std::size_t total);

    // The file: one JSON array; any element that fails fails it all.
    static std::optional<std::vector<TodoItem>> decode(std::string_view bytes);
    static std::string encode(const std::vector<TodoItem>& items);
};

} // namespace QuorvelKit
