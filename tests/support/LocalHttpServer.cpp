/*
 * Turns bytes from each connection into requests, records them, and answers from the routes. Each
 * socket has its own buffer; takeRequest() cuts whole requests off its front, and serve() picks
 * the reply and writes it now or by timer. Everything runs on the event loop, so a test has to
 * keep that loop spinning for requests to be read. A finished reply closes its connection.
 */
#include "tests/support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace QuorvelTest {
namespace {

// Limits two things separately: the bytes gathered while no end of head is found, and the declared
// body length.
constexpr qsizetype kMaxRequestBytes = 16 * 1024 * 1024;

QByteArray reasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Reads one request from the front of `buffer`; false while incomplete.
bool takeRequest(QByteArray& buffer, HttpRequest& out, bool& malformed) {
    // Nothing leaves the buffer until the whole request is there, so an incomplete one is parsed
    // again from its start when more bytes arrive.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        malformed = buffer.size() > kMaxRequestBytes;
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() < 3) {
        malformed = true;
        return false;
    }
    HttpRequest request;
    const QByteArray head = buffer.left(headEnd);
    for (qsizetype from = 0;;) {
        const qsizetype end = head.indexOf("\r\n", from);
        // The last line has no CRLF after it, so `end` is -1 and mid() takes the rest.
        request.rawLines.append(head.mid(from, end < 0 ? -1 : end - from));
        if (end < 0) break;
        from = end + 2;
    }
    request.method = first[0];
    request.target = first[1];
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // A repeated Content-Length overrides the earlier one, and text that is no number counts
        // as 0.
        if (name == "content-length") contentLength = value.toLongLong();
    }
    // Checked before the length is used in sums and in mid(), where a negative value would mean
    // "to the end".
    if (contentLength < 0 || contentLength > kMaxRequestBytes) {
        malformed = true;
        return false;
    }
    // The 4 is the blank-line marker: a head of 40 bytes with a body of 10 needs 54 in the buffer.
    if (buffer.size() < headEnd + 4 + contentLength) return false;
    request.body = buffer.mid(headEnd + 4, contentLength);
    // Bytes after this request stay for the next round of the caller's loop.
    buffer.remove(0, headEnd + 4 + contentLength);
    // The target holds no host, so one is put in front to let QUrl split it: "/a%20b?x=1" gives
    // the path "/a b" and the query x=1.
    const QUrl url(QString::fromLatin1("http://local") + QString::fromLatin1(request.target));
    request.path = url.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    out = std::move(request);
    return true;
}

} // namespace

// The first match wins; an absent header and an empty one both give an empty result.
QByteArray HttpRequest::header(const QByteArray& name) const {
    const QByteArray wanted = name.toLower();
    for (const auto& [key, value] : headers)
        if (key == wanted) return value;
    return {};
}

HttpReply HttpReply::json(QByteArray body, int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

HttpReply HttpReply::text(QByteArray body, int status, QByteArray type) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(type);
    return reply;
}

HttpReply HttpReply::withStatus(int code, QByteArray body) {
    return json(std::move(body), code);
}

// Five bytes at 100 ms finish after 500 ms. An empty body makes no chunks, so it goes out as a
// plain reply of length 0.
HttpReply HttpReply::drip(const QByteArray& body, int everyMs, QByteArray type) {
    HttpReply reply = text({}, 200, std::move(type));
    for (char byte : body)
        reply.chunks.push_back({QByteArray(1, byte), everyMs});
    return reply;
}

HttpReply HttpReply::fixture(const QString& relativePath, int status, QByteArray type) {
    QFile file(QStringLiteral(QUORVEL_FIXTURES "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing HTTP fixture %s", qPrintable(relativePath));
    return text(file.readAll(), status, std::move(type));
}

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    // Port 0 lets the system pick a free port, so servers can run side by side. Failure only
    // warns; isListening() tells.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qWarning("LocalHttpServer: cannot listen: %s", qPrintable(server_.errorString()));
}

