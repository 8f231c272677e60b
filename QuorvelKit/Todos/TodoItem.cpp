/*
 * Orders to-dos, converts them to and from JSON and computes the figures around the list. Reading
 * is all or nothing: one element refused by fromJson makes decode return none, so a caller cannot
 * mistake part of a list for the whole.
 */
#include "QuorvelKit/Todos/TodoItem.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Base/UuidText.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

void TodoItem::listOrder(std::vector<TodoItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const TodoItem& a, const TodoItem& b) {
        // The first field that differs decides, so a starred item that is done still sorts after
        // an unstarred open one.
        if (a.done != b.done) return !a.done;
        if (a.starred != b.starred) return a.starred;
        return a.created < b.created;
    });
}

nlohmann::json TodoItem::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    j["id"] = id;
    j["title"] = title;
    j["done"] = done;
    j["starred"] = starred;
    j["created"] = created.referenceSeconds();
    return j;
}

// All five keys must be present and readable; other keys are ignored. The id is replaced by its
// canonical form, so ids compare equal as text.
std::optional<TodoItem> TodoItem::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = JsonReader::text(value, "id");
    const auto title = JsonReader::text(value, "title");
    const auto done = JsonReader::boolean(value, "done");
    const auto starred = JsonReader::boolean(value, "starred");
    const auto created = JsonReader::number(value, "created");
    if (!id || !title || !done || !starred || !created) return std::nullopt;
    const auto uuid = canonicalUuid(*id);
    if (!uuid) return std::nullopt;
    // Filled by position, so this line depends on the order in which the struct declares its
    // fields.
    return TodoItem{*uuid, *title, *done, *starred, Date::fromReference(*created)};
}

std::optional<std::string> TodoList::cleanTitle(std::string_view title) {
    const std::string_view t = UnicodeText::trimmed(title);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

bool TodoList::canAdd(std::string_view draft) {
    return !UnicodeText::trimmedSpacesAndTabs(draft).empty();
}

int TodoList::percentDone(std::size_t done, std::size_t total) {
    if (total == 0) return 0;
    // 2 of 3 gives 66.7 and so 67; 1 of 8 gives 12.5 and so 13.
    return int(std::lround(double(done) / double(total) * 100.0));
}

std::optional<std::vector<TodoItem>> TodoList::decode(std::string_view bytes) {
    const auto json = JsonReader::parse(bytes);
    // An empty array is valid and gives an empty list, which differs from none.
    if (!json || !json->is_array()) return std::nullopt;
    std::vector<TodoItem> items;
    for (const auto& element : *json) {
        auto item = TodoItem::fromJson(element);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

std::string TodoList::encode(const std::vector<TodoItem>& items) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& item : items)
        array.push_back(item.toJson());
    // With the replace handler, invalid UTF-8 in a title is written as U+FFFD; the library's
    // default handler would throw and nothing would be encoded.
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace QuorvelKit
