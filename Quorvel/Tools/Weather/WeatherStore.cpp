/*
 * Keeps the chosen city, its forecast and the progress of lookups and fetches, and reports changes
 * through changed(). A typed city goes through search() to settle(), directly for a single match
 * or by way of choose() for several. settle() stores the place and forces refresh(), which leads
 * through fetchForecast() to applyReply(). City lookups and forecast parsing share one serial
 * queue, and their results come back with this object as context.
 */
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/WebGet.h"
#include "Quorvel/Platform/CityLookup.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Quorvel {

using QuorvelKit::WeatherPlace;
using QuorvelKit::WeatherReport;
using QuorvelKit::WeatherText;

WeatherStore::WeatherStore(UserDefaults& defaults, CityLookup& cities, QObject* parent)
    : QObject(parent), defaults_(defaults), cities_(cities),
      queue_(std::make_unique<SerialQueue>("app.quorvel.weather")) {
    // The defaults hold a JSON object while WeatherPlace reads JSON text, so the stored value is
    // turned back into text first; settle() does the reverse.
    if (const auto stored = defaults_.dictionaryValue(placeKey))
        place_ = WeatherPlace::fromJson(QJsonDocument(*stored).toJson(QJsonDocument::Compact).toStdString());
    useFahrenheit_ = defaults_.boolValue(fahrenheitKey).value_or(false);
}

// Defined here because the header only forward-declares SerialQueue, and the unique_ptr needs the
// complete type to destroy it.
WeatherStore::~WeatherStore() = default;

void WeatherStore::setEditingCity(bool editing) {
    if (editingCity_ == editing) return;
    editingCity_ = editing;
    // Leaving the prompt drops the waiting namesakes, so opening it again starts with the plain
    // question.
    if (!editing) choices_.clear();
    Q_EMIT changed();
}

void WeatherStore::setUseFahrenheit(bool fahrenheit) {
    useFahrenheit_ = fahrenheit;
    defaults_.set(fahrenheitKey, fahrenheit);
    Q_EMIT changed();
}

QByteArray WeatherStore::userAgent(const std::optional<QString>& contact) {
    if (!contact) return kUserAgent;
    const QString c = contact->trimmed();
    const bool safe = !c.isEmpty() && c.size() <= 120 && std::all_of(c.begin(), c.end(), [](QChar ch) {
        const char16_t u = ch.unicode();
        return u > 0x20 && u < 0x7F && u != '(' && u != ')' && u != ';' && u != '"' && u != '\\';
    });
    if (!safe) return kUserAgent;
    QByteArray agent = kUserAgent;
    agent.chop(1);
    // The closing bracket was cut off above, so a contact "me" turns "(Linux;
    // app.quorvel.Quorvel)" into "(Linux; app.quorvel.Quorvel; me)". The check above let through
    // only printable ASCII, so toLatin1() loses nothing.
    return agent + "; " + c.toLatin1() + ")";
}

void WeatherStore::refresh(bool force) {
    if (!place_ || loading_) return;
    const auto now = Clock::shared().now();
    // A report 1799 s old is kept and one 1800 s old is fetched again. Without a report the age
    // does not matter.
    if (!force && fetchedAt_ && report_ && now.secondsSince(*fetchedAt_) < kReuseSeconds) return;
    loading_ = true;
    error_.reset();
    Q_EMIT changed();

    // A copy, because place_ may change before the answer comes; applyReply() compares the two.
    const WeatherPlace asked = *place_;
    QString base = defaults_.stringValue(baseUrlKey).value_or(defaultBaseUrl);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QString::fromStdString(WeatherText::forecastPath(asked.lat, asked.lon)));
    // The contact address travels with the request: never in clear to
    // another computer.
    ServiceHost::resolve(url, this, [this, asked](std::optional<QUrl> target) {
        if (!target) {
            applyReply(asked, std::nullopt);
            return;
        }
        fetchForecast(asked, *target);
    });
}

void WeatherStore::fetchForecast(const WeatherPlace& asked, const QUrl& url) {
    WebGet::get(
        {url, userAgent(defaults_.stringValue(contactKey)), requestTimeoutMs, 8 * 1024 * 1024}, this,
        [this, asked](WebReply reply) {
            if (!reply.ok()) {
                applyReply(asked, std::nullopt);
                return;
            }
            // Parsing runs off the main thread, with the user's calendar of now.
            queue_->async(
                [body = std::move(reply.body), calendar = currentCalendar()] {
                    return WeatherReport::parse(std::string_view(body.constData(), std::size_t(body.size())),
                                                calendar);
                },
                this,
                [this, asked](std::optional<WeatherReport> report) { applyReply(asked, std::move(report)); });
        });
}

