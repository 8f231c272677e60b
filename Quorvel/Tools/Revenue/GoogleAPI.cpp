/*
 * Turns the saved Google sign-in into Analytics and Search Console data. A read gets a bearer
 * token from accessToken, which answers from the TokenCache or trades the keyring's refresh token
 * for a new one, then sends through RevenueHttp and hands the reply body to the parsers. mapped
 * turns an error object from Google into a GoogleError, and describe turns whatever was thrown
 * into text for the user. Without a saved refresh token or a cached access token the reads fail
 * with signedOut.
 */
#include "Quorvel/Tools/Revenue/GoogleAPI.h"

#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/HeaderValue.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Keyring.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <QNetworkRequest>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#ifndef QUORVEL_GOOGLE_CLIENT_ID
#define QUORVEL_GOOGLE_CLIENT_ID ""
#endif

namespace Quorvel {

using namespace QuorvelKit;

// utf8_ is built by description(), which reads the other three fields, so it has to stay declared
// last: members are initialised in declaration order. Holding the text in the object lets what()
// return a pointer that lives as long as the exception.
GoogleError::GoogleError(Kind kind, QString text, int status)
    : kind_(kind), text_(std::move(text)), status_(status), utf8_(description().toStdString()) {}

// The status appears in the http text alone, so 503 reads "Google answered 503".
QString GoogleError::description() const {
    switch (kind_) {
    case Kind::rejected:
        return text_;
    case Kind::http:
        return QStringLiteral("Google answered ") + QString::number(status_);
    case Kind::notConfigured:
        return QStringLiteral("Google sign-in isn't set up in this build.");
    case Kind::cancelled:
        return QStringLiteral("Sign-in was cancelled.");
    case Kind::denied:
        return QStringLiteral("Google access wasn't granted.");
    case Kind::signedOut:
        return QStringLiteral("Connect with Google first.");
    }
    return text_;
}

namespace GoogleAPI {

namespace {

// Google's error object becomes `rejected`; a body that is no JSON object
// stays a parse error.
template <typename Parse> auto mapped(Parse parse) -> decltype(parse()) {
    try {
        return parse();
    } catch (const SalesParseError& error) {
        if (error.kind() == SalesParseError::Kind::apiError)
            throw GoogleError::rejected(QString::fromStdString(error.message()));
        // Other kinds keep their type, which describe needs to say that the answer was unexpected.
        throw;
    }
}

// dump() throws on a string that isn't valid UTF-8, so such a body is never sent.
QByteArray json(const nlohmann::json& value) {
    return QByteArray::fromStdString(value.dump());
}

// The access token comes from Google's reply: one holding a line break
// would add a header line of its own, so it is never sent.
QByteArray authorization(const QString& token) {
    const std::optional<QByteArray> value = HeaderValue::from(token, QByteArrayLiteral("Bearer "));
    if (!value) throw GoogleError::rejected(QStringLiteral("Google's sign-in can't be used. Connect again."));
    return *value;
}

} // namespace

// The comparison is strict: at the expiry moment itself the token no longer counts. The result is
// a copy, so it stays usable when another thread replaces or clears the cache.
std::optional<QString> TokenCache::valid(Date now) const {
    std::lock_guard guard(lock_);
    if (token_ && token_->second > now) return token_->first;
    return std::nullopt;
}

// Token and expiry change together under the lock, so a reader can't pair a new token with an old
// expiry. Any safety margin must already be taken off by the caller.
void TokenCache::store(QString access, Date expiry) {
    std::lock_guard guard(lock_);
    token_ = std::pair{std::move(access), expiry};
}

void TokenCache::clear() {
    std::lock_guard guard(lock_);
    token_.reset();
}

// Gives the pair even when it has expired; valid() is the one that checks the time.
std::optional<std::pair<QString, Date>> TokenCache::token() const {
    std::lock_guard guard(lock_);
    return token_;
}

// The setting wins over the build option. The pattern is applied after that choice, so a setting
// with a space in it gives no id at all instead of falling back to the build's.
std::optional<QString> clientID() {
    QString id = UserDefaults::standard().stringValue(QStringLiteral("google.clientID")).value_or(QString());
    if (id.isEmpty()) id = QString::fromUtf8(QUORVEL_GOOGLE_CLIENT_ID);
    static const QRegularExpression plausible(QStringLiteral("^[A-Za-z0-9._-]{1,256}$"));
    if (id.isEmpty() || !plausible.match(id).hasMatch()) return std::nullopt;
    return id;
}

// An empty keyring item counts as no sign-in, just like a missing one.
std::optional<QString> refreshToken() {
    const auto bytes =
        Keyring::shared().read(QString::fromUtf8(kKeyringService), QString::fromUtf8(kKeyringAccount));
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool saveRefreshToken(const QString& token) {
    // A token from outside like the keys: one holding a control character
    // is not kept (it is stored as it came otherwise).
    if (!HeaderValue::from(token)) return false;
    // Service and account must stay the same as in refreshToken and disconnect, or a saved sign-in
    // could no longer be found or removed.
    return Keyring::save(Keyring::shared(), QString::fromUtf8(kKeyringService),
                         QString::fromUtf8(kKeyringAccount), QString::fromUtf8(kKeyringLabel),
                         token.toUtf8());
}

QUrl accountsHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("google.accounts.host"),
                             "https://accounts.google.com");
}
QUrl oauthHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("google.oauth.host"),
                             "https://oauth2.googleapis.com");
}
QUrl dataHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("google.analyticsData.host"),
                             "https://analyticsdata.googleapis.com");
}
QUrl adminHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("google.analyticsAdmin.host"),
                             "https://analyticsadmin.googleapis.com");
}
QUrl apisHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("google.apis.host"),
                             "https://www.googleapis.com");
}

