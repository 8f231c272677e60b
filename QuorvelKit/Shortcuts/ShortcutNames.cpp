/*
 * Decides which names count as shortcuts, orders, searches and groups them, and picks a tile's
 * symbol, initial and hue. A list can pass through acceptable, sorted and filtered, and then
 * sections, which keeps the incoming order for names that are not pinned. ICU does the Unicode
 * work, with UTF-8 at the interface and UTF-16 inside. The functions share no changing state, just
 * the constant keyword table that symbol reads.
 */
#include "QuorvelKit/Shortcuts/ShortcutNames.h"

#include "QuorvelKit/Base/StableHash.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace QuorvelKit::ShortcutNames {

namespace {

// The length is passed along, so the view needs no closing NUL. Ill-formed bytes turn into U+FFFD
// here, which decoded relies on.
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Folding goes further than lower case: "ß" folds to "ss", so a search for "STRASSE" finds
// "Straße".
std::string caseFolded(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    u.foldCase();
    return utf8(u);
}

// Order is priority, and keywords match as word beginnings, so a longer one must stand before its
// own prefix: "playlist" before "play", "screenshot" before "screen". Keep them in lower case, as
// symbol lowers the name first. The array size must equal the number of rows: a spare row would
// hold an empty keyword, which begins every word.
constexpr std::array<std::pair<std::string_view, std::string_view>, 51> kKeywords{{
    {"timer", "timer"},
    {"alarm", "alarm.fill"},
    {"music", "music.note"},
    {"song", "music.note"},
    {"playlist", "music.note"},
    {"play", "play.fill"},
    {"photo", "photo.fill"},
    {"image", "photo.fill"},
    {"wallpaper", "photo.on.rectangle"},
    {"screenshot", "camera.viewfinder"},
    {"screen", "camera.viewfinder"},
    {"camera", "camera.fill"},
    {"mail", "envelope.fill"},
    {"email", "envelope.fill"},
    {"message", "message.fill"},
    {"text", "text.bubble.fill"},
    {"note", "note.text"},
    {"translat", "character.bubble.fill"},
    {"weather", "cloud.sun.fill"},
    {"light", "lightbulb.fill"},
    {"home", "house.fill"},
    {"focus", "moon.fill"},
    {"sleep", "bed.double.fill"},
    {"battery", "battery.75percent"},
    {"wifi", "wifi"},
    {"file", "doc.fill"},
    {"folder", "folder.fill"},
    {"pdf", "doc.richtext.fill"},
    {"calendar", "calendar"},
    {"meeting", "person.2.fill"},
    {"call", "phone.fill"},
    {"map", "map.fill"},
    {"direction", "location.fill"},
    {"clipboard", "doc.on.clipboard.fill"},
    {"copy", "doc.on.doc.fill"},
    {"resize", "arrow.up.left.and.arrow.down.right"},
    {"convert", "arrow.triangle.2.circlepath"},
    {"safari", "safari.fill"},
    {"web", "globe"},
    {"url", "link"},
    {"link", "link"},
    {"volume", "speaker.wave.2.fill"},
    {"dark", "circle.lefthalf.filled"},
    {"download", "arrow.down.circle.fill"},
    {"share", "square.and.arrow.up.fill"},
    {"qr", "qrcode"},
    {"shop", "cart.fill"},
    {"todo", "checklist"},
    {"remind", "checklist"},
    {"code", "chevron.left.forwardslash.chevron.right"},
    {"terminal", "terminal.fill"},
}};

} // namespace

bool acceptable(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(name.size());
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves `i` past the bytes it has read, ill-formed ones included, and reports
        // those as a negative `c`.
        U8_NEXT(name.data(), i, length, c);
        if (c < 0) return false; // ill-formed UTF-8
        if (c == '/' || u_iscntrl(c) || c == 0x2028 || c == 0x2029) return false;
    }
    return true;
}

std::vector<std::string> sorted(std::vector<std::string> names, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(std::string(locale).c_str()), status));
    // Without a collator the names are ordered by their bytes, which puts "Banana" before "apple".
    if (U_FAILURE(status) || !collator) {
        std::sort(names.begin(), names.end());
        return names;
    }
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        UErrorCode s = U_ZERO_ERROR;
        const auto order =
            collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                  icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), s);
        // Names that the collator holds equal are ordered by their bytes, so the result does not
        // depend on the order they came in.
        if (U_FAILURE(s) || order == UCOL_EQUAL) return a < b;
        return order == UCOL_LESS;
    });
    return names;
}

