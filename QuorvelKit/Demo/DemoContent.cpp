/*
 * Builds the sample content from literal tables plus a seeded sequence, with dates placed relative
 * to the caller's `now` through the caller's calendar. The usage summaries are computed from the
 * same generated history that is handed out separately, so the two agree for equal inputs. Fixed
 * lists are function-local statics returned by reference, while content that depends on time is
 * built anew on each call. In the seeded parts the order and number of draws is part of the
 * result: adding, dropping or moving a draw changes the values that follow it.
 */
#include "QuorvelKit/Demo/DemoContent.h"

#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/Revenue/DemoSequence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace QuorvelKit::DemoData {

namespace {

constexpr std::uint32_t kBlue = 0x0A84FF, kPurple = 0xBF5AF2, kOrange = 0xFF9F0A, kGreen = 0x30D158,
                        kRed = 0xFF453A;

// The inputs from which `history` makes one provider's past days.
struct UsageSettings {
    std::uint64_t seed;
    // Thousands of tokens for each hour of today, index 0 being midnight. Their sum also sets the
    // scale of the earlier days.
    std::array<std::int64_t, 24> weights;
    // Name and share of a day's tokens. The shares of one list add up to 1, as do those of
    // `projects`.
    std::vector<std::pair<std::string, double>> models;
    std::vector<std::pair<std::string, double>> projects;
    // Sessions and replies of today only; earlier days derive theirs from the sequence.
    std::int64_t sessions;
    std::int64_t replies;
    // Days in a row with usage, today included.
    int streak;
};

// Walks back 130 days from today and records the active ones, so a day without usage has no entry
// at all. Today comes straight from the settings; an earlier day gets a token count drawn relative
// to today's, and its other figures mostly follow from that count.
AIUsageDays history(const UsageSettings& s, Date now, const Calendar& calendar) {
    AIUsageDays days;
    DemoSequence sequence(s.seed);
    // The weights are in thousands: Claude's add up to 5060, which makes 5,060,000 tokens for
    // today.
    std::int64_t today = 0;
    for (const std::int64_t w : s.weights)
        today += w * 1000;
    const Date startOfToday = calendar.startOfDay(now);
    for (int back = 0; back < 130; ++back) {
        const Date day = calendar.addingDays(startOfToday, -back);
        // Drawn for each day, also where the streak already decides the outcome, so that the draw
        // stays in step with the days walked.
        const double r0 = sequence.unit();
        // The day at exactly `back == streak` is in neither branch and so is always idle, which
        // ends the run at the wanted length. With a streak of 15, days 0 to 14 are active, day 15
        // is empty, and older days are active when their draw is below 0.66.
        const bool active = back < s.streak || (back > s.streak && r0 < 0.66);
        if (!active) continue;
        AIUsageDay record;
        // Only today gets an hourly breakdown; the hours of earlier days are left as the record's
        // defaults.
        if (back == 0) {
            record.tokens = today;
            for (std::size_t h = 0; h < 24; ++h)
                record.hours[h] = s.weights[h] * 1000;
            record.replies = s.replies;
            record.sessions = s.sessions;
        } else {
            const double r1 = sequence.unit();
            // Between 0.25 and 1.4 times today's tokens for a draw from 0 to 1. A draw of 0.5
            // gives 0.825 × 5,060,000 = 4,174,500 tokens, and from those 4,174,500 / 19000 = 219
            // replies.
            record.tokens = static_cast<std::int64_t>((r1 * 1.15 + 0.25) * static_cast<double>(today));
            record.sessions = static_cast<std::int64_t>(sequence.next() % 7) + 2;
            record.replies = record.tokens / 19000;
        }
        // A quarter of the replies, but at least one, so an active day never shows zero prompts.
        // Claude's 318 replies today give 79 prompts and, on the next line, 636 + 106 = 742 tool
        // calls.
        record.prompts = record.replies < 4 ? 1 : record.replies / 4;
        record.tools = 2 * record.replies + record.replies / 3;
        // Each share is cut to whole tokens on its own, so the parts can add up to slightly less
        // than the day's total. The same holds for the projects below.
        for (const auto& [name, share] : s.models)
            record.models[name] = static_cast<std::int64_t>(share * static_cast<double>(record.tokens));
        for (const auto& [name, share] : s.projects)
            record.projects[name] = static_cast<std::int64_t>(share * static_cast<double>(record.tokens));
        // The key comes from the analyzer's own function with the same calendar, as `aiUsage`
        // passes these days back to that analyzer.
        days[AIUsageAnalyzer::dayKey(day, calendar)] = std::move(record);
    }
    return days;
}

const UsageSettings& claudeSettings() {
    static const UsageSettings s{
        41,
        {0, 0, 0, 0, 0, 0, 0, 0, 140, 410, 620, 560, 230, 340, 760, 690, 510, 380, 240, 120, 60, 0, 0, 0},
        {{"Opus", 0.58}, {"Sonnet", 0.34}, {"Haiku", 0.08}},
        {{"quorvel", 0.61}, {"website", 0.27}, {"tembrin", 0.12}},
        7,
        318,
        15};
    return s;
}

const UsageSettings& codexSettings() {
    static const UsageSettings s{
        7,
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 90, 230, 260, 80, 150, 310, 280, 190, 120, 60, 0, 0, 0, 0, 0},
        {{"GPT-5.1 Codex", 1.0}},
        {{"website", 0.7}, {"quorvel", 0.3}},
        3,
        96,
        6};
    return s;
}

