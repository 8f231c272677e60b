/*
 * Converts one day's usage counts to JSON and back. Reading forgives absence but not wrong types:
 * a missing or null field keeps its default, while a value that isn't a whole number rejects the
 * entire day. The day is built in a local object and returned only after all fields pass, so a
 * caller never receives a half-read one.
 */
#include "QuorvelKit/AIUsage/AIUsageDay.h"

#include "QuorvelKit/Base/JsonReader.h"

namespace QuorvelKit {

namespace {

// A stored count: an integral JSON number within 64 bits.
std::optional<std::int64_t> storedInteger(const nlohmann::json& v) {
    if (v.is_number_integer() || v.is_number_unsigned())
        return JsonReader::integerValue(v, JsonReader::kNumbersOnly);
    if (v.is_number_float()) {
        const double d = v.get<double>();
        const auto i = JsonReader::truncatedInteger(d);
        // A float counts only if truncating loses nothing: 5.0 is read as 5, but 5.5 truncates to
        // 5, differs and is refused.
        if (i && static_cast<double>(*i) == d) return i;
    }
    return std::nullopt;
}

// Returns true with `out` untouched when the key is missing or null; false means a value is
// present but unusable.
bool readCount(const nlohmann::json& object, const char* key, std::int64_t& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    const auto v = storedInteger(*it);
    if (!v) return false;
    out = *v;
    return true;
}

// Entries read before a bad one remain in `out`, so the caller must discard the map on false.
bool readMap(const nlohmann::json& object, const char* key, std::map<std::string, std::int64_t>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_object()) return false;
    for (const auto& [name, value] : it->items()) {
        const auto v = storedInteger(value);
        if (!v) return false;
        out[name] = *v;
    }
    return true;
}

} // namespace

nlohmann::ordered_json AIUsageDay::toJson() const {
    nlohmann::ordered_json j;
    j["tokens"] = tokens;
    j["replies"] = replies;
    j["prompts"] = prompts;
    j["tools"] = tools;
    j["sessions"] = sessions;
    // Creating the object first makes an empty map appear as {} instead of leaving the key out.
    j["projects"] = nlohmann::ordered_json::object();
    for (const auto& [name, count] : projects)
        j["projects"][name] = count;
    j["models"] = nlohmann::ordered_json::object();
    for (const auto& [name, count] : models)
        j["models"][name] = count;
    j["hours"] = nlohmann::ordered_json::array();
    for (const auto h : hours)
        j["hours"].push_back(h);
    return j;
}

std::optional<AIUsageDay> AIUsageDay::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    AIUsageDay day;
    if (!readCount(json, "tokens", day.tokens) || !readCount(json, "replies", day.replies) ||
        !readCount(json, "prompts", day.prompts) || !readCount(json, "tools", day.tools) ||
        !readCount(json, "sessions", day.sessions) || !readMap(json, "projects", day.projects) ||
        !readMap(json, "models", day.models))
        return std::nullopt;
    const auto it = json.find("hours");
    if (it != json.end() && !it->is_null()) {
        if (!it->is_array()) return std::nullopt;
        std::vector<std::int64_t> values;
        for (const auto& h : *it) {
            const auto v = storedInteger(h);
            if (!v) return std::nullopt;
            values.push_back(*v);
        }
        // The values are gathered aside because `hours` has room for exactly 24. A list of another
        // length is ignored, and the day keeps its default hours.
        if (values.size() == 24) std::copy(values.begin(), values.end(), day.hours.begin());
    }
    return day;
}

} // namespace QuorvelKit
