#pragma once
// What a Weather view test stands on: a forecast server on 127.0.0.1
// answering with one reply, a city search that finds nothing, and fresh
// defaults that point the store at the server.
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NoCities.h"

#include <QJsonObject>
#include <QTemporaryDir>

struct WeatherSetup {
    QuorvelTest::LocalHttpServer server;
    QuorvelTest::NoCities cities;
    QTemporaryDir dir;
    Quorvel::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};

    explicit WeatherSetup(QuorvelTest::HttpReply forecast) {
        server.route("GET", "/weatherapi/locationforecast/2.0/compact", std::move(forecast));
        defaults.set(Quorvel::WeatherStore::baseUrlKey, server.baseUrl());
    }
    // The recorded Oslo forecast.
    WeatherSetup()
        : WeatherSetup(QuorvelTest::HttpReply::fixture(QStringLiteral("weather/oslo-compact.json"))) {}

    // The stored place the recorded forecasts are for.
    void placeInOslo() {
        defaults.set(Quorvel::WeatherStore::placeKey,
                     QJsonObject{{"name", "Oslo"}, {"lat", 59.91}, {"lon", 10.74}});
    }
};
