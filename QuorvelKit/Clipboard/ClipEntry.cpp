/*
 * Builds clipboard entries, turns them to and from JSON, and reads or writes the whole history as
 * one JSON array. ClipEntry::make fills an entry from a new copy and settles its signature; toJson
 * and fromJson mirror each other key by key, and ClipHistoryFile runs them over a list. Writing
 * tolerates ill-formed text, while reading is strict about missing keys and wrong types.
 */
#include "QuorvelKit/Clipboard/ClipEntry.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/UuidText.h"

namespace QuorvelKit {

// These words are stored in the JSON and begin the default signatures, so renaming one changes the
// file form and stops new copies from matching signatures saved earlier.
std::string_view raw(ClipKind kind) {
    switch (kind) {
    case ClipKind::text:
        return "text";
    case ClipKind::link:
        return "link";
    case ClipKind::image:
        return "image";
    case ClipKind::file:
        return "file";
    }
    // Reached only by a value outside the enumerators, as the switch returns for all four.
    return "text";
}

std::string_view title(ClipKind kind) {
    switch (kind) {
    case ClipKind::text:
        return "Text";
    case ClipKind::link:
        return "Links";
    case ClipKind::image:
        return "Images";
    case ClipKind::file:
        return "Files";
    }
    return "Text";
}

std::string_view symbol(ClipKind kind) {
    switch (kind) {
    case ClipKind::text:
        return "text.alignleft";
    case ClipKind::link:
        return "link";
    case ClipKind::image:
        return "photo";
    case ClipKind::file:
        return "doc";
    }
    return "text.alignleft";
}

ClipEntry ClipEntry::make(std::string id, ClipKind kind, std::string text, Date date,
                          std::optional<std::string> app, std::optional<std::string> signature) {
    ClipEntry e;
    e.id = std::move(id);
    e.kind = kind;
    e.text = std::move(text);
    e.date = date;
    e.app = std::move(app);
    // Built from e.text, since the text parameter has already been moved from. A text copy of
    // "abc" gets "text:abc", so the same string under another kind counts as a different copy.
    e.signature = signature ? std::move(*signature) : std::string(raw(kind)) + ":" + e.text;
    return e;
}

std::vector<std::string> ClipEntry::filePaths() const {
    std::vector<std::string> paths;
    if (kind != ClipKind::file) return paths;
    // A CR LF pair is one character, so a line feed right after a carriage
    // return does not split.
    std::size_t start = 0;
    // Runs one step past the last character so that the end of the text closes the last path.
    // "/a\n\n/b" gives "/a" at index 2, nothing at 3, where i equals start, and "/b" at 6.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (text[i] != '\n' || (i > 0 && text[i - 1] == '\r'))) continue;
        if (i > start) paths.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return paths;
}

nlohmann::json ClipEntry::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    j["id"] = id;
    j["kind"] = std::string(raw(kind));
    j["text"] = text;
    j["date"] = date.referenceSeconds();
    // Left out rather than written as null; fromJson takes both forms as no app.
    if (app) j["app"] = *app;
    j["signature"] = signature;
    return j;
}

std::optional<ClipEntry> ClipEntry::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = JsonReader::text(value, "id");
    const auto kindText = JsonReader::text(value, "kind");
    const auto text = JsonReader::text(value, "text");
    const auto date = JsonReader::number(value, "date");
    const auto signature = JsonReader::text(value, "signature");
    if (!id || !kindText || !text || !date || !signature) return std::nullopt;
    // The canonical text replaces the stored spelling, and an id that is no UUID fails the entry.
    const auto uuid = canonicalUuid(*id);
    const auto kind = fromRaw<ClipKind>(*kindText);
    if (!uuid || !kind) return std::nullopt;
    std::optional<std::string> app;
    // Absent and null both mean no app, but a value of another type fails the entry instead of
    // being ignored.
    if (const auto* a = JsonReader::value(value, "app"); a && !a->is_null()) {
        if (!a->is_string()) return std::nullopt;
        app = a->get<std::string>();
    }
    ClipEntry e;
    e.id = *uuid;
    e.kind = *kind;
    e.text = *text;
    e.date = Date::fromReference(*date);
    e.app = std::move(app);
    e.signature = *signature;
    return e;
}

std::optional<std::vector<ClipEntry>> ClipHistoryFile::decode(std::string_view bytes) {
    const auto json = JsonReader::parse(bytes);
    if (!json || !json->is_array()) return std::nullopt;
    std::vector<ClipEntry> entries;
    entries.reserve(json->size());
    for (const auto& element : *json) {
        auto entry = ClipEntry::fromJson(element);
        if (!entry) return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string ClipHistoryFile::encode(const std::vector<ClipEntry>& entries) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& e : entries)
        array.push_back(e.toJson());
    // Texts copied from anywhere may hold ill-formed UTF-8: replace rather than throw.
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace QuorvelKit
