/*
 * Turns a forecast reply into the current step, the following steps and daily summaries, and
 * formats weather values and places as text. In parse, hourOf filters the raw timeseries, the
 * first usable entry becomes the current step, and the full list of usable steps goes on to
 * dailySummaries. Icon and condition names share baseName, which cuts a symbol code down to its
 * weather word before an ordered chain of matches. Nothing here keeps state between calls, and
 * failures come back as an empty optional or a dash rather than an error.
 */
#include "QuorvelKit/Weather/WeatherReport.h"
#include "QuorvelKit/Base/Figures.h"
#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace QuorvelKit {
namespace {

using Json = JsonReader::Json;

// One timeseries entry as a step; none when it lacks a time or a temperature.
std::optional<WeatherReport::Hour> hourOf(const Json& entry, const Json** details) {
    // A missing link anywhere on the path data, instant, details drops just this entry; the caller
    // goes on with the next one.
    const auto timeText = JsonReader::text(entry, "time");
    if (!timeText) return std::nullopt;
    const auto time = InternetDate::parse(*timeText, InternetDate::Fraction::forbidden);
    if (!time) return std::nullopt;
    const Json* data = JsonReader::object(entry, "data");
    if (!data) return std::nullopt;
    const Json* instant = JsonReader::object(*data, "instant");
    if (!instant) return std::nullopt;
    const Json* d = JsonReader::object(*instant, "details");
    if (!d) return std::nullopt;
    const auto temperature = JsonReader::number(*d, "air_temperature");
    // Later code takes minima and maxima of this value and rounds it to an integer, so a
    // non-finite number must not get into a step.
    if (!temperature || !std::isfinite(*temperature)) return std::nullopt;

    // The first period key present decides, whatever it holds.
    std::string symbol = "cloudy";
    const Json* period = nullptr;
    // Shorter periods come first, so the symbol describes the time closest to the step. An entry
    // with none of the three keys, or with no symbol in the period found, stays "cloudy" and is
    // still a usable step.
    for (const char* key : {"next_1_hours", "next_6_hours", "next_12_hours"}) {
        if ((period = JsonReader::value(*data, key))) break;
    }
    if (period && period->is_object())
        if (const Json* summary = JsonReader::object(*period, "summary"))
            if (auto code = JsonReader::text(*summary, "symbol_code")) symbol = std::move(*code);
    *details = d;
    return WeatherReport::Hour{*time, *temperature, std::move(symbol)};
}

// Merges "missing" and "not finite" into none, so an absent wind or humidity leaves a gap in the
// report without rejecting it.
std::optional<double> finiteNumber(const Json& object, std::string_view key) {
    const auto v = JsonReader::number(object, key);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// The first non-empty piece of the code split at "_".
std::string_view baseName(std::string_view code) {
    // Empty pieces are skipped: "partlycloudy_day" gives "partlycloudy" and "_night" gives
    // "night". A code with no non-empty piece comes back unchanged. The start index can reach the
    // size but not pass it, which substr still accepts.
    std::size_t start = 0;
    while (start <= code.size()) {
        const auto end = code.find('_', start);
        const auto piece =
            code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) return piece;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return code;
}

bool isNight(std::string_view code) {
    constexpr std::string_view kSuffix = "_night";
    return code.size() >= kSuffix.size() && code.substr(code.size() - kSuffix.size()) == kSuffix;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

} // namespace

// The details pointer kept below points into root, so root has to outlive the last finiteNumber
// call.
std::optional<WeatherReport> WeatherReport::parse(std::string_view body, const Calendar& calendar) {
    const auto root = JsonReader::parseObject(body);
    if (!root) return std::nullopt;
    const Json* properties = JsonReader::object(*root, "properties");
    if (!properties) return std::nullopt;
    const Json* series = JsonReader::objects(*properties, "timeseries");
    if (!series) return std::nullopt;

    std::vector<Hour> steps;
    const Json* firstDetails = nullptr;
    for (const auto& entry : *series) {
        const Json* details = nullptr;
        if (auto hour = hourOf(entry, &details)) {
            // Tested before the push, so it holds for the first usable entry alone. Wind and
            // humidity then come from the same entry as the current temperature, even when earlier
            // entries were dropped.
            if (steps.empty()) firstDetails = details;
            steps.push_back(std::move(*hour));
        }
    }
    if (steps.empty()) return std::nullopt;

    WeatherReport report;
    report.temperature = steps.front().temperature;
    report.symbol = steps.front().symbol;
    report.wind = finiteNumber(*firstDetails, "wind_speed");
    report.humidity = finiteNumber(*firstDetails, "relative_humidity");
    // The empty check above keeps size() - 1 from wrapping. One step gives no following hours, 13
    // or more give 12.
    const std::size_t following = std::min<std::size_t>(steps.size() - 1, 12);
    report.hours.assign(steps.begin() + 1, steps.begin() + 1 + static_cast<std::ptrdiff_t>(following));
    // Takes the whole list, including the current step and those beyond the twelfth, so the days
    // reach further than the hours.
    report.days = dailySummaries(steps, calendar);
    return report;
}

std::vector<WeatherReport::Day> WeatherReport::dailySummaries(const std::vector<Hour>& hours,
                                                              const Calendar& calendar) {
    // The map sorts by start of day, which puts the result in date order whatever the input order.
    // The groups point into hours, which must stay unchanged until the end.
    std::map<Date, std::vector<const Hour*>> groups;
    for (const auto& hour : hours)
        groups[calendar.startOfDay(hour.time)].push_back(&hour);
    std::vector<Day> result;
    for (const auto& [key, group] : groups) {
        if (result.size() == 7) break;
        if (group.empty()) continue;
        Day day;
        day.date = key;
        day.low = group.front()->temperature;
        day.high = group.front()->temperature;
        // 46,800 seconds is 13 hours after the day's start.
        const Date target = key.adding(46'800);
        const Hour* pick = group.front();
        for (const Hour* h : group) {
            day.low = std::min(day.low, h->temperature);
            day.high = std::max(day.high, h->temperature);
            // The strict comparison keeps the step met first on a tie: with steps at 12:00 and
            // 14:00, in that order, both are 3,600 seconds away and 12:00 stays.
            if (std::abs(h->time.secondsSince(target)) < std::abs(pick->time.secondsSince(target))) pick = h;
        }
        day.symbol = pick->symbol;
        result.push_back(std::move(day));
    }
    return result;
}

// The order of the tests matters, since codes combine words. "heavyrainshowers_day" must meet
// "showers" before "heavyrain", and "heavyrain" must come before "rain", which it contains. An
// unknown code falls back to the plain cloud.
std::string WeatherReport::iconName(std::string_view code) {
    const auto base = baseName(code);
    const bool night = isNight(code);
    if (base == "clearsky") return night ? "moon.stars.fill" : "sun.max.fill";
    if (base == "fair" || base == "partlycloudy") return night ? "cloud.moon.fill" : "cloud.sun.fill";
    if (base == "cloudy") return "cloud.fill";
    if (base == "fog") return "cloud.fog.fill";
    if (contains(base, "thunder")) return "cloud.bolt.rain.fill";
    if (contains(base, "sleet")) return "cloud.sleet.fill";
    if (contains(base, "snow")) return "cloud.snow.fill";
    if (contains(base, "showers")) return night ? "cloud.moon.rain.fill" : "cloud.sun.rain.fill";
    if (contains(base, "heavyrain")) return "cloud.heavyrain.fill";
    if (contains(base, "rain")) return "cloud.rain.fill";
    return "cloud.fill";
}

// Keeps the same test order as iconName, so icon and words agree; change both together. Night
// codes get the same words as day codes.
std::string WeatherReport::conditionName(std::string_view code) {
    const auto base = baseName(code);
    if (base == "clearsky") return "Clear";
    if (base == "fair") return "Mostly clear";
    if (base == "partlycloudy") return "Partly cloudy";
    if (base == "cloudy") return "Cloudy";
    if (base == "fog") return "Foggy";
    if (contains(base, "thunder")) return "Thunderstorms";
    if (contains(base, "sleet")) return "Sleet";
    if (contains(base, "snow")) return "Snow";
    if (contains(base, "showers")) return "Showers";
    if (contains(base, "heavyrain")) return "Heavy rain";
    if (contains(base, "rain")) return "Rain";
    return "Cloudy";
}

// Searches the whole code, with no need for an order, since one hit is enough.
bool WeatherReport::isWet(std::string_view code) {
    for (const char* word : {"rain", "snow", "sleet", "thunder", "showers"})
        if (contains(code, word)) return true;
    return false;
}

std::optional<WeatherPlace> WeatherPlace::fromJson(std::string_view json) {
    const auto root = JsonReader::parseObject(json);
    if (!root) return std::nullopt;
    auto name = JsonReader::text(*root, "name");
    const auto lat = JsonReader::number(*root, "lat");
    const auto lon = JsonReader::number(*root, "lon");
    if (!name || !lat || !lon) return std::nullopt;
    // The limits themselves pass: latitude 90 and longitude -180 are accepted.
    if (!std::isfinite(*lat) || !std::isfinite(*lon) || std::abs(*lat) > 90 || std::abs(*lon) > 180)
        return std::nullopt;
    return WeatherPlace{std::move(*name), *lat, *lon};
}

std::string WeatherPlace::toJson() const {
    Json j = Json::object();
    j["name"] = name;
    j["lat"] = lat;
    j["lon"] = lon;
    // With the replace handler, invalid UTF-8 in the name becomes a replacement character; the
    // default handler would throw. An indent of -1 keeps the text on one line.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string WeatherText::forecastPath(double lat, double lon) {
    // Always a point: the query never takes the user's separator.
    auto three = [](double v) {
        // Rounding -0.0004 gives negative zero, which would print as "-0.000"; the comparison
        // swaps it for plain 0.0.
        const double rounded = std::round(v * 1000) / 1000;
        return Figures::fixed(rounded == 0 ? 0.0 : rounded, 3);
    };
    return "/weatherapi/locationforecast/2.0/compact?lat=" + three(lat) + "&lon=" + three(lon);
}

std::string WeatherText::temperature(double celsius, bool fahrenheit) {
    const double value = fahrenheit ? celsius * 9 / 5 + 32 : celsius;
    // Checked after the conversion, and before llround, whose result is unspecified outside the
    // range of long long. For example, 21.5 °C becomes 70.7 °F and shows as "71°".
    if (!std::isfinite(value) || std::abs(value) > 1e15) return "—";
    const long long whole = std::llround(value);
    return std::to_string(whole) + "°";
}

std::string WeatherText::wind(double metresPerSecond) {
    if (!std::isfinite(metresPerSecond)) return "— m/s";
    return std::to_string(std::llround(metresPerSecond)) + " m/s";
}

std::string WeatherText::humidity(double percent) {
    if (!std::isfinite(percent)) return "—%";
    return std::to_string(std::llround(percent)) + "%";
}

std::string WeatherText::trimmedCity(std::string_view text) {
    // Spaces, tabs, no-break and ideographic spaces; line breaks stay.
    return std::string(UnicodeText::trimmedSpaces(text));
}

std::string WeatherText::noCityFound(std::string_view trimmed) {
    // The escapes are the UTF-8 bytes of curly double quotes. A hex escape runs on through any hex
    // digits after it, so text added straight after one must not start with such a digit.
    return "No city found for \xE2\x80\x9C" + std::string(trimmed) + "\xE2\x80\x9D.";
}

} // namespace QuorvelKit
