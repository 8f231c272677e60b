#pragma once
// One plain GET for the stores that read web services: a fixed time-out, a
// cap on the body, one User-Agent header, and the answer handed back on the
// main thread. Only a status and a body come back; a transport failure,
// time-out or oversized body reads as status 0.
#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace Quorvel {

struct WebReply {
    int status = 0; // HTTP status; 0 for a transport failure, time-out or a body past the cap
    QByteArray body;
    bool ok() const { return status == 200 && !body.isEmpty(); }
};

struct WebGet {
    struct Request {
        QUrl url;
        QByteArray userAgent;
        int timeoutMs = 60'000;
        qint64 maxBytes = 4 * 1024 * 1024;
    };
    // `done` runs once on the main thread, unless `context` is gone by then.
    static void get(const Request& request, QObject* context, std::function<void(WebReply)> done);
    // The process-wide network manager, for clients that stream or post.
    static QNetworkAccessManager& manager();
};

} // namespace Quorvel
