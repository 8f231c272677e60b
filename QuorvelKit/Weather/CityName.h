#pragma once
// How a typed city name meets the names of the offline city database. The
// database spells its names one way ("St. Louis", "Saint John's", "Sault
// Ste. Marie", "Sankt Gallen", "Saint-Louis"); people type them another.
// Both sides are folded alike before they are compared:
//   - case and accents do not count ("SAO PAULO" is São Paulo);
//   - an apostrophe joins its neighbours ("St Johns" is St. John's), every
//     other punctuation mark is a space ("Saint-Louis" is Saint Louis);
//   - the words "St" and "Sankt" read as "Saint", "Ste" as "Sainte";
//   - runs of spaces are one, none at either end.
// Nothing here depends on the process locale.
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct CityName {
    // The folded form of a UTF-8 name (ill-formed bytes read as U+FFFD).
    static std::string folded(std::string_view name);

    // Where a country's own name for a city is to be found: the message
    // catalog folders of the language most spoken in the country with the
    // ISO 3166 code `countryCode`, the most specific first ("DE" gives
    // "de_DE", "de"; "BR" gives "pt_BR", "pt"; "TW" gives "zh_TW", "zh").
    // Empty for a code that is not two ASCII letters or names no country.
    static std::vector<std::string> localCatalogs(std::string_view countryCode);
};

} // namespace QuorvelKit
