// City search in libgweather's offline location database: no network and no
// location access.
#include "Quorvel/Platform/CityLookup.h"
#include "QuorvelKit/Base/MessageCatalog.h"
#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/Weather/CityName.h"
#include "QuorvelKit/Weather/CityQuery.h"
#include "QuorvelKit/Weather/CityRank.h"

#include <libgweather/gweather.h>
#include <libintl.h>

#include <QHash>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace Quorvel {
namespace {

using QuorvelKit::CityName;
using QuorvelKit::MessageCatalog;

// Compared as a user types: see CityName for what does not count.
QString folded(const QString& text) {
    return QString::fromStdString(CityName::folded(text.toStdString()));
}

QString utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// The names a city has in its own country's language, from the message
// catalogs the database is translated with: the desktop's language gives
// one name ("Munich" in English, "München" in German) and the database's
// English another, but a name typed as the city's own people write it
// should find the city under any desktop language. The catalogs (some
// twenty megabytes for every language) are read during the first search,
// which asks about every city; what is kept after it are only the names
// that differ from the English ones, folded.
class LocalNames {
public:
    QStringList of(const QString& countryCode, const char* english) {
        if (!english) return {};
        const QString key = countryCode + QLatin1Char('\t') + QString::fromUtf8(english);
        if (known_) return kept_.value(key);
        const MessageCatalog* catalog = catalogFor(countryCode);
        if (!catalog) return {};
        QStringList names;
        for (const std::string_view name : catalog->translations(english)) {
            if (name == english) continue;
            const QString f = folded(QString::fromUtf8(name.data(), qsizetype(name.size())));
            if (!f.isEmpty() && !names.contains(f)) names << f;
        }
        if (!names.isEmpty()) kept_.insert(key, names);
        return names;
    }
    // Every city has been asked about: the catalogs can go.
    void complete() {
        known_ = true;
        catalogs_.clear();
        byCountry_.clear();
    }

private:
    // The translations of the database's names.
    static constexpr const char* kDomain = "libgweather-4.0-locations";

    const MessageCatalog* catalogFor(const QString& countryCode) {
        const auto known = byCountry_.find(countryCode);
        if (known != byCountry_.end()) return known->second;
        const MessageCatalog* found = nullptr;
        for (const std::string& folder : CityName::localCatalogs(countryCode.toStdString())) {
            auto [at, fresh] = catalogs_.try_emplace(folder);
            if (fresh) at->second = load(folder);
            if (at->second) {
                found = &*at->second;
                break;
            }
        }
        byCountry_.emplace(countryCode, found);
        return found;
    }

    static std::optional<MessageCatalog> load(const std::string& folder) {
        // Where the database's own lookups find their catalogs.
        const char* bound = bindtextdomain(kDomain, nullptr);
        const std::string root = bound && *bound ? bound : "/usr/share/locale";
        auto file = QuorvelKit::readFile(root + '/' + folder + "/LC_MESSAGES/" + kDomain + ".mo",
                                         MessageCatalog::kMaxBytes);
        if (!file.ok()) return std::nullopt;
        return MessageCatalog::parse(std::move(file.bytes));
    }