// A fresh version-4 identifier in canonical upper-case form.
std::string newIdentifier() {
    // One device per thread, so concurrent calls don't share its state.
    static thread_local std::random_device device;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Each 32-bit draw fills four bytes, lowest byte first, so four draws cover the sixteen.
        const std::uint32_t r = device();
        for (std::size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
    // the variant. That leaves 122 random bits, and the first digit of the fourth group is 8, 9, A
    // or B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

// The clock time `minutes` after midnight on the day of `start`. The minutes are handed over
// unreduced with hour 0, so 540 stands for 9:00. If the calendar yields no date, they are counted
// as elapsed time from `start` instead, which matches only when `start` is the start of its day,
// as `events` passes it.
Date minutesAfter(const Calendar& calendar, Date start, int minutes) {
    const DateComponents c = calendar.components(start);
    if (auto d = calendar.date({c.year, c.month, c.day, 0, minutes, 0, 0})) return *d;
    return start.adding(minutes * 60.0);
}

// Keeps the day and replaces the time of day. An empty result goes straight into a reminder's due
// date, which then sorts with the undated ones.
std::optional<Date> atHour(const Calendar& calendar, Date day, int hour) {
    const DateComponents c = calendar.components(day);
    return calendar.date({c.year, c.month, c.day, hour, 0, 0, 0});
}

} // namespace

// The reset times hang on `since` rather than `now`, so with a fixed `since` they stay put while
// `now` advances and a countdown to them runs down. Claude's five-hour window resets 8070 s after
// `since`, that is 2 h 14 min 30 s, and its weekly one after 3 days, 4 h and 30 s. The two
// providers list their windows in different orders, so look a window up by its kind, not its
// position.
std::map<AIProvider, AILimitSnapshot> aiLimits(Date since, Date now) {
    using Kind = AILimitWindow::Kind;
    // 38 seconds before `now`, whatever `now` is, so the age of the data never grows.
    const Date updated = now.adding(-38);
    std::map<AIProvider, AILimitSnapshot> out;
    out.emplace(AIProvider::claude,
                AILimitSnapshot(AIProvider::claude, AILimitSnapshot::Status::connected,
                                {AILimitWindow(Kind::week, 63, since.adding(273630), 604800),
                                 AILimitWindow(Kind::fiveHour, 42, since.adding(8070), 18000)},
                                std::nullopt, updated, "Status line · Quorvel bridge"));
    out.emplace(AIProvider::codex,
                AILimitSnapshot(AIProvider::codex, AILimitSnapshot::Status::connected,
                                {AILimitWindow(Kind::fiveHour, 18, since.adding(13290), 18000),
                                 AILimitWindow(Kind::week, 37, since.adding(439230), 604800)},
                                std::string("Pro"), updated, "Session logs"));
    return out;
}

std::map<AIProvider, AIUsageDays> aiUsageHistory(Date now, const Calendar& calendar) {
    return {{AIProvider::claude, history(claudeSettings(), now, calendar)},
            {AIProvider::codex, history(codexSettings(), now, calendar)}};
}

// Regenerates the history and summarises it, so each call pays for both providers' 130-day walks.
std::map<AIProvider, AIUsageSummary> aiUsage(Date now, const Calendar& calendar) {
    std::map<AIProvider, AIUsageSummary> out;
    for (const auto& [provider, days] : aiUsageHistory(now, calendar))
        out.emplace(provider, AIUsageAnalyzer::summary(days, now, calendar));
    return out;
}

const std::vector<Track>& tracks() {
    static const std::vector<Track> list{
        {"Neon Harbour", "The Quiet Hours", "Late Light", 228, {0x1A0B3D, 0x5B1A8C, 0xE0307A, 0xFF9A3C}},
        {"Glass Tide", "The Quiet Hours", "Late Light", 201, {0x041C32, 0x0B4F7A, 0x14A3C7, 0x7CF3E4}},
        {"Ember Road", "The Quiet Hours", "Late Light", 245, {0x2B0F0A, 0x8A2E12, 0xF2702A, 0xFFD36B}},
    };
    return list;
}

// Four events today, placed by the current hour so that the day doesn't look finished, and twelve
// on other days at fixed offsets from today.
std::vector<Event> events(Date now, const Calendar& calendar) {
    std::vector<Event> out;
    const Date today = calendar.startOfDay(now);
    const int h = calendar.components(now).hour;
    // Minutes after midnight: 9:00, 10:30, 15:00 and 16:30. These hold until 15:00, so the last
    // two are still ahead.
    std::array<int, 4> starts{540, 630, 900, 990};
    if (h >= 15) {
        // From 15:00 on the four move with the hour: at 15:xx they start at 14:00, 15:30, 16:30
        // and 17:15. The cap at 21 keeps them inside today: the last then starts at 1260 + 135 =
        // 1395 minutes, 23:15, and its 45 minutes end at midnight.
        const int c = 60 * std::min(h, 21);
        starts = {c - 60, c + 30, c + 90, c + 135};
    }
    // Title, length in minutes and colour, matched by index to `starts`.
    const std::array<std::tuple<const char*, int, std::uint32_t>, 4> todays{{{"Team sync", 15, kBlue},
                                                                             {"Design review", 45, kPurple},
                                                                             {"Ship v1.0", 30, kGreen},
                                                                             {"Customer call", 45, kOrange}}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& [title, minutes, color] = todays[i];
        const Date start = minutesAfter(calendar, today, starts[i]);
        out.push_back({title, start, start.adding(minutes * 60.0), false, color});
    }
    struct Later {
        // Days from today, negative for the past. No row uses 0, since today's events come from
        // the table above.
        int day;
        int hour; // -1: all day
        int minutes;
        const char* title;
        std::uint32_t color;
    };
    static constexpr std::array<Later, 12> kLater{{
        {-12, 14, 60, "Sprint planning", kBlue},
        {-8, 11, 45, "Pricing workshop", kPurple},
        {-5, 16, 30, "Beta feedback", kOrange},
        {-5, 10, 30, "Team sync", kBlue},
        {-2, 10, 60, "Roadmap review", kBlue},
        {1, 11, 30, "Launch prep", kGreen},
        {1, 16, 30, "Support rotation", kOrange},
        {2, 15, 60, "Press briefing", kPurple},
        {4, 10, 45, "Website copy review", kOrange},
        {6, -1, 0, "Team offsite", kRed},
        {9, 13, 60, "Sprint retro", kBlue},
        {13, 11, 30, "Store listing review", kGreen},
    }};
    for (const Later& e : kLater) {
        const Date day = calendar.addingDays(today, e.day);
        if (e.hour < 0) {
            // An all-day event runs to the start of the following day, and its row's `minutes` is
            // unused.
            out.push_back({e.title, day, calendar.addingDays(day, 1), true, e.color});
        } else {
            const Date start = day.adding(e.hour * 3600.0);
            out.push_back({e.title, start, start.adding(e.minutes * 60.0), false, e.color});
        }
    }
    // The sort is needed, not just a precaution: today's events were added first, and the two rows
    // for day -5 stand with the later hour first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    return out;
}

// Due dates are either a given hour or the bare start of a day, which sorts ahead of timed entries
// on that day: "Renew the domain" comes out before the invoices due at 10 tomorrow, though it is
// listed after them.
std::vector<Reminder> reminders(Date now, const Calendar& calendar) {
    const Date today = calendar.startOfDay(now);
    const Date tomorrow = calendar.addingDays(today, 1);
    std::vector<Reminder> out{
        {"Reply to beta testers", atHour(calendar, calendar.addingDays(today, -1), 17), "Launch", kOrange},
        {"Record the product demo", today, "Launch", kOrange},
        {"Send this month's invoices", atHour(calendar, tomorrow, 10), "Work", kBlue},
        {"Renew the domain", tomorrow, "Work", kBlue},
        {"Update the store screenshots", calendar.addingDays(today, 2), "Launch", kOrange},
        {"Book conference flights", calendar.addingDays(today, 4), "Personal", kGreen},
        {"Water the plants", std::nullopt, "Personal", kGreen},
    };
    std::stable_sort(out.begin(), out.end(), [](const Reminder& a, const Reminder& b) {
        // The missing date of `a` must be tested first. Two undated reminders then compare false
        // both ways, as a sort's ordering requires, and `*a.due` is read only when both dates
        // exist.
        if (!a.due) return false;
        if (!b.due) return true;
        return *a.due < *b.due;
    });
    return out;
}

const std::vector<Todo>& todos() {
    static const std::vector<Todo> list{
        {"Finish the onboarding copy", false, true},
        {"Record the 30-second trailer", false, true},
        {"Fix hover delay on external displays", false, false},
        {"Write v1.0 release notes", false, false},
        {"Prepare the launch post", false, false},
        {"Set up the beta feedback form", true, false},
        {"Design the app icon", true, false},
        {"Notarize the build", true, false},
    };
    return list;
}

std::string_view note() {
    return "Launch checklist\n"
           "• Final build notarized\n"
           "• Website copy reviewed\n"
           "• Trailer exported (30 s + 6 s loop)\n"
           "• Thank-you email to beta testers\n"
           "\n"
           "Idea: a weekly revenue recap right in the notch.";
}

std::vector<ClipEntry> clipboard(Date now) {
    struct Row {
        ClipKind kind;
        const char* text;
        const char* app;
        int minutes;
    };
    // The last column is the age in minutes. The rows go out in this order without sorting, so a
    // new row must be placed by its age to keep the newest first.
    static constexpr std::array<Row, 8> kRows{{
        {ClipKind::text, "#8B7CFF", "Code Editor", 1},
        {ClipKind::link, "https://developer.example.org/design/guidelines", "Web Browser", 4},
        {ClipKind::text, "let total = orders.reduce(0) { $0 + $1.amount }", "Code Editor", 9},
        {ClipKind::image, "Image 1280×800", "Image Viewer", 17},
        {ClipKind::text, "Thank you all for testing the beta and sending such thoughtful notes!", "Mail", 32},
        {ClipKind::file, "/Users/Shared/press-kit.zip", "Files", 54},
        {ClipKind::link, "https://docs.example.org/language/reference", "Web Browser", 85},
        {ClipKind::text, "Launch checklist: notarize, website, trailer, press kit", "Notes", 130},
    }};
    std::vector<ClipEntry> out;
    for (const Row& r : kRows)
        out.push_back(ClipEntry::make(newIdentifier(), r.kind, r.text, now.adding(-60.0 * r.minutes),
                                      std::string(r.app)));
    return out;
}

// The temperatures follow the distance from `now`, not the time of day; only the hourly symbols
// look at the clock.
WeatherReport weather(Date now, const Calendar& calendar) {
    WeatherReport report;
    const DateComponents c = calendar.components(now);
    // Cut back to the full hour, so the entries fall on whole hours. At 14:20 the first is 15:00
    // and the twelfth 2:00 the next day.
    const Date hourStart = calendar.date({c.year, c.month, c.day, c.hour, 0, 0, 0}).value_or(now);
    static constexpr std::array<double, 12> kTemps{18, 19, 19, 18, 17, 16, 15, 14, 14, 13, 13, 12};
    // Filled in place: GCC 12 at -O3 warns (wrongly) about moving these in.
    report.hours.resize(kTemps.size());
    for (int k = 1; k <= 12; ++k) {
        const Date time = hourStart.adding(k * 3600.0);
        const int hour = calendar.components(time).hour;
        WeatherReport::Hour& entry = report.hours[std::size_t(k - 1)];
        entry.time = time;
        entry.temperature = kTemps[std::size_t(k - 1)];
        // Hours 7 to 19, both included, count as day.
        entry.symbol = hour >= 7 && hour <= 19 ? "partlycloudy_day" : "partlycloudy_night";
    }
    // Low, high and symbol for each day, the first row being today.
    static constexpr std::array<std::tuple<double, double, const char*>, 7> days{
        {{13, 19, "partlycloudy_day"},
         {12, 21, "clearsky_day"},
         {13, 22, "fair_day"},
         {12, 18, "cloudy"},
         {11, 16, "rain"},
         {12, 17, "partlycloudy_day"},
         {13, 20, "clearsky_day"}}};
    const Date today = calendar.startOfDay(now);
    for (int k = 0; k < 7; ++k) {
        const auto& [low, high, symbol] = days[std::size_t(k)];
        report.days.push_back({calendar.addingDays(today, k), low, high, symbol});
    }
    report.temperature = 18;
    report.symbol = "partlycloudy_day";
    report.wind = 4.6;
    report.humidity = 68;
    return report;
}

const std::vector<std::string>& stockSymbols() {
    static const std::vector<std::string> list{"AAPL", "MSFT", "NVDA", "BTC-USD"};
    return list;
}

// The price curve is a seeded random walk bent to start at the previous close and end at the
// price. The symbol's text is the seed, so a symbol gets the same quote on each call, and unknown
// symbols get invented figures instead of an error.
StockQuote stockQuote(std::string_view symbol) {
    // A multiply-by-33 string hash in unsigned arithmetic, where overflow wraps: "A" gives 5381 ×
    // 33 + 65 = 177638. The cast to unsigned char keeps bytes above 127 the same on platforms
    // where char is signed.
    std::uint64_t h = 5381;
    for (const char c : symbol)
        h = h * 33 + static_cast<unsigned char>(c);
    // Previous close and price for each entry of `stockSymbols()`, matched by index. Both lists
    // must keep the same order and length, as the lookup below doesn't check the bound.
    static constexpr std::array<std::pair<double, double>, 4> kFixed{
        {{227.48, 231.06}, {431.2, 428.73}, {128.62, 134.15}, {62410.0, 63882.5}}};
    DemoSequence sequence(h);
    double previous = 0, price = 0;
    const auto& symbols = stockSymbols();
    const auto it = std::find(symbols.begin(), symbols.end(), symbol);
    if (it != symbols.end()) {
        std::tie(previous, price) = kFixed[std::size_t(it - symbols.begin())];
    } else {
        // A whole number from 40 to 299. The price then lies between 0.985 and 1.025 times that,
        // rounded to cents: 100 with a draw of 0.5 gives 100.50.
        previous = static_cast<double>(sequence.next() % 260) + 40;
        const double r2 = sequence.unit();
        price = std::round(previous * (0.985 + 0.04 * r2) * 100.0) / 100.0;
    }
    std::array<double, 78> w{};
    double d = 0;
    for (std::size_t k = 1; k < w.size(); ++k) {
        // Each step keeps 0.6 of the previous one and adds a draw centred on zero, which gives
        // smooth swings rather than jitter.
        d = d * 0.6 + sequence.unit() - 0.5;
        w[k] = w[k - 1] + d;
    }
    std::array<double, 78> b{};
    double largest = 0;
    for (std::size_t k = 0; k < b.size(); ++k) {
        // Takes away the straight line between the walk's two ends, so the first and last points
        // become 0 and only the wiggle is left. The 77 is the number of steps between 78 points
        // and must change with the array size.
        b[k] = w[k] - w[0] - double(k) * (w[77] - w[0]) / 77.0;
        largest = std::max(largest, std::fabs(b[k]));
    }
    // Scales the widest swing to 0.28 % of the previous close, about 0.64 for a close of 227.48.
    // The lower limit on the divisor avoids dividing by zero when the walk is flat.
    const double scale = 0.0028 * previous / std::max(0.0001, largest);
    StockQuote quote;
    quote.symbol = std::string(symbol);
    quote.currency = "USD";
    quote.price = price;
    quote.previousClose = previous;
    // The wiggle is laid over the straight line from `previous` to `price`. As it is 0 at both
    // ends, the closes start at one and finish at the other, up to rounding.
    for (std::size_t k = 0; k < b.size(); ++k)
        quote.closes.push_back(b[k] * scale + previous + double(k) * (price - previous) / 77.0);
    return quote;
}

const std::vector<std::string>& shortcuts() {
    static const std::vector<std::string> list{
        "Morning Routine",       "Focus Mode",         "Resize Images", "Clipboard to Note",
        "Dark Mode Toggle",      "Start Meeting",      "Battery Stats", "Translate Selection",
        "Screenshot to Desktop", "Play Focus Playlist"};
    return list;
}

} // namespace QuorvelKit::DemoData