// An empty report stands for failure at an earlier stage: an address that did not resolve, a
// failed download or a body that did not parse.
void WeatherStore::applyReply(const WeatherPlace& asked, std::optional<WeatherReport> report) {
    // A reply for a place the user has since left belongs to nobody.
    if (!place_ || !(*place_ == asked)) return;
    loading_ = false;
    if (!report) {
        // An earlier report_ stays in place, and WeatherTool::stateOf() looks at the report before
        // the error, so a failed refresh leaves the old forecast on screen.
        error_ = QStringLiteral("Couldn't load the forecast.");
    } else {
        report_ = std::move(report);
        fetchedAt_ = Clock::shared().now();
    }
    Q_EMIT changed();
}

void WeatherStore::search(const QString& text) {
    const std::string trimmed = WeatherText::trimmedCity(text.toStdString());
    if (trimmed.empty()) return;
    loading_ = true;
    error_.reset();
    choices_.clear();
    Q_EMIT changed();
    // The lookup runs on the queue with this bare pointer, so the CityLookup must outlive the work
    // queued here.
    CityLookup* cities = &cities_;
    queue_->async(
        [cities, query = QString::fromStdString(trimmed)] { return cities->find(query, kMostChoices); }, this,
        [this, trimmed](std::vector<CityMatch> matches) {
            loading_ = false;
            // settle() dereferences both coordinates, so a match lacking either must be gone
            // before anything is offered or settled.
            std::erase_if(matches, [](const CityMatch& m) { return !m.lat || !m.lon; });
            if (matches.empty()) {
                error_ = QString::fromStdString(WeatherText::noCityFound(trimmed));
                Q_EMIT changed();
                return;
            }
            // The name typed in full outweighs names that only begin with it.
            if (matches.front().exact) std::erase_if(matches, [](const CityMatch& m) { return !m.exact; });
            const QString typed = QString::fromStdString(trimmed);
            if (matches.size() == 1) {
                settle(matches.front(), typed);
                return;
            }
            choices_ = std::move(matches);
            choicesTyped_ = typed;
            Q_EMIT changed();
        });
}

void WeatherStore::choose(std::size_t index) {
    if (index >= choices_.size()) return;
    // Copied before the list is cleared, since a reference into choices_ would dangle by the time
    // settle() reads it.
    const CityMatch match = choices_[index];
    choices_.clear();
    settle(match, choicesTyped_);
}

// The locality comes first, then the match's name, then what was typed. Locality "Paris" with
// country "France" gives "Paris, France"; a name equal to its country, such as "Singapore", is not
// doubled.
QString WeatherStore::placeName(const CityMatch& m, const QString& typed) {
    QString name = !m.locality.isEmpty() ? m.locality : !m.name.isEmpty() ? m.name : typed;
    static const QStringList federations = {QStringLiteral("US"), QStringLiteral("CA"), QStringLiteral("AU")};
    // Names repeat across the world: the country (or the state) says which.
    if (!m.region.isEmpty() && m.region != name && federations.contains(m.countryCode))
        name += QStringLiteral(", ") + m.region;
    else if (!m.country.isEmpty() && m.country != name)
        name += QStringLiteral(", ") + m.country;
    return name;
}

QString WeatherStore::choiceText(const CityMatch& m) {
    QStringList where;
    if (!m.region.isEmpty() && m.region != m.name && m.region != m.country) where << m.region;
    if (!m.country.isEmpty()) where << m.country;
    const QString name = !m.locality.isEmpty() ? m.locality : m.name;
    return where.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + where.join(QStringLiteral(", "));
}

void WeatherStore::settle(const CityMatch& m, const QString& typed) {
    place_ = WeatherPlace{placeName(m, typed).toStdString(), *m.lat, *m.lon};
    // The old report belongs to the previous city and must not appear under the new name.
    report_.reset();
    editingCity_ = false;
    const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(place_->toJson()));
    if (json.isObject()) defaults_.set(placeKey, json.object());
    Q_EMIT changed();
    // Comes after the new place is set and announced, so listeners can show the loading state
    // before the fetch begins.
    refresh(true);
}

QString WeatherStore::temperatureText(double celsius) const {
    return QString::fromStdString(WeatherText::temperature(celsius, useFahrenheit_));
}

} // namespace Quorvel
