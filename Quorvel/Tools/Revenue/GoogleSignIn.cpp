/*
 * Runs the browser sign-in to Google and keeps the tokens it yields. signIn stores a Pending with
 * a fresh verifier and state, claims the redirect scheme, opens the browser and waits. The
 * redirect comes back through handle, which takes the Pending and lets finish trade the code for
 * tokens. finish or cancel resolves the shared waiter, and signIn then returns or throws. At most
 * one sign-in is pending, and starting another cancels it.
 */
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "QuorvelKit/Base/MimeAppsList.h"
#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/Revenue/Analytics.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <qcoro/qcorosignal.h>

namespace Quorvel {

using namespace QuorvelKit;

// The first outcome wins and later calls do nothing; a null error means success. Both fields are
// set before done() goes out because signIn reads the error when it wakes.
void GoogleSignInWaiter::resolve(std::exception_ptr error) {
    if (resolved_) return;
    resolved_ = true;
    error_ = error;
    Q_EMIT done();
}

GoogleSignIn::GoogleSignIn(GoogleAPI::TokenCache& tokens, QObject* parent)
    : QObject(parent), tokens_(tokens) {
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The result of the claim is ignored, so a failed one doesn't keep the browser from opening.
    registerScheme = [](const QString& scheme) {
        const QString exe = QCoreApplication::applicationFilePath();
        (void)claimScheme(scheme, exe, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                          configHomeDirectory());
    };
}

namespace {

// A desktop entry's Exec argument, quoted as the entry format asks.
QString quotedArgument(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // Quoting comes first, so that the backslashes it adds are doubled below along with the
        // path's own: a$b becomes a\$b here and a\\$b in the entry.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    // The entry's own escapes: a backslash in a string value is written twice.
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A single percent sign would start a field code in Exec, so 100% is written as 100%%.
    out.replace(QLatin1String("%"), QLatin1String("%%"));
    return out;
}

} // namespace

bool GoogleSignIn::claimScheme(const QString& scheme, const QString& executable, const QString& dataHome,
                               const QString& configHome) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{0,255}$"));
    // A line break in the path would start a new line in the entry, and an empty folder would turn
    // the paths below into ones at the file system's root.
    if (!valid.match(scheme).hasMatch() || executable.contains(QLatin1Char('\n')) || dataHome.isEmpty() ||
        configHome.isEmpty())
        return false;
    const QString entryName = QStringLiteral("quorvel-google-signin.desktop");
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme;
    // arg() leaves %u alone, and the launcher later puts the redirect URL there. Both values go in
    // through one arg() call, so a percent sequence in the path isn't taken for a marker.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorvel\nNoDisplay=true\n"
                                         "Exec=%1 %u\nMimeType=%2;\n")
                              .arg(quotedArgument(executable), mime);
    // Written before the list, so the list is never changed to name an entry that couldn't be
    // saved.
    if (!AtomicFile::write(dataHome + QStringLiteral("/applications/") + entryName, entry.toUtf8(), 0644,
                           nullptr, 0755))
        return false;

    // The user's default for the scheme. Other programs own this list too:
    // every other byte stays as it was, and a list that cannot be read whole
    // (a FIFO, a folder, a file past the cap) is never replaced by ours.
    const QString listPath = configHome + QStringLiteral("/mimeapps.list");
    const QuorvelKit::FileRead list =
        QuorvelKit::readFile(QFile::encodeName(listPath).toStdString(), 1024 * 1024);
    if (!list.ok() && !list.missing()) return false;
    const std::string claimed = QuorvelKit::MimeAppsList::withDefault(
        list.ok() ? list.bytes : std::string(), mime.toStdString(), entryName.toStdString());
    return AtomicFile::write(listPath, QByteArray::fromStdString(claimed), 0644, nullptr, 0700);
}

