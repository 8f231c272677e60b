#pragma once
// How a typed city reads: "Victoria, Canada" and "London, Ontario" name the
// city and then what it lies in; "Portland ME" and "London Ontario" do the
// same without the comma. The words that may follow a name are a region's
// or a country's name, a country's two-letter code, a few common country
// names ("USA", "UK") and the postal abbreviations of the states and
// provinces of the federations whose namesakes crowd the database.
// Comparison is the caller's: the texts here are as typed, trimmed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct CityQuery {
    std::string name;
    // Each must be met by the city's region or country.
    std::vector<std::string> within;
    friend bool operator==(const CityQuery&, const CityQuery&) = default;

    // The ways to read `text`, the likeliest first: with commas, the part
    // before the first names the city and every later part a place it lies
    // in; without, the whole text first, then the last one, two or three
    // words as the place (never leaving the name empty).
    static std::vector<CityQuery> readings(std::string_view text);

    // The English name of the region that `abbreviation` stands for in the
    // country with the ISO code `countryCode` ("US", "ME" → "Maine");
    // upper or lower case. None when it stands for nothing there.
    static std::optional<std::string_view> regionName(std::string_view countryCode,
                                                      std::string_view abbreviation);
    // The ISO code of a country known by another name ("usa" → "US", "U.K."
    // → "GB"), compared as CityName folds names. None for any other text.
    static std::optional<std::string_view> countryAlias(std::string_view name);
};

} // namespace QuorvelKit
