#pragma once
// How the settings window matches what the user types: white space and line
// breaks at both ends of the query are dropped, an empty query is no
// search, and a text matches when it contains the query without regard to
// case under the user's locale (ICU case folding, with the Turkic rules for
// Turkish and Azeri). Accents count: "e" does not find "é".
#include <string>
#include <string_view>

namespace QuorvelKit {

struct SettingsSearchText {
    // `text` without Unicode white space at either end.
    static std::string trimmed(std::string_view text);
    // Whether `query` is a search at all (something left after trimming).
    static bool isSearch(std::string_view query);
    // Whether `text` contains the trimmed `query`. `locale` is an ICU
    // locale id ("en_US", "tr_TR"); an empty query matches nothing.
    static bool contains(std::string_view text, std::string_view query, std::string_view locale);
    // Case-folded, composed form used for the comparison.
    static std::u16string folded(std::string_view text, std::string_view locale);
};

} // namespace QuorvelKit