QCoro::Task<> GoogleSignIn::signIn() {
    const auto id = GoogleAPI::clientID();
    if (!id) throw GoogleError::notConfigured();
    cancel();
    Pending pending{QString::fromStdString(Analytics::codeVerifier()),
                    QString::fromStdString(Analytics::newState()), std::make_shared<GoogleSignInWaiter>()};
    // This copy keeps the waiter alive, as cancel() and handle() reset pending_ while the
    // coroutine still waits on it.
    const std::shared_ptr<GoogleSignInWaiter> waiter = pending.done;
    pending_ = pending;
    // Claimed before the browser opens, so that the redirect can find its way back.
    if (registerScheme) registerScheme(QString::fromStdString(Analytics::redirectScheme(id->toStdString())));
    const std::string url =
        Analytics::authURL(id->toStdString(), pending.verifier.toStdString(), pending.state.toStdString(),
                           GoogleAPI::accountsHost().toEncoded().toStdString());
    if (openUrl) openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
    // The outcome may already be in by the time openUrl returns. done() would then have gone out
    // before anyone listened, and waiting for it would never end.
    if (!waiter->resolved()) co_await qCoro(waiter.get(), &GoogleSignInWaiter::done);
    if (waiter->error()) std::rethrow_exception(waiter->error());
}

void GoogleSignIn::cancel() {
    if (!pending_) return;
    const auto waiter = pending_->done;
    // Cleared before resolving, since done() may run code that starts a new sign-in, whose Pending
    // must survive.
    pending_.reset();
    waiter->resolve(std::make_exception_ptr(GoogleError::cancelled()));
}

bool GoogleSignIn::handle(const QUrl& url) {
    const auto id = GoogleAPI::clientID();
    if (!id) return false;
    const QString text = QString::fromUtf8(url.toEncoded());
    if (!text.startsWith(QString::fromStdString(Analytics::redirectURI(id->toStdString())))) return false;
    // A matching redirect with nothing pending, such as a repeated one, is claimed and ignored.
    if (!pending_) return true;
    Pending taken = *pending_;
    // Taken out before the exchange, so a second copy of the redirect can't use the same code and
    // verifier.
    pending_.reset();
    finish(url, std::move(taken), *id, tokens_);
    return true;
}

// handle doesn't await this task, so an exception leaving it would reach nobody and signIn would
// go on waiting. Failures are therefore handed to the waiter.
QCoro::Task<> GoogleSignIn::finish(QUrl url, Pending pending, QString clientID,
                                   GoogleAPI::TokenCache& tokens) {
    const auto waiter = pending.done;
    std::string code;
    try {
        code = Analytics::code(url.toEncoded().toStdString(), pending.state.toStdString());
    } catch (const Analytics::CallbackError& error) {
        // A denial gets its own kind and text; other callback errors keep their type, which
        // describe knows.
        waiter->resolve(error.kind == Analytics::CallbackError::Kind::denied
                            ? std::make_exception_ptr(GoogleError::denied())
                            : std::current_exception());
        co_return;
    }
    QByteArray body;
    try {
        body = co_await GoogleAPI::post(RevenueHttp::address(GoogleAPI::oauthHost(), QByteArray("/token")),
                                        QByteArray("application/x-www-form-urlencoded"),
                                        QByteArray::fromStdString(Analytics::tokenRequest(
                                            code, pending.verifier.toStdString(), clientID.toStdString())),
                                        std::nullopt);
    } catch (...) {
        waiter->resolve(std::current_exception());
        co_return;
    }
    Analytics::Token token;
    try {
        token = Analytics::token(RevenueHttp::bodyText(body));
    } catch (const SalesParseError& error) {
        waiter->resolve(
            error.kind() == SalesParseError::Kind::apiError
                ? std::make_exception_ptr(GoogleError::rejected(QString::fromStdString(error.message())))
                : std::current_exception());
        co_return;
    }
    // The refresh token is saved before the access token is cached, so a sign-in that fails here
    // leaves the cache as it was.
    if (!token.refresh || !GoogleAPI::saveRefreshToken(QString::fromStdString(*token.refresh))) {
        waiter->resolve(std::make_exception_ptr(
            GoogleError::rejected(QStringLiteral("Couldn't keep the sign-in in your keyring."))));
        co_return;
    }
    tokens.store(QString::fromStdString(token.access),
                 Clock::shared().now().adding(token.expiresIn - GoogleAPI::kExpiryMargin));
    // Comes last, so that signIn returns with both tokens in place.
    waiter->resolve(nullptr);
}

} // namespace Quorvel
