/*
 * Grades a city from 0 to 4 by how prominent it is, using fixed tables and its time zone instead
 * of population figures. The tests run from the strongest claim to the weakest and the first that
 * holds decides: national capital, city that names its own zone, regional capital, listed larger
 * namesake, and finally everything else. Names are compared byte for byte, without the folding
 * used for typed queries, so the caller's country, region and English name must be spelled exactly
 * as in the tables.
 */
#include "QuorvelKit/Weather/CityRank.h"

#include <algorithm>
#include <array>
#include <string>

namespace QuorvelKit {
namespace {

// One row of the national table, matched on country and city without a region. The country keeps
// namesakes apart: "Victoria" is a national capital under "SC" but not under "CA".
struct Capital {
    std::string_view country;
    // The spelling, accents included, has to equal the English name passed to size(); "Brasilia"
    // would not match "Brasília".
    std::string_view city;
};

// National capitals the database holds, by ISO 3166 country code.
constexpr Capital kCapitals[] = {
    {"AE", "Abu Dhabi"},    {"AF", "Kabul"},          {"AG", "Saint John's"},
    {"AL", "Tirana"},       {"AM", "Yerevan"},        {"AR", "Buenos Aires"},
    {"AT", "Vienna"},       {"AU", "Canberra"},       {"AZ", "Baku"},
    {"BA", "Sarajevo"},     {"BB", "Bridgetown"},     {"BD", "Dhaka"},
    {"BE", "Brussels"},     {"BF", "Ouagadougou"},    {"BG", "Sofia"},
    {"BH", "Manama"},       {"BJ", "Porto-Novo"},     {"BN", "Bandar Seri Begawan"},
    {"BO", "La Paz"},       {"BR", "Brasília"},       {"BS", "Nassau"},
    {"BT", "Thimphu"},      {"BW", "Gaborone"},       {"BY", "Minsk"},
    {"CA", "Ottawa"},       {"CD", "Kinshasa"},       {"CF", "Bangui"},
    {"CG", "Brazzaville"},  {"CH", "Bern"},           {"CL", "Santiago"},
    {"CM", "Yaounde"},      {"CN", "Beijing"},        {"CO", "Bogotá"},
    {"CR", "San José"},     {"CU", "Havana"},         {"CY", "Nicosia"},
    {"CZ", "Prague"},       {"DE", "Berlin"},         {"DJ", "Djibouti"},
    {"DK", "Copenhagen"},   {"DM", "Roseau"},         {"DO", "Santo Domingo"},
    {"DZ", "Algiers"},      {"EC", "Quito"},          {"EE", "Tallinn"},
    {"EG", "Cairo"},        {"ES", "Madrid"},         {"FI", "Helsinki"},
    {"FJ", "Suva"},         {"FM", "Palikir"},        {"FR", "Paris"},
    {"GA", "Libreville"},   {"GB", "London"},         {"GD", "Saint George's"},
    {"GE", "Tbilisi"},      {"GH", "Accra"},          {"GM", "Banjul"},
    {"GN", "Conakry"},      {"GQ", "Malabo"},         {"GR", "Athens"},
    {"GT", "Guatemala"},    {"GY", "Georgetown"},     {"HN", "Tegucigalpa"},
    {"HR", "Zagreb"},       {"HT", "Port-au-Prince"}, {"HU", "Budapest"},
    {"ID", "Jakarta"},      {"IE", "Dublin"},         {"IL", "Jerusalem"},
    {"IN", "New Delhi"},    {"IR", "Tehran"},         {"IS", "Reykjavík"},
    {"IT", "Rome"},         {"JM", "Kingston"},       {"JO", "Amman"},
    {"JP", "Tokyo"},        {"KE", "Nairobi"},        {"KG", "Bishkek"},
    {"KH", "Phnom Penh"},   {"KM", "Moroni"},         {"KN", "Basseterre"},
    {"KP", "Pyongyang"},    {"KR", "Seoul"},          {"KW", "Kuwait"},
    {"KZ", "Astana"},       {"LA", "Vientiane"},      {"LB", "Beirut"},
    {"LC", "Castries"},     {"LI", "Vaduz"},          {"LK", "Colombo"},
    {"LT", "Vilnius"},      {"LU", "Luxembourg"},     {"LV", "Rīga"},
    {"LY", "Tripoli"},      {"MA", "Rabat"},          {"MC", "Monaco"},
    {"MD", "Chişinău"},     {"ME", "Podgorica"},      {"MG", "Antananarivo"},
    {"MH", "Majuro"},       {"MK", "Skopje"},         {"MN", "Ulaanbaatar"},
    {"MR", "Nouakchott"},   {"MT", "Valletta"},       {"MU", "Port Louis"},
    {"MV", "Male"},         {"MX", "Mexico City"},    {"MY", "Kuala Lumpur"},
    {"MZ", "Maputo"},       {"NA", "Windhoek"},       {"NE", "Niamey"},
    {"NG", "Abuja"},        {"NI", "Managua"},        {"NL", "Amsterdam"},
    {"NO", "Oslo"},         {"NP", "Kathmandu"},      {"NZ", "Wellington"},
    {"OM", "Muscat"},       {"PA", "Panamá"},         {"PE", "Lima"},
    {"PG", "Port Moresby"}, {"PH", "Manila"},         {"PK", "Islamabad"},
    {"PL", "Warsaw"},       {"PT", "Lisbon"},         {"PW", "Melekeok"},
    {"PY", "Asunción"},     {"QA", "Doha"},           {"RO", "Bucharest"},
    {"RS", "Belgrade"},     {"RU", "Moscow"},         {"RW", "Kigali"},
    {"SA", "Riyadh"},       {"SB", "Honiara"},        {"SC", "Victoria"},
    {"SD", "Khartoum"},     {"SE", "Stockholm"},      {"SG", "Singapore"},
    {"SI", "Ljubljana"},    {"SK", "Bratislava"},     {"SL", "Freetown"},
    {"SM", "San Marino"},   {"SN", "Dakar"},          {"SR", "Paramaribo"},
    {"SV", "San Salvador"}, {"SY", "Damascus"},       {"SZ", "Mbabane"},
    {"TD", "N'Djamena"},    {"TG", "Lome"},           {"TH", "Bangkok"},
    {"TJ", "Dushanbe"},     {"TM", "Ashgabat"},       {"TN", "Tunis"},
    {"TO", "Nuku'alofa"},   {"TR", "Ankara"},         {"TT", "Port-of-Spain"},
    {"TV", "Funafuti"},     {"TW", "Taipei"},         {"TZ", "Dodoma"},
    {"UA", "Kyiv"},         {"UG", "Kampala"},        {"US", "Washington"},
    {"UY", "Montevideo"},   {"UZ", "Tashkent"},       {"VC", "Kingstown"},
    {"VE", "Caracas"},      {"VN", "Hanoi"},          {"WS", "Apia"},
    {"YE", "Sanaa"},        {"ZA", "Pretoria"},       {"ZM", "Lusaka"},
};

// Row type shared by the regional capitals and the larger namesakes, which lets one lookup serve
// both tables. The region is part of the key because a city name can recur within a country:
// "Portland" in Oregon is listed, "Portland" in Maine is not.
struct RegionalPlace {
    std::string_view country;
    // The full region name, not its postal code: "Oregon" matches and "OR" does not.
    std::string_view region;
    std::string_view city;
};

// Capitals of states, provinces and territories.
constexpr RegionalPlace kRegionalCapitals[] = {
    {"US", "Alabama", "Montgomery"},
    {"US", "Alaska", "Juneau"},
    {"US", "Arizona", "Phoenix"},
    {"US", "Arkansas", "Little Rock"},
    {"US", "California", "Sacramento"},
    {"US", "Colorado", "Denver"},
    {"US", "Connecticut", "Hartford"},
    {"US", "Delaware", "Dover"},
    {"US", "Florida", "Tallahassee"},
    {"US", "Georgia", "Atlanta"},
    {"US", "Hawaii", "Honolulu"},
    {"US", "Idaho", "Boise"},
    {"US", "Illinois", "Springfield"},
    {"US", "Indiana", "Indianapolis"},
    {"US", "Iowa", "Des Moines"},
    {"US", "Kansas", "Topeka"},
    {"US", "Kentucky", "Frankfort"},
    {"US", "Louisiana", "Baton Rouge"},
    {"US", "Maine", "Augusta"},
    {"US", "Maryland", "Annapolis"},
    {"US", "Massachusetts", "Boston"},
    {"US", "Michigan", "Lansing"},
    {"US", "Mississippi", "Jackson"},
    {"US", "Missouri", "Jefferson City"},
    {"US", "Montana", "Helena"},
    {"US", "Nebraska", "Lincoln"},
    {"US", "New Hampshire", "Concord"},
    {"US", "New Jersey", "Trenton"},
    {"US", "New Mexico", "Santa Fe"},
    {"US", "New York", "Albany"},
    {"US", "North Carolina", "Raleigh"},
    {"US", "North Dakota", "Bismarck"},
    {"US", "Ohio", "Columbus"},
    {"US", "Oklahoma", "Oklahoma City"},
    {"US", "Oregon", "Salem"},
    {"US", "Pennsylvania", "Harrisburg"},
    {"US", "Rhode Island", "Providence"},
    {"US", "South Carolina", "Columbia"},
    {"US", "South Dakota", "Pierre"},
    {"US", "Tennessee", "Nashville"},
    {"US", "Texas", "Austin"},
    {"US", "Utah", "Salt Lake City"},
    {"US", "Virginia", "Richmond"},
    {"US", "Washington", "Olympia"},
    {"US", "West Virginia", "Charleston"},
    {"US", "Wisconsin", "Madison"},
    {"US", "Wyoming", "Cheyenne"},
    {"CA", "Alberta", "Edmonton"},
    {"CA", "British Columbia", "Victoria"},
    {"CA", "Manitoba", "Winnipeg"},
    {"CA", "New Brunswick", "Fredericton"},
    {"CA", "Northwest Territories", "Yellowknife"},
    {"CA", "Nova Scotia", "Halifax"},
    {"CA", "Nunavut", "Iqaluit"},
    {"CA", "Ontario", "Toronto"},
    {"CA", "Prince Edward Island", "Charlottetown"},
    {"CA", "Quebec", "Quebec"},
    {"CA", "Saskatchewan", "Regina"},
    {"CA", "Yukon Territory", "Whitehorse"},
    {"AU", "Australian Capital Territory", "Canberra"},
    {"AU", "New South Wales", "Sydney"},
    {"AU", "Northern Territory", "Darwin"},
    {"AU", "Queensland", "Brisbane"},
    {"AU", "South Australia", "Adelaide"},
    {"AU", "Tasmania", "Hobart"},
    {"AU", "Victoria", "Melbourne"},
    {"AU", "Western Australia", "Perth"},
};

// The more populous namesake, where neither is a capital nor names its zone.
constexpr RegionalPlace kLargerNamesakes[] = {
    {"US", "Oregon", "Portland"},
    {"GB", "Midlands", "Birmingham"},
    {"GB", "North West England", "Manchester"},
    {"US", "Missouri", "Kansas City"},
    {"US", "Nevada", "Las Vegas"},
    {"US", "Florida", "Miami"},
    // Over Saint-Louis, Senegal, once "St" and "Saint" read alike.
    {"US", "Missouri", "St. Louis"},
};

// `table` is a deduced reference to an array, so its length is kept and std::begin and std::end
// work on both tables, though their sizes differ. Passed as a plain pointer it would lose its end.
bool listed(const auto& table, std::string_view country, std::string_view region, std::string_view city) {
    return std::any_of(std::begin(table), std::end(table), [&](const RegionalPlace& p) {
        // All three fields must agree in the same row. Matching the region and city in separate
        // rows would accept pairs the table does not hold.
        return p.country == country && p.region == region && p.city == city;
    });
}

// "America/Los_Angeles" names Los Angeles.
bool namesItsZone(std::string_view city, std::string_view zone) {
    // The last slash is the one that counts, since some zones have three parts:
    // "America/Argentina/Buenos_Aires" must yield "Buenos_Aires", not "Argentina/Buenos_Aires".
    const auto slash = zone.rfind('/');
    // A zone without a slash, such as "UTC", names no place. The empty city is turned away as
    // well, because it would otherwise equal the empty text after a trailing slash.
    if (slash == std::string_view::npos || city.empty()) return false;
    // A copy is needed because the next step rewrites characters, which a view does not allow.
    std::string place(zone.substr(slash + 1));
    // Only underscores stand for spaces in zone names. Hyphens stay, so "America/Port-au-Prince"
    // still equals "Port-au-Prince".
    std::replace(place.begin(), place.end(), '_', ' ');
    return place == city;
}

} // namespace

// Lower results mean a more prominent city. For "US", "Oregon", "Portland" in
// "America/Los_Angeles", the capital test fails, the zone names "Los Angeles", Oregon's capital is
// Salem, and the namesake table matches, giving 3. Portland in Maine passes none of the tests and
// gets 4.
int CityRank::size(std::string_view countryCode, std::string_view region, std::string_view englishName,
                   std::string_view timeZoneId) {
    // Comes first so that a capital which also meets a later test keeps 0: London names
    // "Europe/London", and Canberra is in the regional table too.
    for (const Capital& c : kCapitals)
        if (c.country == countryCode && c.city == englishName) return 0;
    // Ahead of the regional table, so Sydney in "Australia/Sydney" gets 1 although it is also the
    // capital of New South Wales.
    if (namesItsZone(englishName, timeZoneId)) return 1;
    // Reached by regional capitals whose zone bears another city's name, such as Sacramento in
    // "America/Los_Angeles".
    if (listed(kRegionalCapitals, countryCode, region, englishName)) return 2;
    // The last table only has to separate cities that share a name, so a row here has no effect on
    // a city already graded above.
    if (listed(kLargerNamesakes, countryCode, region, englishName)) return 3;
    // No match is an ordinary result, not an error: unknown countries, empty names and unlisted
    // cities all end here.
    return 4;
}

} // namespace QuorvelKit
