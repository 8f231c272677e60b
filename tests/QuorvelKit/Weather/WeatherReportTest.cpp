/*
 * Checks how a forecast reply in JSON becomes current values, coming hours and daily summaries,
 * and how these turn into icons, wording and request paths. Bodies are built from the inside out:
 * next() writes a period, entry() puts it into a time step and reply() wraps the steps as a
 * series. Strings are pasted in unescaped, so a test can plant malformed pieces. The shared UTC
 * calendar keeps day boundaries independent of the machine's zone.
 */
#include "QuorvelKit/Weather/WeatherReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace QuorvelKit;

namespace {

// A fixture that can't be opened comes back as an empty string, which parse() refuses, so the test
// stops at its ASSERT_TRUE.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_FIXTURES) + "/weather/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A reply in the service's shape from entries written as JSON fragments.
std::string reply(const std::vector<std::string>& entries) {
    std::string body = R"({"type":"Feature","properties":{"meta":{},"timeseries":[)";
    for (std::size_t i = 0; i < entries.size(); ++i)
        body += (i ? "," : "") + entries[i];
    return body + "]}}";
}

// periods lands beside "instant" and gets its comma here; extra lands inside "details" right after
// the temperature and must bring its own comma, as in ,"wind_speed":9.
std::string entry(const std::string& time, double temperature, const std::string& periods = "",
                  const std::string& extra = "") {
    return R"({"time":")" + time + R"(","data":{"instant":{"details":{"air_temperature":)" +
           std::to_string(temperature) + extra + "}}" + (periods.empty() ? "" : "," + periods) + "}}";
}

std::string next(const char* key, const char* code) {
    return std::string("\"") + key + R"(":{"summary":{"symbol_code":")" + code + R"("}})";
}

const Calendar utc("UTC");

} // namespace

TEST(WeatherReport, ParsesARecordedReply) {
    const auto report = WeatherReport::parse(fixture("oslo-compact.json"), utc);
    ASSERT_TRUE(report);
    EXPECT_DOUBLE_EQ(report->temperature, 13.5);
    EXPECT_EQ(report->symbol, "partlycloudy_day");
    EXPECT_EQ(report->wind, 2.5);
    EXPECT_EQ(report->humidity, 64.4);
    ASSERT_EQ(report->hours.size(), 12u);
    EXPECT_EQ(report->hours.front().time, Date::fromUnix(1748775600)); // 11:00Z
    EXPECT_EQ(report->hours.front().symbol, "fair_day");
    ASSERT_EQ(report->days.size(), 7u);
    EXPECT_EQ(report->days.front().date, utc.startOfDay(Date::fromUnix(1748772000)));
    for (std::size_t i = 0; i < report->days.size(); ++i) {
        EXPECT_LE(report->days[i].low, report->days[i].high);
        if (i) {
            // Holds because UTC days have equal length; in a zone with daylight saving,
            // neighbouring midnights can be 23 or 25 hours apart.
            EXPECT_EQ(report->days[i].date.secondsSince(report->days[i - 1].date), 86400);
        }
    }
    EXPECT_LE(report->days.front().low, report->temperature);
    EXPECT_GE(report->days.front().high, report->temperature);
}

TEST(WeatherReport, UnusableBodies) {
    for (
        const std::string& body : {
            std::string(""),
            std::string("[]"),
            std::string("{\"properties\":5}"),
            std::string("{\"properties\":{\"timeseries\":{}}}"),
            reply({}),
            // a string among the entries spoils the whole series
            reply({entry("2025-06-01T10:00:00Z", 5), "\"x\""}),
            // no entry has a numeric temperature
            reply(
                {R"({"time":"2025-06-01T10:00:00Z","data":{"instant":{"details":{"air_temperature":"5"}}}})"}),
            std::string("{\"properties\":{\"timeseries\":[]}} trailing"),
        })
        EXPECT_FALSE(WeatherReport::parse(body, utc)) << body;
}

