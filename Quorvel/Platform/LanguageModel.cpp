/*
 * Talks to a chat server on this computer over HTTP, either listing its models to pick one or
 * posting a question and streaming the reply. Both paths read the settings afresh, parse the
 * address, resolve it on a later turn and only then send through the one network manager. The
 * answer object is handed out before its request exists, so early failures reach the caller
 * through the same signal as late ones. Reply bytes become events, events become text, and each
 * batch that adds text gives one snapshot. Success, failure and cancelling all meet in end(),
 * which reports once.
 */
#include "Quorvel/Platform/LanguageModel.h"

#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/QtText.h"

#include "QuorvelKit/Ask/AskEventStream.h"
#include "QuorvelKit/Ask/AskReplies.h"
#include "QuorvelKit/Ask/AskServerAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <variant>

namespace Quorvel {

using QuorvelKit::AskAvailability;
using QuorvelKit::AskFailure;
using QuorvelKit::AskReplies;
using QuorvelKit::AskServerAddress;

namespace {

// Bounds on what is kept in memory: 1,048,576 bytes for a model list or an unstreamed answer,
// 65,536 for an error body.
constexpr qint64 kMaxListBytes = 1 << 20;
constexpr qint64 kMaxErrorBytes = 64 << 10;
constexpr qint64 kMaxWholeBody = 1 << 20;

// A refused address becomes an empty result without its reason, so callers treat it as if no
// server were set.
std::optional<AskServerAddress> address(const QString& text) {
    auto parsed = AskServerAddress::parse(text.toStdString());
    if (auto* a = std::get_if<AskServerAddress>(&parsed)) return *a;
    return std::nullopt;
}

// Hands `done` the URL to connect to: the address itself for a numeric
// host; for "localhost", the name resolved now and refused unless every
// address it resolves to is loopback (the rule every configured host
// follows), connected to by number so that a second lookup cannot lead
// elsewhere.
void resolve(const AskServerAddress&, const std::string& url, QObject* context,
             std::function<void(std::optional<QUrl>)> done) {
    const QUrl target(qs(url));
    // Answered on a later turn, as a lookup would be.
    QTimer::singleShot(0, context,
                       [target, context, done] { ServiceHost::resolveLocalhost(target, context, done); });
}

// With manual redirects a 3xx reply finishes like an ordinary one, and the caller must check the
// status itself. The timeout restarts whenever bytes move, so it limits silence and not the length
// of a long answer.
QNetworkRequest request(const QUrl& url, int timeoutMs) {
    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setTransferTimeout(timeoutMs);
    return r;
}

// Gives 0 when no HTTP response arrived, so a failed connection passes the status checks in done()
// and is judged by its network error.
int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// One request and its outcome. It may end before start() is called, by abort() or by a failed
// lookup.
class ServerAnswer : public ModelAnswer {
public:
    ServerAnswer(QObject* parent) : ModelAnswer(parent) {}
    ~ServerAnswer() override { drop(); }

