#pragma once
// One forecast read from a MET Norway locationforecast 2.0 (compact) reply:
// the current step, the next 12 steps and up to seven daily summaries, plus
// the mapping of MET Norway symbol codes to icon names and condition words.
#include "QuorvelKit/Base/Calendar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct WeatherReport {
    struct Hour {
        Date time;
        double temperature = 0; // °C
        std::string symbol;
        bool operator==(const Hour&) const = default;
    };
    struct Day {
        Date date; // start of the day in the grouping calendar
        double low = 0;
        double high = 0;
        std::string symbol; // the step nearest to 13:00 of the day
        bool operator==(const Day&) const = default;
    };

    double temperature = 0;
    std::string symbol;
    std::optional<double> wind;     // m/s
    std::optional<double> humidity; // percent
    std::vector<Hour> hours;        // the steps after the current one, at most 12
    std::vector<Day> days;          // 1 to 7 days, earliest first

    bool operator==(const WeatherReport&) const = default;

    // None when the body holds no usable forecast. Never throws.
    static std::optional<WeatherReport> parse(std::string_view body, const Calendar& calendar);
    static std::vector<Day> dailySummaries(const std::vector<Hour>& hours, const Calendar& calendar);
    static std::string iconName(std::string_view code);
    static std::string conditionName(std::string_view code);
    // True for codes of rain, snow, sleet, thunder or showers.
    static bool isWet(std::string_view code);
};

// The chosen place and its stored form {"name", "lat", "lon"}.
struct WeatherPlace {
    std::string name;
    double lat = 0;
    double lon = 0;
    bool operator==(const WeatherPlace&) const = default;

    // None unless all three keys are present with the right kinds and the
    // coordinates are finite and on the globe.
    static std::optional<WeatherPlace> fromJson(std::string_view json);
    std::string toJson() const;
};

struct WeatherText {
    // "/weatherapi/locationforecast/2.0/compact?lat=59.913&lon=10.739"
    static std::string forecastPath(double lat, double lon);
    // Rounded half away from zero, "°" appended; "-0" never shows.
    static std::string temperature(double celsius, bool fahrenheit);
    // "4 m/s", "65%".
    static std::string wind(double metresPerSecond);
    static std::string humidity(double percent);
    // Trims spaces and tabs (not line breaks) at both ends.
    static std::string trimmedCity(std::string_view text);
    static std::string noCityFound(std::string_view trimmed);
};

} // namespace QuorvelKit