// Fractional seconds drop the first entry and an unreadable time the second, so the third supplies
// the current values. Its 11:00+02:00 is 09:00Z, still 1 June in UTC.
TEST(WeatherReport, SkippedEntriesLeaveNoTrace) {
    const auto report = WeatherReport::parse(
        reply({entry("2025-06-01T10:00:00.000Z", 1, "", R"(,"wind_speed":9)"), entry("not a time", 2),
               entry("2025-06-01T11:00:00+02:00", 7, next("next_6_hours", "rain"),
                     R"(,"wind_speed":4.5,"relative_humidity":"80")")}),
        utc);
    ASSERT_TRUE(report);
    EXPECT_DOUBLE_EQ(report->temperature, 7);
    EXPECT_EQ(report->symbol, "rain");
    EXPECT_EQ(report->wind, 4.5);
    EXPECT_FALSE(report->humidity); // a number written as a string is missing
    // The one step kept is the current one, and the hourly list starts with the step after it.
    EXPECT_TRUE(report->hours.empty());
    ASSERT_EQ(report->days.size(), 1u);
    EXPECT_EQ(report->days[0].low, 7);
    EXPECT_EQ(report->days[0].high, 7);
}

// A next_1_hours key that is present settles the symbol, even when it is null or has no summary:
// the result is then "cloudy", not the "rain" of next_6_hours. Longer periods count when the
// shorter key is absent.
TEST(WeatherReport, SymbolOfAStep) {
    struct Case {
        std::string periods;
        const char* symbol;
    } cases[] = {
        {next("next_1_hours", "fog") + "," + next("next_6_hours", "rain"), "fog"},
        {R"("next_1_hours":{"details":{}},)" + next("next_6_hours", "rain"), "cloudy"},
        {R"("next_1_hours":null,)" + next("next_6_hours", "rain"), "cloudy"},
        {next("next_6_hours", "snow"), "snow"},
        {next("next_12_hours", "sleet"), "sleet"},
        {"", "cloudy"},
        {R"("next_1_hours":{"summary":{"symbol_code":7}})", "cloudy"},
    };
    for (const auto& c : cases) {
        const auto report = WeatherReport::parse(reply({entry("2025-06-01T10:00:00Z", 1, c.periods)}), utc);
        ASSERT_TRUE(report) << c.periods;
        EXPECT_EQ(report->symbol, c.symbol) << c.periods;
    }
}

TEST(WeatherReport, HoursAndDays) {
    std::vector<std::string> entries;
    // Temperature equals the step's index, so a value in the report tells which step it came from.
    // Step 199 falls on 9 June at 07:00Z, as 199 / 24 = 8 and 199 % 24 = 7.
    for (int i = 0; i < 200; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2025-06-%02dT%02d:00:00Z", 1 + i / 24, i % 24);
        entries.push_back(entry(time, i));
    }
    const auto report = WeatherReport::parse(reply(entries), utc);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->hours.size(), 12u);
    // Step 0 is the current one, so the twelve hours are steps 1 to 12.
    EXPECT_EQ(report->hours.front().temperature, 1);
    EXPECT_EQ(report->hours.back().temperature, 12);
    ASSERT_EQ(report->days.size(), 7u); // nine days of steps, the first seven
    EXPECT_EQ(report->days[1].low, 24);
    EXPECT_EQ(report->days[1].high, 47);

    // The representative step is the one nearest 13:00; on a tie the earlier.
    auto at = [](int h) { return Date::fromUnix(1748736000 + h * 3600.0); }; // 2025-06-01T00:00Z
    const std::vector<WeatherReport::Hour> four{
        {at(0), 1, "a"}, {at(6), 2, "b"}, {at(12), 3, "c"}, {at(18), 4, "d"}};
    // 12:00 is one hour from 13:00 and 18:00 is five, so "c" wins.
    EXPECT_EQ(WeatherReport::dailySummaries(four, utc).at(0).symbol, "c");
    const std::vector<WeatherReport::Hour> tie{{at(12), 1, "noon"}, {at(14), 2, "two"}};
    EXPECT_EQ(WeatherReport::dailySummaries(tie, utc).at(0).symbol, "noon");

    // Grouping follows the calendar's zone: 21:00Z is the next day at +03:00.
    const Calendar moscow("Europe/Moscow");
    // 21:00Z plus three hours is 00:00 on 2 June, so the day starts at the very instant of the
    // step, 1748811600.
    const auto days = WeatherReport::dailySummaries({{at(21), 5, "x"}}, moscow);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].date, Date::fromUnix(1748736000 + 21 * 3600.0)); // midnight of 2 June in Moscow
}