// Parameters are taken by value because the coroutine keeps its own copies across the co_await,
// where references to a caller's temporaries could dangle. The status is dropped, so callers must
// parse the body to learn of a refusal.
QCoro::Task<QByteArray> post(QUrl url, QByteArray contentType, QByteArray body, std::optional<QString> bearer,
                             int timeoutMs) {
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", contentType);
    if (bearer) request.setRawHeader("Authorization", authorization(*bearer));
    const HttpResult result = co_await RevenueHttp::send(request, QByteArray("POST"), body, timeoutMs);
    co_return result.body;
}

// The cache is held by reference across the request and must outlive the task. A missing client id
// or sign-in throws before anything is sent.
QCoro::Task<QString> accessToken(TokenCache& tokens) {
    if (auto cached = tokens.valid(Clock::shared().now())) co_return *cached;
    const auto id = clientID();
    if (!id) throw GoogleError::notConfigured();
    const auto refresh = refreshToken();
    if (!refresh) throw GoogleError::signedOut();
    const QByteArray body = co_await post(
        RevenueHttp::address(oauthHost(), QByteArray("/token")),
        QByteArray("application/x-www-form-urlencoded"),
        QByteArray::fromStdString(Analytics::refreshRequest(refresh->toStdString(), id->toStdString())),
        std::nullopt);
    const Analytics::Token token = mapped([&] { return Analytics::token(RevenueHttp::bodyText(body)); });
    const QString access = QString::fromStdString(token.access);
    // The clock is read again, so the lifetime counts from the reply. With expiresIn 3600 the
    // token is used for 3600 - 300 = 3300 seconds, which leaves one handed out at the last moment
    // time to finish its request. A lifetime of 300 or less is stored as already expired, and the
    // next call refreshes again.
    tokens.store(access, Clock::shared().now().adding(token.expiresIn - kExpiryMargin));
    co_return access;
}

QCoro::Task<QByteArray> authorizedGet(TokenCache& tokens, QUrl url) {
    const QString token = co_await accessToken(tokens);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization(token));
    const HttpResult result = co_await RevenueHttp::send(request, QByteArray("GET"), {}, kTimeoutMs);
    co_return result.body;
}

QCoro::Task<std::map<VisitorPeriod, std::int64_t>> visitorCounts(TokenCache& tokens, QString property,
                                                                 Date now) {
    // The id goes into the path: only a number may.
    if (!Analytics::isPropertyId(property.toStdString()))
        throw GoogleError::rejected(QStringLiteral("That Analytics property isn't valid."));
    const QString token = co_await accessToken(tokens);
    const QUrl url = RevenueHttp::address(dataHost(), QByteArray("/v1beta/properties/") + property.toUtf8() +
                                                          ":runReport");
    const auto bodies = Analytics::ga4Requests(now, currentCalendar());
    std::map<VisitorPeriod, std::int64_t> counts;
    // The batches go out one after another. The same index picks the request body and the batch
    // its reply is read against, so ga4Requests and ga4Batches must agree in order and length. A
    // failure ends the loop and drops the counts gathered so far.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const QByteArray reply = co_await post(url, QByteArray("application/json"), json(bodies[i]), token);
        const auto batch = mapped(
            [&] { return Analytics::ga4Counts(RevenueHttp::bodyText(reply), Analytics::ga4Batches()[i]); });
        for (const auto& [period, count] : batch)
            counts[period] = count;
    }
    co_return counts;
}