LocalHttpServer::~LocalHttpServer() = default;

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    routes_.push_back({method, path, std::move(handler)});
}

void LocalHttpServer::route(const QByteArray& method, const QString& path, HttpReply reply) {
    route(method, path, [reply](const HttpRequest&) { return reply; });
}

void LocalHttpServer::setFallback(Handler handler) {
    fallback_ = std::move(handler);
}

int LocalHttpServer::countFor(const QString& path) const {
    int count = 0;
    for (const HttpRequest& request : requests_)
        if (request.path == path) ++count;
    return count;
}

// `count` is the total since the last clearRequests(), not the number of new requests.
bool LocalHttpServer::waitForRequests(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (int(requests_.size()) < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return int(requests_.size()) >= count;
}

HttpReply LocalHttpServer::answerFor(const HttpRequest& request) const {
    // Searched newest first, so a later "*" route also hides an earlier "GET" route for the same
    // path.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if ((it->method == "*" || it->method == request.method) && it->path == request.path)
            return it->handler(request);
    if (fallback_) return fallback_(request);
    return HttpReply::withStatus(404, R"({"error":"not found"})");
}

void LocalHttpServer::accept() {
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // Shared with the slot below, so a request split over several reads is pieced together.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            HttpRequest request;
            bool malformed = false;
            while (takeRequest(*buffer, request, malformed)) {
                // Recorded and announced before it is served: a directly connected slot already
                // finds it in requests() and can still add the route that answers it.
                requests_.push_back(request);
                Q_EMIT requestRead(request);
                serve(socket, request);
            }
            if (malformed) socket->abort();
        });
    }
}

void LocalHttpServer::serve(QTcpSocket* socket, const HttpRequest& request) {
    // The handler runs now even for a delayed reply; only the sending waits.
    const HttpReply reply = answerFor(request);
    // The socket deletes itself on disconnect, which may happen before a timer fires.
    QPointer<QTcpSocket> guarded(socket);
    auto send = [this, guarded, reply] {
        if (!guarded) return;
        if (reply.neverAnswers) return;
        if (reply.dropConnection) {
            guarded->abort();
            return;
        }
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n";
        const bool chunked = !reply.chunks.empty();
        if (chunked) {
            head += "Transfer-Encoding: chunked\r\n\r\n";
            guarded->write(head);
            // Delays add up, because all timers start together: chunks of 50, 50 and 100 ms go out
            // at 50, 100 and 200 ms.
            int at = 0;
            for (const HttpChunk& chunk : reply.chunks) {
                at += chunk.delayMs;
                QTimer::singleShot(at, guarded, [guarded, data = chunk.data] {
                    if (!guarded) return;
                    // Chunk sizes are in hex, 26 bytes being "1a". Empty data would write size 0,
                    // which ends the body early.
                    guarded->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
                    guarded->flush();
                });
            }
            if (!reply.neverEnds) {
                // Set for the same moment as the last chunk, but after it; the zero-size chunk
                // marks the end of the body.
                QTimer::singleShot(at, guarded, [guarded] {
                    if (!guarded) return;
                    guarded->write("0\r\n\r\n");
                    guarded->disconnectFromHost();
                });
            }
            // Counted on the server, so it comes even when the client left.
            QTimer::singleShot(at, this, [this] { ++chunkedRepliesDue_; });
            return;
        }
        // A reply that never ends promises more body than it sends.
        const qsizetype promised = reply.neverEnds ? reply.body.size() + 1024 : reply.body.size();
        head += "Content-Length: " + QByteArray::number(promised) + "\r\n\r\n";
        guarded->write(head + reply.body);
        guarded->flush();
        // Unlike abort(), this lets pending bytes go out before the connection closes.
        if (!reply.neverEnds) guarded->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

} // namespace QuorvelTest
