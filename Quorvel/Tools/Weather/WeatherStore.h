#pragma once
// The chosen city and its latest forecast from MET Norway. Fetches only
// when asked; a forecast younger than 30 minutes is reused unless forced.
#ifndef Q_MOC_RUN
#include "QuorvelKit/Weather/WeatherReport.h"
#endif
#include "Quorvel/Platform/CityLookup.h"

#include <QObject>
#include <QUrl>
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

class SerialQueue;
class UserDefaults;

class WeatherStore : public QObject {
    Q_OBJECT
public:
    static constexpr double kReuseSeconds = 1800;
    static constexpr int kTimeoutMs = 60'000;
    inline static const QString defaultBaseUrl = QStringLiteral("https://api.met.no");
    // The service's terms ask every client to say who it is, and how to
    // reach whoever runs it: the program names itself, and whoever runs it
    // may add a contact (an e-mail address or a web address) under
    // "weather.contact".
    inline static const QByteArray kUserAgent = "Quorvel/0.1 (Linux; app.quorvel.Quorvel)";
    inline static const QString contactKey = QStringLiteral("weather.contact");
    // The header for a contact setting; a contact that could break the
    // header (spaces, controls, brackets, quotes, semicolons, over 120
    // characters) is left out.
    static QByteArray userAgent(const std::optional<QString>& contact);
    inline static const QString placeKey = QStringLiteral("weather.place");
    inline static const QString fahrenheitKey = QStringLiteral("weather.fahrenheit");
    inline static const QString baseUrlKey = QStringLiteral("weather.baseURL");

    WeatherStore(UserDefaults& defaults, CityLookup& cities, QObject* parent = nullptr);
    ~WeatherStore() override;

    const std::optional<QuorvelKit::WeatherPlace>& place() const { return place_; }
    const std::optional<QuorvelKit::WeatherReport>& report() const { return report_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool editingCity() const { return editingCity_; }
    bool useFahrenheit() const { return useFahrenheit_; }

    void setEditingCity(bool editing);
    void setUseFahrenheit(bool fahrenheit);

    void refresh(bool force);
    // Finds the typed city. One place by that name becomes the place; when
    // several answer to it ("Victoria", "London") they wait in choices()
    // for the user to pick one.
    void search(const QString& text);
    static constexpr int kMostChoices = 5;
    const std::vector<CityMatch>& choices() const { return choices_; }
    // The user picked choices()[index]; an index out of range does nothing.
    void choose(std::size_t index);
    // How a match is named: with its state or province in the federations
    // that repeat city names ("Portland, Maine"), else with its country.
    static QString placeName(const CityMatch& match, const QString& typed);
    // How a choice reads in the list: "Victoria — British Columbia, Canada".
    static QString choiceText(const CityMatch& match);
    QString temperatureText(double celsius) const;

    // The request time-out; tests shorten it.
    int requestTimeoutMs = kTimeoutMs;

Q_SIGNALS:
    void changed();

private:
    void fetchForecast(const QuorvelKit::WeatherPlace& asked, const QUrl& url);
    void applyReply(const QuorvelKit::WeatherPlace& asked, std::optional<QuorvelKit::WeatherReport> report);
    void settle(const CityMatch& match, const QString& typed);

    UserDefaults& defaults_;
    CityLookup& cities_;
    std::unique_ptr<SerialQueue> queue_;
    std::optional<QuorvelKit::WeatherPlace> place_;
    std::optional<QuorvelKit::WeatherReport> report_;
    bool loading_ = false;
    std::optional<QString> error_;
    bool editingCity_ = false;
    std::vector<CityMatch> choices_;
    QString choicesTyped_;
    bool useFahrenheit_ = false;
    std::optional<QuorvelKit::Date> fetchedAt_;
};

} // namespace Quorvel
