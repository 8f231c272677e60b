#pragma once
// The Google connection: its error type, the client id (a build option and
// the setting "google.clientID"), the refresh token in the keyring
// ("app.quorvel.google" / "refresh-token"), the in-memory access-token
// cache, and the Analytics and Search Console reads. Replies are judged by
// their body; hosts are settings with Google's public hosts as defaults.
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "QuorvelKit/Revenue/Analytics.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class GoogleError : public std::exception {
public:
    enum class Kind { rejected, http, notConfigured, cancelled, denied, signedOut };

    static GoogleError rejected(QString text) { return GoogleError(Kind::rejected, std::move(text), 0); }
    static GoogleError http(int status) { return GoogleError(Kind::http, {}, status); }
    static GoogleError notConfigured() { return GoogleError(Kind::notConfigured, {}, 0); }
    static GoogleError cancelled() { return GoogleError(Kind::cancelled, {}, 0); }
    static GoogleError denied() { return GoogleError(Kind::denied, {}, 0); }
    static GoogleError signedOut() { return GoogleError(Kind::signedOut, {}, 0); }

    Kind kind() const { return kind_; }
    QString description() const;
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    GoogleError(Kind kind, QString text, int status);
    Kind kind_;
    QString text_;
    int status_ = 0;
    std::string utf8_;
};

namespace GoogleAPI {

inline constexpr int kTimeoutMs = 20'000;
inline constexpr int kRevokeTimeoutMs = 15'000;
inline constexpr int kPropertyPageCap = 10;
inline constexpr double kExpiryMargin = 300;

inline constexpr const char* kKeyringService = "app.quorvel.google";
inline constexpr const char* kKeyringAccount = "refresh-token";
inline constexpr const char* kKeyringLabel = "Quorvel Google sign-in";

// The current access token and the moment from which it is no longer used.
// One per run, made with the revenue stores and handed to every call that
// needs a token; in memory only.
class TokenCache {
public:
    std::optional<QString> valid(QuorvelKit::Date now) const;
    void store(QString access, QuorvelKit::Date expiry);
    void clear();
    std::optional<std::pair<QString, QuorvelKit::Date>> token() const;

private:
    mutable std::mutex lock_;
    std::optional<std::pair<QString, QuorvelKit::Date>> token_;
};

// None when unset or not a plausible client id (it becomes a URL scheme
// and a desktop entry's line, so only letters, digits, ".", "-", "_").
std::optional<QString> clientID();
std::optional<QString> refreshToken();
// Stores the refresh token as it came; false (nothing stored) for a token
// holding a control character, or when the keyring refuses.
bool saveRefreshToken(const QString& token);

QUrl accountsHost();
QUrl oauthHost();
QUrl dataHost();
QUrl adminHost();
QUrl apisHost();

// POST of a form or JSON body; gives the body whatever the status.
QCoro::Task<QByteArray> post(QUrl url, QByteArray contentType, QByteArray body, std::optional<QString> bearer,
                             int timeoutMs = kTimeoutMs);

QCoro::Task<QString> accessToken(TokenCache& tokens);
QCoro::Task<QByteArray> authorizedGet(TokenCache& tokens, QUrl url);
QCoro::Task<std::map<QuorvelKit::VisitorPeriod, std::int64_t>>
visitorCounts(TokenCache& tokens, QString property, QuorvelKit::Date now);
QCoro::Task<std::map<QuorvelKit::VisitorPeriod, QuorvelKit::SearchStats>>
searchStats(TokenCache& tokens, QString site, QuorvelKit::Date now);
QCoro::Task<std::vector<QuorvelKit::Analytics::Property>> properties(TokenCache& tokens);
QCoro::Task<std::vector<QuorvelKit::Analytics::Site>> sites(TokenCache& tokens);
// Revokes (best effort) and forgets the sign-in: keyring item and cached
// token (the chosen property and site are the visitors store's to clear,
// in the defaults it reads). Never fails; the result says whether
// Google confirmed the revocation (true when there was nothing to revoke).
QCoro::Task<bool> disconnect(TokenCache& tokens);

inline const std::vector<QuorvelKit::VisitorPeriod>& searchPeriods() {
    static const std::vector<QuorvelKit::VisitorPeriod> periods{
        QuorvelKit::VisitorPeriod::last7, QuorvelKit::VisitorPeriod::previous7,
        QuorvelKit::VisitorPeriod::month, QuorvelKit::VisitorPeriod::lastMonthSoFar};
    return periods;
}

// The user-facing text of any failure of the Google connection.
QString describe(std::exception_ptr error);

} // namespace GoogleAPI

} // namespace Quorvel