// The rows fix which part of a code wins when several match: thunder over heavy rain, sleet and
// snow over showers, showers over heavy rain. A _night suffix changes the icon of rain showers but
// not of snow showers. Matching is case-sensitive, and an unknown or empty code falls back to a
// plain cloud.
TEST(WeatherReport, SymbolMapping) {
    struct Case {
        const char* code;
        const char* icon;
        const char* condition;
    } cases[] = {
        {"clearsky_day", "sun.max.fill", "Clear"},
        {"clearsky_night", "moon.stars.fill", "Clear"},
        {"clearsky_polartwilight", "sun.max.fill", "Clear"},
        {"fair_night", "cloud.moon.fill", "Mostly clear"},
        {"partlycloudy_night", "cloud.moon.fill", "Partly cloudy"},
        {"cloudy", "cloud.fill", "Cloudy"},
        {"fog", "cloud.fog.fill", "Foggy"},
        {"heavyrainandthunder", "cloud.bolt.rain.fill", "Thunderstorms"},
        {"sleetshowers_day", "cloud.sleet.fill", "Sleet"},
        {"heavysnowshowers_night", "cloud.snow.fill", "Snow"},
        {"rainshowers_night", "cloud.moon.rain.fill", "Showers"},
        {"heavyrainshowers_day", "cloud.sun.rain.fill", "Showers"},
        {"heavyrain", "cloud.heavyrain.fill", "Heavy rain"},
        {"lightrain", "cloud.rain.fill", "Rain"},
        {"drizzle", "cloud.fill", "Cloudy"},
        {"", "cloud.fill", "Cloudy"},
        {"_clearsky", "sun.max.fill", "Clear"},
        {"Clearsky_day", "cloud.fill", "Cloudy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeatherReport::iconName(c.code), c.icon) << c.code;
        EXPECT_EQ(WeatherReport::conditionName(c.code), c.condition) << c.code;
    }
    EXPECT_TRUE(WeatherReport::isWet("lightrainshowers_day"));
    EXPECT_TRUE(WeatherReport::isWet("heavysleet"));
    EXPECT_FALSE(WeatherReport::isWet("partlycloudy_day"));
}

TEST(WeatherText, TemperaturesQueryAndPlaces) {
    // Halves round away from zero: 21.5 gives 22 and -0.5 gives -1, while -0.4 must not come out
    // as "-0°". The flag selects Fahrenheit, so 37 becomes 98.6 and then 99.
    EXPECT_EQ(WeatherText::temperature(21.5, false), "22°");
    EXPECT_EQ(WeatherText::temperature(-0.4, false), "0°");
    EXPECT_EQ(WeatherText::temperature(-0.5, false), "-1°");
    EXPECT_EQ(WeatherText::temperature(0, true), "32°");
    EXPECT_EQ(WeatherText::temperature(37, true), "99°");
    EXPECT_EQ(WeatherText::temperature(-40, true), "-40°");
    EXPECT_EQ(WeatherText::wind(2.5), "3 m/s");
    EXPECT_EQ(WeatherText::humidity(64.4), "64%");
    EXPECT_EQ(WeatherText::forecastPath(59.91333, 10.73897),
              "/weatherapi/locationforecast/2.0/compact?lat=59.913&lon=10.739");
    EXPECT_EQ(WeatherText::forecastPath(-33.8688, 151.2093),
              "/weatherapi/locationforecast/2.0/compact?lat=-33.869&lon=151.209");
    // E3 80 80 is U+3000, the ideographic space, trimmed along with ASCII spaces and tabs; a line
    // feed stays.
    EXPECT_EQ(WeatherText::trimmedCity("  \tOslo \xE3\x80\x80"), "Oslo");
    EXPECT_EQ(WeatherText::trimmedCity("\nOslo"), "\nOslo");
    // The literal is split after \x9C because a hex escape takes in as many hex digits as follow,
    // and the A of Atlantis is one.
    EXPECT_EQ(WeatherText::noCityFound("Atlantis"), "No city found for \xE2\x80\x9C"
                                                    "Atlantis\xE2\x80\x9D.");

    const WeatherPlace oslo{"Oslo", 59.91333, 10.73897};
    EXPECT_EQ(WeatherPlace::fromJson(oslo.toJson()), oslo);
    for (const char* bad :
         {"{\"name\":\"X\",\"lat\":1}", "{\"name\":1,\"lat\":1,\"lon\":2}",
          "{\"name\":\"X\",\"lat\":\"1\",\"lon\":2}", "{\"name\":\"X\",\"lat\":91,\"lon\":2}", "[]"})
        EXPECT_FALSE(WeatherPlace::fromJson(bad)) << bad;
    EXPECT_TRUE(WeatherPlace::fromJson("{\"name\":\"X\",\"lat\":1,\"lon\":2,\"extra\":true}"));
}
