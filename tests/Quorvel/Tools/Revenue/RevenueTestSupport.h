#pragma once
// Replies of the payment providers and of Google built for the tests, and
// pointing every host setting at a local server.
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "tests/support/LocalHttpServer.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace RevenueTest {

// `count` balance transactions "txn_<first>"…, one cent each, one minute apart.
inline QByteArray stripePage(int first, int count, bool hasMore, bool lastWithId = true) {
    QByteArray out =
        "{\"object\":\"list\",\"has_more\":" + QByteArray(hasMore ? "true" : "false") + ",\"data\":[";
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        const bool id = lastWithId || i + 1 < count;
        out += (i ? "," : "") + QByteArray("{") +
               (id ? "\"id\":\"txn_" + QByteArray::number(n) + "\"," : "") +
               "\"type\":\"charge\",\"amount\":100,\"currency\":\"usd\",\"created\":" +
               QByteArray::number(1741529100 + n * 60) + "}";
    }
    return out + "]}";
}

// `count` succeeded payments "pay_<first>"….
inline QByteArray dodoPage(int first, int count, const char* day = "2025-03-09") {
    QByteArray out = "{\"items\":[";
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        out += (i ? "," : "") + QByteArray("{\"payment_id\":\"pay_") + QByteArray::number(n) +
               "\",\"status\":\"succeeded\",\"total_amount\":2500,\"currency\":\"usd\",\"created_at\":\"" +
               day + "T10:" + QByteArray::number(10 + n % 50) + ":00Z\"}";
    }
    return out + "]}";
}

// Every host of the service at `server`; shorter time-outs.
inline void pointAt(const QuorvelTest::LocalHttpServer& server, int timeoutMs = 800) {
    auto& d = Quorvel::UserDefaults::standard();
    for (const char* key :
         {"sales.stripe.host", "sales.dodo.host", "google.accounts.host", "google.oauth.host",
          "google.analyticsData.host", "google.analyticsAdmin.host", "google.apis.host"})
        d.set(QString::fromUtf8(key), server.baseUrl());
    Quorvel::RevenueHttp::setTimeoutOverride(timeoutMs);
}

} // namespace RevenueTest
