// Forecast replies: no crash, and every report keeps its invariants.
#include "QuorvelKit/Weather/WeatherReport.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    static const Calendar calendar("Europe/Oslo");
    const auto report = WeatherReport::parse(body, calendar);
    if (report) {
        FUZZ_CHECK(!report->days.empty() && report->days.size() <= 7);
        FUZZ_CHECK(report->hours.size() <= 12);
        // The current step is the reply's first, not its earliest: a reply
        // out of order puts it on a later day, which is still among the
        // days unless seven earlier ones filled the list.
        const bool inSomeDay = std::any_of(report->days.begin(), report->days.end(), [&](const auto& d) {
            return d.low <= report->temperature && report->temperature <= d.high;
        });
        FUZZ_CHECK(inSomeDay || report->days.size() == 7);
        for (const auto& d : report->days)
            FUZZ_CHECK(d.low <= d.high);
        FUZZ_CHECK(!WeatherReport::iconName(report->symbol).empty());
    }
    (void)WeatherPlace::fromJson(body);
    return 0;
}
