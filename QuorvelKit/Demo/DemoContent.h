#pragma once
// Sample content for the tools other than revenue: plan limits and token
// usage of the two coding agents, songs, calendar events, reminders,
// to-dos, a note, clipboard entries, a weather report, stock quotes and
// shortcut names. Each member is a constant or a pure function of the
// moment and calendar it is given; what varies comes from the fixed-seed
// demo sequence, so the same inputs give the same content (only the
// clipboard entries' identifiers are new on every call).
#include "QuorvelKit/AIUsage/AIUsageDay.h"
#include "QuorvelKit/AIUsage/AIUsageSummary.h"
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Clipboard/ClipEntry.h"
#include "QuorvelKit/Stocks/StockQuote.h"
#include "QuorvelKit/Weather/WeatherReport.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace QuorvelKit::DemoData {

struct Track {
    std::string title;
    std::string artist;
    std::string album;
    double duration = 0;               // seconds
    std::vector<std::uint32_t> colors; // 0xRRGGBB, darkest first
    friend bool operator==(const Track&, const Track&) = default;
};

struct Event {
    std::string title;
    Date start;
    Date end;
    bool allDay = false;
    std::uint32_t colorHex = 0;
    friend bool operator==(const Event&, const Event&) = default;
};

struct Reminder {
    std::string title;
    std::optional<Date> due;
    std::string list;
    std::uint32_t colorHex = 0;
    friend bool operator==(const Reminder&, const Reminder&) = default;
};

struct Todo {
    std::string title;
    bool done = false;
    bool starred = false;
    friend bool operator==(const Todo&, const Todo&) = default;
};

struct City {
    std::string_view name;
    double latitude;
    double longitude;
};

// `since` anchors the reset times, `now` the update time.
std::map<AIProvider, AILimitSnapshot> aiLimits(Date since, Date now);
std::map<AIProvider, AIUsageDays> aiUsageHistory(Date now, const Calendar& calendar);
std::map<AIProvider, AIUsageSummary> aiUsage(Date now, const Calendar& calendar);

const std::vector<Track>& tracks();
inline constexpr double startPosition = 74;
// Sixteen events by start.
std::vector<Event> events(Date now, const Calendar& calendar);
// Seven reminders by due date, the one without a date last.
std::vector<Reminder> reminders(Date now, const Calendar& calendar);
const std::vector<Todo>& todos();
std::string_view note();
// Eight entries, newest first.
std::vector<ClipEntry> clipboard(Date now);
inline constexpr City weatherCity{"San Francisco", 37.7749, -122.4194};
WeatherReport weather(Date now, const Calendar& calendar);
const std::vector<std::string>& stockSymbols();
StockQuote stockQuote(std::string_view symbol);
const std::vector<std::string>& shortcuts();

} // namespace QuorvelKit::DemoData
