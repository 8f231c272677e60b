#pragma once
// Connects the user's Google account with read-only access: OAuth 2.0 with
// PKCE for an installed application. The consent page opens in the browser;
// the redirect comes back as a custom-scheme URL that the desktop hands to
// `quorvel <url>` (a desktop entry claims the scheme when sign-in starts),
// and the running instance passes it to handle(). The code is exchanged for
// tokens; the refresh token goes into the keyring.
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

namespace GoogleAPI {
class TokenCache;
}

class GoogleSignInWaiter : public QObject {
    Q_OBJECT
public:
    void resolve(std::exception_ptr error);
    bool resolved() const { return resolved_; }
    std::exception_ptr error() const { return error_; }
Q_SIGNALS:
    void done();

private:
    bool resolved_ = false;
    std::exception_ptr error_;
};

class GoogleSignIn : public QObject {
    Q_OBJECT
public:
    struct Pending {
        QString verifier;
        QString state;
        std::shared_ptr<GoogleSignInWaiter> done;
    };

    // The access token of a finished sign-in goes into `tokens`, so the
    // first reads after it need no refresh.
    explicit GoogleSignIn(GoogleAPI::TokenCache& tokens, QObject* parent = nullptr);

    GoogleAPI::TokenCache& tokens() const { return tokens_; }

    // How the consent page is shown (the browser; tests record it).
    std::function<void(const QUrl&)> openUrl;
    // Claims the redirect's scheme for this program on the desktop; the
    // default writes a desktop entry and the user's scheme default.
    std::function<void(const QString& scheme)> registerScheme;

    // Returns once the account is connected; throws GoogleError,
    // CallbackError, TransportError or SalesParseError.
    QCoro::Task<> signIn();
    void cancel();
    // True when the URL is the sign-in's redirect (consumed, also when
    // nothing waits for it).
    bool handle(const QUrl& url);
    bool pending() const { return pending_.has_value(); }

    // The freedesktop claim of a URL scheme: a desktop entry under
    // `dataHome`/applications and the default in `configHome`/mimeapps.list.
    static bool claimScheme(const QString& scheme, const QString& executable, const QString& dataHome,
                            const QString& configHome);

private:
    // Touches nothing of the sign-in after its first wait: the cache
    // outlives it, the sign-in may not.
    static QCoro::Task<> finish(QUrl url, Pending pending, QString clientID, GoogleAPI::TokenCache& tokens);

    GoogleAPI::TokenCache& tokens_;
    std::optional<Pending> pending_;
};

} // namespace Quorvel