std::vector<std::string> filtered(const std::vector<std::string>& names, std::string_view query) {
    const std::string_view trimmed = UnicodeText::trimmedSpacesAndTabs(query);
    if (trimmed.empty()) return names;
    // The needle and each name are folded the same way, or they could not be compared byte by
    // byte. A match may start inside a word: "list" finds "Playlist".
    const std::string needle = caseFolded(trimmed);
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (caseFolded(name).find(needle) != std::string::npos) out.push_back(name);
    return out;
}

Sections sections(const std::vector<std::string>& shown, const std::vector<std::string>& pins) {
    Sections s;
    // Gives pins.size() for a name that is not pinned, and the first position for one pinned
    // twice. Shown A, B, C with pins C, A gives pinned C, A and others B; a pin that is not shown
    // adds nothing.
    const auto pinIndex = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(pins.begin(), pins.end(), name) - pins.begin());
    };
    for (const std::string& name : shown)
        (pinIndex(name) < pins.size() ? s.pinned : s.others).push_back(name);
    std::stable_sort(s.pinned.begin(), s.pinned.end(),
                     [&](const std::string& a, const std::string& b) { return pinIndex(a) < pinIndex(b); });
    return s;
}

int columns(double width) {
    if (!std::isfinite(width) || width <= 0) return 2;
    // Three columns start at a width of 526 (534 / 178 = 3) and four at 704 (712 / 178 = 4).
    // Clamping before the cast keeps a huge width from overflowing the int.
    const double n = std::floor((width + 8.0) / 178.0);
    return static_cast<int>(std::clamp(n, 2.0, 4.0));
}

// The table's order decides, not the order of the words: "Photo Timer" gets the timer symbol
// because that keyword comes first. Matching at word beginnings keeps "Barcode" from matching
// "code".
std::optional<std::string_view> symbol(std::string_view name) {
    icu::UnicodeString lower = unicode(name);
    lower.toLower(icu::Locale::getRoot());
    std::vector<std::string> words;
    icu::UnicodeString word;
    const auto flush = [&] {
        if (!word.isEmpty()) words.push_back(utf8(word));
        word.remove();
    };
    for (int32_t i = 0; i < lower.length();) {
        const UChar32 c = lower.char32At(i);
        // The number mask adds characters such as "½" that are neither letters nor decimal digits.
        if (u_isalpha(c) || u_isdigit(c) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0)
            word.append(c);
        else
            flush();
        // A character outside the basic plane takes two UTF-16 units; a step of one would land in
        // its middle.
        i += U16_LENGTH(c);
    }
    // The last word has no separator after it, so it is stored here.
    flush();
    for (const auto& [keyword, symbolName] : kKeywords)
        for (const std::string& w : words)
            if (w.starts_with(keyword)) return symbolName;
    return std::nullopt;
}

std::string initial(std::string_view name) {
    if (name.empty()) return "?";
    const std::string_view first = UnicodeText::prefixCharacters(name, 1);
    icu::UnicodeString u = unicode(first);
    // Root rules turn "i" into "I" whatever the user's language. The result can be longer than one
    // letter: "ß" gives "SS".
    u.toUpper(icu::Locale::getRoot());
    return utf8(u);
}

// Depends on the name alone, so renaming a shortcut can change its hue. The remainder is taken
// before narrowing to int.
int hue(std::string_view name) {
    return static_cast<int>(stableHash(name) % 360);
}

std::string failureText(int status, std::string_view error) {
    if (!error.empty()) return std::string(error);
    return "The shortcuts tool exited with code " + std::to_string(status) + ".";
}

std::string decoded(std::string_view bytes) {
    return utf8(unicode(bytes));
}

std::string decodedTrimmed(std::string_view bytes) {
    const std::string text = decoded(bytes);
    // Copied into a string of its own, because `text` ends with this function.
    return std::string(UnicodeText::trimmed(text));
}

} // namespace QuorvelKit::ShortcutNames