QCoro::Task<std::map<VisitorPeriod, SearchStats>> searchStats(TokenCache& tokens, QString site, Date now) {
    const auto path = Analytics::searchURL(site.toStdString(), apisHost().toEncoded().toStdString());
    // The text is already percent-encoded and is parsed as such; StrictMode makes a malformed one
    // invalid instead of repairing it. Without a path the default QUrl is invalid too, so one
    // check covers both.
    const QUrl url = path ? QUrl::fromEncoded(QByteArray::fromStdString(*path), QUrl::StrictMode) : QUrl();
    if (!url.isValid()) throw GoogleError::rejected(QStringLiteral("That Search Console site isn't valid."));
    const QString token = co_await accessToken(tokens);
    const Calendar calendar = currentCalendar();
    // Captures nothing on purpose: a coroutine lambda's captures live in the lambda object, while
    // its parameters are copied into the frame and last as long as the task.
    auto one = [](QUrl url, QByteArray body, QString token) -> QCoro::Task<QByteArray> {
        co_return co_await post(url, QByteArray("application/json"), body, token);
    };
    // A QCoro task starts when called, so the four searches are under way together before the
    // first is awaited.
    std::vector<QCoro::Task<QByteArray>> children;
    for (VisitorPeriod period : searchPeriods())
        children.push_back(one(url, json(Analytics::searchQuery(period, now, calendar)), token));
    std::map<VisitorPeriod, SearchStats> stats;
    std::exception_ptr failure;
    // children[i] belongs to searchPeriods()[i]. Each task is awaited even after a failure, so
    // none is abandoned midway. The first error in period order wins: if the second and fourth
    // fail, the second's is thrown and the two good results are dropped.
    for (std::size_t i = 0; i < children.size(); ++i) {
        try {
            const QByteArray reply = co_await children[i];
            stats[searchPeriods()[i]] =
                mapped([&] { return Analytics::searchStats(RevenueHttp::bodyText(reply)); });
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return stats;
}

QCoro::Task<std::vector<Analytics::Property>> properties(TokenCache& tokens) {
    std::vector<Analytics::Property> all;
    std::optional<std::string> pageToken;
    // At 200 entries a page this asks for at most 10 * 200 = 2000, and it ends even if page tokens
    // keep coming. At the cap the list so far is returned without an error.
    for (int page = 0; page < kPropertyPageCap; ++page) {
        std::vector<std::pair<QByteArray, QByteArray>> query;
        query.emplace_back(QByteArray("pageSize"), QByteArray("200"));
        if (pageToken) query.emplace_back(QByteArray("pageToken"), QByteArray::fromStdString(*pageToken));
        // The token is looked up again for each page, so a long listing can refresh it midway.
        const QByteArray body = co_await authorizedGet(
            tokens, RevenueHttp::address(adminHost(), QByteArray("/v1beta/accountSummaries"), query));
        const auto parsed = mapped([&] { return Analytics::properties(RevenueHttp::bodyText(body)); });
        all.insert(all.end(), parsed.properties.begin(), parsed.properties.end());
        if (!parsed.nextPageToken || parsed.nextPageToken->empty()) break;
        pageToken = parsed.nextPageToken;
    }
    co_return all;
}

QCoro::Task<std::vector<Analytics::Site>> sites(TokenCache& tokens) {
    const QByteArray body =
        co_await authorizedGet(tokens, RevenueHttp::address(apisHost(), QByteArray("/webmasters/v3/sites")));
    co_return mapped([&] { return Analytics::sites(RevenueHttp::bodyText(body)); });
}

QCoro::Task<bool> disconnect(TokenCache& tokens) {
    bool told = true;
    if (const auto refresh = refreshToken()) {
        // From here just a 2xx reply sets this back to true; a timeout or other exception leaves
        // it false and still lets the local cleanup below run.
        told = false;
        try {
            std::vector<std::pair<std::string, std::string>> pairs;
            pairs.emplace_back("token", refresh->toStdString());
            const QByteArray form = QByteArray::fromStdString(Analytics::form(pairs));
            const QUrl url = RevenueHttp::address(oauthHost(), QByteArray("/revoke"));
            QNetworkRequest request(url);
            request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
            // Sent directly because post drops the status, which is the answer needed here.
            const HttpResult result =
                co_await RevenueHttp::send(request, QByteArray("POST"), form, kRevokeTimeoutMs);
            told = result.status >= 200 && result.status < 300;
        } catch (...) {
        }
    }
    (void)Keyring::shared().remove(QString::fromUtf8(kKeyringService), QString::fromUtf8(kKeyringAccount));
    tokens.clear();
    co_return told;
}

// Rethrows to choose the text by type, so error must not be null. The std::exception handler has
// to follow those for types derived from it, or it would catch them first.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const GoogleError& e) {
        return e.description();
    } catch (const TransportError& e) {
        return e.description();
    } catch (const CancelledError&) {
        return QStringLiteral("Cancelled");
    } catch (const SalesParseError&) {
        return QStringLiteral("Unexpected answer from Google");
    } catch (const Analytics::CallbackError&) {
        return QStringLiteral("Google's answer couldn't be read.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong");
    }
}

} // namespace GoogleAPI

} // namespace Quorvel