    void start(QNetworkAccessManager& network, const QUrl& url, const QByteArray& body, int idleMs) {
        // The answer may have been aborted while the address was being resolved; then no request
        // is sent.
        if (ended_) return;
        QNetworkRequest r = request(url, idleMs);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Accept", "text/event-stream");
        reply_ = network.post(r, body);
        connect(reply_, &QNetworkReply::readyRead, this, [this] { read(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { done(); });
    }

    void fail(AskFailure failure, QString description) {
        end({ModelOutcome::Kind::failed, failure, std::move(description)});
    }

    void abort() override { end({ModelOutcome::Kind::cancelled, AskFailure::other, {}}); }

private:
    // The order matters: abort() on a reply emits its finished signal at once, which would
    // re-enter done() if the pointer were still set and the signals connected. Deletion is
    // deferred because this often runs inside one of the reply's own signals.
    void drop() {
        if (!reply_) return;
        QNetworkReply* r = reply_;
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }

    // The first outcome wins. If a listener calls abort() from a snapshot, the cancelled outcome
    // stands and the end() that follows in take() does nothing.
    void end(ModelOutcome outcome) {
        if (ended_) return;
        ended_ = true;
        drop();
        Q_EMIT finished(outcome);
    }

    // Looks for a part of the header, so "text/event-stream; charset=utf-8" counts too. Callers
    // check reply_ first.
    bool streaming() const {
        return reply_->header(QNetworkRequest::ContentTypeHeader)
            .toString()
            .contains(QStringLiteral("event-stream"));
    }

    void read() {
        // An aborted or timed-out reply is already closed and has nothing left to read.
        if (!reply_ || !reply_->isOpen()) return;
        const int status = statusOf(reply_);
        if (status != 200 || !streaming()) {
            // An error body, or a whole answer from a server that does not
            // stream: kept whole, up to a bound, and read at the end.
            const qint64 cap = status == 200 ? kMaxWholeBody : kMaxErrorBytes;
            const QByteArray bytes = reply_->readAll();
            // An error body is cut, since its start can still explain the failure: with 60,000
            // bytes kept and 10,000 arriving, 5,536 more are taken. A whole answer over its bound
            // fails instead, as half of it would be no use.
            if (body_.size() + bytes.size() > cap) {
                if (status == 200) return fail(AskFailure::other, QStringLiteral("the answer is too large."));
                body_.append(bytes.left(cap - body_.size()));
                return;
            }
            body_.append(bytes);
            return;
        }
        const QByteArray bytes = reply_->readAll();
        std::vector<QuorvelKit::AskEventStream::Event> events;
        // The parser is a member, so its state carries over from one network read to the next.
        stream_.feed(std::string_view(bytes.constData(), size_t(bytes.size())), events);
        take(events);
    }

    // Applies events; true when the answer ended with them.
    bool take(const std::vector<QuorvelKit::AskEventStream::Event>& events) {
        // Checked before the events, so those parsed in the same read as the overlong line are
        // dropped.
        if (stream_.status() != QuorvelKit::AskEventStream::Status::ok) {
            fail(AskFailure::other, QStringLiteral("the model server sent a line that is too long."));
            return true;
        }
        // Text is collected over the whole batch: three text events in one read give one snapshot,
        // not three.
        bool grew = false;
        for (const auto& event : events) {
            const auto chunk = AskReplies::chunk(event.data);
            switch (chunk.kind) {
            case AskReplies::Chunk::Kind::nothing:
                break;
            case AskReplies::Chunk::Kind::text:
                grew = true;
                // When append() returns false the answer stops here and counts as answered, with
                // the text held so far.
                if (!answer_.append(chunk.text)) {
                    Q_EMIT snapshot(qs(answer_.text()));
                    end({});
                    return true;
                }
                break;
            case AskReplies::Chunk::Kind::done:
                if (grew) Q_EMIT snapshot(qs(answer_.text()));
                end({});
                return true;
            case AskReplies::Chunk::Kind::failed:
                // Text from the same batch is shown before the failure is reported, so it is not
                // lost.
                if (grew) Q_EMIT snapshot(qs(answer_.text()));
                fail(chunk.failure, qs(chunk.description));
                return true;
            }
        }
        if (grew) Q_EMIT snapshot(qs(answer_.text()));
        return false;
    }

    void done() {
        if (!reply_ || ended_) return;
        // Takes the last bytes before judging the result. They may hold the event that ends the
        // answer, hence the second check of ended_.
        read();
        if (ended_) return;
        const int status = statusOf(reply_);
        const auto error = reply_->error();
        if (status >= 300 && status < 400)
            return fail(AskFailure::other,
                        QStringLiteral("the model server tried to send the request elsewhere."));
        // Qt also sets a network error for these statuses, so the status comes first to let the
        // server's own message be used.
        if (status >= 400) {
            const auto f =
                AskReplies::serverError(status, std::string_view(body_.constData(), size_t(body_.size())));
            return fail(f.kind, qs(f.description));
        }
        // A transfer timeout shows up as a cancelled operation. A cancel through abort() does not
        // reach this line, because drop() disconnects first.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return fail(AskFailure::other, QStringLiteral("the model server stopped answering."));
        if (error != QNetworkReply::NoError)
            return fail(AskFailure::other,
                        qs(AskReplies::boundedMessage(reply_->errorString().toStdString())));
        std::vector<QuorvelKit::AskEventStream::Event> events;
        if (streaming()) {
            stream_.finish(events);
        } else {
            // An unstreamed body is passed on as a single event, so take() handles both kinds of
            // reply.
            events.push_back({"message", body_.toStdString()});
        }
        // A stream that closes without an error and without a closing event still counts as
        // answered.
        if (!take(events)) end({});
    }

    // The manager owns its replies and may be destroyed first; the pointer then turns null.
    QPointer<QNetworkReply> reply_;
    QuorvelKit::AskEventStream stream_;
    QuorvelKit::AskAnswer answer_;
    QByteArray body_;
    bool ended_ = false;
};

} // namespace

LocalModelServer::LocalModelServer(std::function<ModelServerSettings()> settings, Limits limits)
    : settings_(std::move(settings)), limits_(limits), network_(std::make_unique<QNetworkAccessManager>()) {
    network_->setProxy(QNetworkProxy::NoProxy);
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Replies are freed by hand, in drop() and in the probe's finished handlers.
    network_->setAutoDeleteReplies(false);
}

// Defined here because the header only declares QNetworkAccessManager, and deleting it needs the
// full type.
LocalModelServer::~LocalModelServer() = default;

void LocalModelServer::probe(QObject* context, std::function<void(ModelProbe)> done) {
    const ModelServerSettings settings = settings_();
    const auto a = address(settings.url);
    if (!a) {
        // Deferred so that `done` does not run inside probe() itself.
        QTimer::singleShot(0, context, [done] { done({AskAvailability::notEnabled, {}}); });
        return;
    }
    // The callback holds this pointer and copies of the settings rather than the server object,
    // which may be gone when the lookup ends.
    QPointer<QNetworkAccessManager> network = network_.get();
    const int timeout = limits_.probeTimeoutMs;
    const QString wanted = settings.model.trimmed();
    resolve(*a, a->modelsUrl(), context, [network, timeout, wanted, context, done](std::optional<QUrl> url) {
        if (!url || !network) return done({AskAvailability::notReady, {}});
        QNetworkRequest r = request(*url, timeout);
        r.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = network->get(r);
        auto body = std::make_shared<QByteArray>();
        auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
            body->append(reply->readAll());
            // The flag is set before abort(), because the finished handler runs inside that call
            // and reads it.
            if (body->size() > kMaxListBytes) {
                *tooLarge = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, context, [reply, body, tooLarge, wanted, done] {
            reply->deleteLater();
            if (reply->isOpen()) body->append(reply->readAll());
            // Not ready is the starting point: a timeout, a status other than 200, an oversized
            // body or an unreadable list all leave it unchanged.
            ModelProbe probe{AskAvailability::notReady, {}};
            if (reply->error() == QNetworkReply::NoError && statusOf(reply) == 200 && !*tooLarge) {
                if (const auto listed =
                        AskReplies::models(std::string_view(body->constData(), size_t(body->size())))) {
                    // If no model is chosen, the missing name is reported only when the settings
                    // give one and the list has entries. With "a" wanted and "b" and "c" listed,
                    // missingModel is "a" and both ids are passed on.
                    if (const auto model = AskReplies::chooseModel(*listed, wanted.toStdString())) {
                        probe = {AskAvailability::available, qs(*model), {}, {}};
                    } else if (!wanted.isEmpty() && !listed->empty()) {
                        // The server is up and answering; waiting will not
                        // bring the model the settings name.
                        probe.missingModel = wanted;
                        for (const auto& id : *listed)
                            probe.listed << qs(id);
                    }
                }
            }
            done(probe);
        });
        // Once the asker is gone the reply has nobody to answer; it still
        // cleans up after itself.
        QObject::connect(context, &QObject::destroyed, reply, [reply] { reply->abort(); });
        // The handler above is tied to `context` and disappears with it; this one is tied to the
        // reply. Calling deleteLater() twice has no further effect.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    });
}

ModelAnswer* LocalModelServer::answer(const QString& model, const QString& instructions, const QString& text,
                                      QObject* parent) {
    return answerFormatted(model, instructions, text, QString(), parent);
}

ModelAnswer* LocalModelServer::answerFormatted(const QString& model, const QString& instructions,
                                               const QString& text, const QString& responseFormat,
                                               QObject* parent) {
    auto* answer = new ServerAnswer(parent);
    const auto a = address(settings_().url);
    if (!a) {
        // Failing at once would emit finished before the caller has the object and can connect to
        // it.
        QTimer::singleShot(0, answer, [answer] {
            answer->fail(AskFailure::other, QStringLiteral("no model server is set."));
        });
        return answer;
    }
    const QByteArray body = QByteArray::fromStdString(AskReplies::chatBody(
        model.toStdString(), instructions.toStdString(), text.toStdString(), responseFormat.toStdString()));
    QPointer<QNetworkAccessManager> network = network_.get();
    const int idle = limits_.idleTimeoutMs;
    // The answer is the context, so deleting it drops the pending callback. If it was only
    // aborted, both fail() and start() return without effect.
    resolve(*a, a->chatUrl(), answer, [answer, network, body, idle](std::optional<QUrl> url) {
        if (!url || !network)
            return answer->fail(AskFailure::other,
                                QStringLiteral("localhost does not lead to this computer."));
        answer->start(*network, *url, body, idle);
    });
    return answer;
}

} // namespace Quorvel