    bool known_ = false;
    QHash<QString, QStringList> kept_; // "country code<tab>English name" → folded names
    std::map<std::string, std::optional<MessageCatalog>> catalogs_;
    std::map<QString, const MessageCatalog*> byCountry_;
};

// One reading of what was typed, folded once.
struct Wanted {
    QString name;
    QStringList within;
};

// What a city lies in, as the search compares it.
struct Setting {
    QString region, regionEnglish; // the first-order division, where there is one
    QString countryCode;
    QString country, countryEnglish;
};

class GWeatherCityLookup final : public CityLookup {
public:
    std::vector<CityMatch> find(const QString& text, int limit) override {
        if (text.trimmed().isEmpty() || limit <= 0) return {};
        GWeatherLocation* world = gweather_location_get_world();
        if (!world) return {};
        const std::lock_guard lock(mutex_);
        // The first reading that finds anything is what was meant: "San
        // Jose" is a city before it is "San" in a place called "Jose".
        for (const auto& reading : QuorvelKit::CityQuery::readings(text.trimmed().toStdString())) {
            Wanted wanted{folded(QString::fromStdString(reading.name)), {}};
            for (const auto& place : reading.within)
                wanted.within << folded(QString::fromStdString(place));
            if (wanted.name.isEmpty()) continue;
            std::vector<std::pair<int, CityMatch>> found;
            walk(world, wanted, Setting{}, found, 0);
            localNames_.complete();
            if (found.empty()) continue;
            // How well the name matches first, then how large the place is;
            // the database's own order breaks what is left.
            std::stable_sort(found.begin(), found.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<CityMatch> result;
            for (auto& entry : found) {
                // A named reference: clang before 16 cannot capture a structured binding.
                CityMatch& match = entry.second;
                if (static_cast<int>(result.size()) >= limit) break;
                const bool repeat = std::any_of(result.begin(), result.end(), [&](const CityMatch& m) {
                    return m.name == match.name && m.lat == match.lat && m.lon == match.lon;
                });
                if (!repeat) result.push_back(std::move(match));
            }
            return result;
        }
        return {};
    }

private:
    // 0 exact name in the desktop's language, 1 exact English name or
    // name in the country's language, 2 prefix; -1 no match.
    int rank(GWeatherLocation* loc, const QString& wanted, const QString& countryCode) {
        const char* englishName = gweather_location_get_english_name(loc);
        // Asked first, for every city, so that the first search sees them all.
        const QStringList local = localNames_.of(countryCode, englishName);
        const QString name = folded(utf8(gweather_location_get_name(loc)));
        const QString english = folded(utf8(englishName));
        if (name == wanted) return 0;
        if (english == wanted) return 1;
        if (local.contains(wanted)) return 1;
        if (name.startsWith(wanted) || english.startsWith(wanted)) return 2;
        if (std::any_of(local.begin(), local.end(), [&](const QString& l) { return l.startsWith(wanted); }))
            return 2;
        return -1;
    }

    // Whether the city lies in the typed place: its region or country by
    // name, its country's code, or a region's postal abbreviation.
    static bool lies(const Setting& s, const QString& place) {
        if (place.isEmpty()) return true;
        for (const QString* name : {&s.region, &s.regionEnglish, &s.country, &s.countryEnglish})
            if (!name->isEmpty() && folded(*name) == place) return true;
        if (place == s.countryCode.toCaseFolded()) return true;
        if (const auto code = QuorvelKit::CityQuery::countryAlias(place.toStdString()))
            if (QString::fromLatin1(code->data(), qsizetype(code->size())) == s.countryCode) return true;
        if (const auto region =
                QuorvelKit::CityQuery::regionName(s.countryCode.toStdString(), place.toStdString()))
            if (folded(QString::fromUtf8(region->data(), qsizetype(region->size()))) ==
                folded(s.regionEnglish))
                return true;
        return false;
    }

    static int size(GWeatherLocation* city, const Setting& s) {
        const char* zone = gweather_location_get_timezone_str(city);
        GWeatherLocation* parent = gweather_location_get_parent(city);
        const char* region = parent ? gweather_location_get_english_name(parent) : nullptr;
        const int size = QuorvelKit::CityRank::size(
            s.countryCode.toStdString(), region ? region : "",
            utf8(gweather_location_get_english_name(city)).toStdString(), zone ? zone : "");
        if (parent) g_object_unref(parent);
        return size;
    }

    void walk(GWeatherLocation* loc, const Wanted& wanted, const Setting& setting,
              std::vector<std::pair<int, CityMatch>>& out, int depth) {
        if (depth > 8) return;
        GWeatherLocation* child = gweather_location_next_child(loc, nullptr);
        while (child) {
            const auto level = gweather_location_get_level(child);
            if (level == GWEATHER_LOCATION_CITY) {
                const int r = rank(child, wanted.name, setting.countryCode);
                const bool inside = r >= 0 && std::all_of(wanted.within.begin(), wanted.within.end(),
                                                          [&](const QString& p) { return lies(setting, p); });
                if (inside) {
                    CityMatch m;
                    m.name = utf8(gweather_location_get_name(child));
                    m.locality = m.name;
                    if (char* country = gweather_location_get_country_name(child)) {
                        m.country = QString::fromUtf8(country);
                        g_free(country);
                    }
                    m.countryCode = setting.countryCode;
                    m.region = setting.region;
                    m.exact = r < 2;
                    if (gweather_location_has_coords(child)) {
                        double lat = 0, lon = 0;
                        gweather_location_get_coords(child, &lat, &lon);
                        m.lat = lat;
                        m.lon = lon;
                    }
                    out.emplace_back(r * 8 + size(child, setting), std::move(m));
                }
            } else if (level < GWEATHER_LOCATION_CITY) {
                Setting inner = setting;
                if (level == GWEATHER_LOCATION_COUNTRY) {
                    inner.countryCode = utf8(gweather_location_get_country(child));
                    inner.country = utf8(gweather_location_get_name(child));
                    inner.countryEnglish = utf8(gweather_location_get_english_name(child));
                    inner.region.clear();
                    inner.regionEnglish.clear();
                } else if (level == GWEATHER_LOCATION_ADM1) {
                    inner.region = utf8(gweather_location_get_name(child));
                    inner.regionEnglish = utf8(gweather_location_get_english_name(child));
                }
                walk(child, wanted, inner, out, depth + 1);
            }
            child = gweather_location_next_child(loc, child); // takes our reference
        }
    }

    // A search may be asked for from more than one worker.
    std::mutex mutex_;
    LocalNames localNames_;
};

} // namespace

std::unique_ptr<CityLookup> CityLookup::offlineDatabase() {
    return std::make_unique<GWeatherCityLookup>();
}

} // namespace Quorvel
