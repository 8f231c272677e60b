// City search in libgweather's offline location database: no network and no
// location access.
#include "Quorvel/Platform/CityLookup.h"
#include "QuorvelKit/Weather/CityRank.h"

#include <libgweather/gweather.h>

#include <algorithm>

namespace Quorvel {
namespace {

class GWeatherCityLookup final : public CityLookup {
public:
    std::vector<CityMatch> find(const QString& text, int limit) override {
        const QString wanted = text.trimmed();
        if (wanted.isEmpty() || limit <= 0) return {};
        GWeatherLocation* world = gweather_location_get_world();
        if (!world) return {};
        std::vector<std::pair<int, CityMatch>> found;
        walk(world, wanted, found, 0);
        // How well the name matches first, then how large the place is;
        // the database's own order breaks what is left.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CityMatch> result;
        for (auto& [rank, match] : found) {
            if (static_cast<int>(result.size()) >= limit) break;
            const bool repeat = std::any_of(result.begin(), result.end(), [&](const CityMatch& m) {
                return m.name == match.name && m.lat == match.lat && m.lon == match.lon;
            });
            if (!repeat) result.push_back(std::move(match));
        }
        return result;
    }

private:
    // 0 exact local name, 1 exact English name, 2 prefix; -1 no match.
    static int rank(GWeatherLocation* loc, const QString& wanted) {
        const QString name = QString::fromUtf8(gweather_location_get_name(loc));
        const QString english = QString::fromUtf8(gweather_location_get_english_name(loc));
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return 0;
        if (english.compare(wanted, Qt::CaseInsensitive) == 0) return 1;
        if (name.startsWith(wanted, Qt::CaseInsensitive) || english.startsWith(wanted, Qt::CaseInsensitive))
            return 2;
        return -1;
    }

    static int size(GWeatherLocation* city) {
        const char* code = gweather_location_get_country(city);
        const char* zone = gweather_location_get_timezone_str(city);
        const char* english = gweather_location_get_english_name(city);
        GWeatherLocation* parent = gweather_location_get_parent(city);
        const char* region = parent ? gweather_location_get_english_name(parent) : nullptr;
        const int size = QuorvelKit::CityRank::size(code ? code : "", region ? region : "",
                                                    english ? english : "", zone ? zone : "");
        if (parent) g_object_unref(parent);
        return size;
    }

    static void walk(GWeatherLocation* loc, const QString& wanted,
                     std::vector<std::pair<int, CityMatch>>& out, int depth) {
        if (depth > 8) return;
        GWeatherLocation* child = gweather_location_next_child(loc, nullptr);
        while (child) {
            const auto level = gweather_location_get_level(child);
            if (level == GWEATHER_LOCATION_CITY) {
                const int r = rank(child, wanted);
                if (r >= 0) {
                    CityMatch m;
                    m.name = QString::fromUtf8(gweather_location_get_name(child));
                    m.locality = m.name;
                    if (char* country = gweather_location_get_country_name(child)) {
                        m.country = QString::fromUtf8(country);
                        g_free(country);
                    }
                    if (gweather_location_has_coords(child)) {
                        double lat = 0, lon = 0;
                        gweather_location_get_coords(child, &lat, &lon);
                        m.lat = lat;
                        m.lon = lon;
                    }
                    out.emplace_back(r * 8 + size(child), std::move(m));
                }
            } else if (level < GWEATHER_LOCATION_CITY) {
                walk(child, wanted, out, depth + 1);
            }
            child = gweather_location_next_child(loc, child); // takes our reference
        }
    }
};

} // namespace

std::unique_ptr<CityLookup> CityLookup::offlineDatabase() {
    return std::make_unique<GWeatherCityLookup>();
}

} // namespace Quorvel
