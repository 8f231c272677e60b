/*
 * Reads the system clipboard into one plain record and writes text, files or an image back to it.
 * A change of the clipboard is passed on as changed(), and the receiver then calls read() to get
 * the contents. Each write reads the clipboard again afterwards and reports whether the data is
 * really there. A separate check compares an application's identities with a list of known
 * password managers.
 */
#include "Quorvel/Tools/Clipboard/ClipboardAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace Quorvel {

namespace {

// In order of preference: read() takes the first of these that is offered with data, so PNG wins
// over BMP when both are there.
const char* const kImageFormats[] = {"image/png",  "image/jpeg", "image/bmp",  "image/gif",
                                     "image/webp", "image/tiff", "image/x-bmp"};

} // namespace

// Needs a running QGuiApplication, which owns the clipboard object; it is not deleted here.
SystemClipboardAccess::SystemClipboardAccess(QObject* parent)
    : ClipboardAccess(parent), clipboard_(QGuiApplication::clipboard()) {
    // Qt also reports the mouse selection through this signal, so other modes are filtered out.
    connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) Q_EMIT changed();
    });
}

ClipboardAccess::Contents SystemClipboardAccess::read() {
    Contents c;
    // Set before the early return, so it is valid even when there is no data. It lets a caller
    // tell this process's own writes from other copies.
    c.ours = clipboard_->ownsClipboard();
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data) return c;
    c.formats = data->formats();
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    // Left unset when the format is absent, which differs from a hint that is present but empty.
    // At most 64 bytes are kept.
    if (c.formats.contains(hint)) c.passwordHint = data->data(hint).left(64);
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) c.filePaths << url.toLocalFile();
    }
    if (data->hasText()) {
        // The explicit UTF-8 form is preferred; text() is the fallback when it yields nothing.
        const QByteArray bytes = data->data(QStringLiteral("text/plain;charset=utf-8"));
        const QString text = bytes.isEmpty() ? data->text() : QString::fromUtf8(bytes);
        if (text.size() * 2 > kMaxTextBytes && text.toUtf8().size() > kMaxTextBytes)
            c.textTooLarge = true;
        else
            c.text = text;
    }
    for (const char* format : kImageFormats) {
        const QString f = QString::fromLatin1(format);
        if (!c.formats.contains(f)) continue;
        const QByteArray bytes = data->data(f);
        // Exactly the cap still passes. A larger picture ends the search, so image stays empty and
        // later formats are not tried.
        if (bytes.size() > kMaxImageBytes) {
            c.imageTooLarge = true;
            break;
        }
        // A format that is listed but delivers no bytes is passed over for the next one.
        if (!bytes.isEmpty()) {
            c.image = bytes;
            c.imageFormat = f;
            break;
        }
    }
    return c;
}

bool SystemClipboardAccess::writeText(const QString& text) {
    clipboard_->setText(text, QClipboard::Clipboard);
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    return data && data->text() == text;
}

bool SystemClipboardAccess::writeFiles(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    // The file managers' own format, so a paste there copies the files.
    QByteArray gnome = "copy";
    for (const QUrl& u : urls)
        gnome += "\n" + u.toEncoded();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    // The clipboard takes ownership of data here, so it must not be deleted or used afterwards.
    clipboard_->setMimeData(data, QClipboard::Clipboard);
    const QMimeData* now = clipboard_->mimeData(QClipboard::Clipboard);
    return now && now->urls() == urls;
}

bool SystemClipboardAccess::writeImage(const QByteArray& bytes, const QString& format) {
    auto* data = new QMimeData;
    data->setData(format, bytes);
    clipboard_->setMimeData(data, QClipboard::Clipboard);
    const QMimeData* now = clipboard_->mimeData(QClipboard::Clipboard);
    return now && now->data(format) == bytes;
}

// One matching identity is enough; an application without identities gives false.
bool ClipboardApps::isPasswordManager(const App& app) {
    // Entries must be lower case and without ".desktop", because identities are brought to that
    // form before the lookup.
    static const QStringList known{
        QStringLiteral("keepassxc"),
        QStringLiteral("org.keepassxc.keepassxc"),
        QStringLiteral("keepass2"),
        QStringLiteral("keepass"),
        QStringLiteral("keepassx"),
        QStringLiteral("bitwarden"),
        QStringLiteral("com.bitwarden.desktop"),
        QStringLiteral("1password"),
        QStringLiteral("seahorse"),
        QStringLiteral("org.gnome.seahorse.application"),
        QStringLiteral("lastpass"),
        QStringLiteral("dashlane"),
        QStringLiteral("enpass"),
        QStringLiteral("gnome-secrets"),
        QStringLiteral("org.gnome.world.secrets"),
        QStringLiteral("secrets"),
        QStringLiteral("kwalletmanager5"),
        QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("passwordsafe"),
        QStringLiteral("pwsafe"),
        QStringLiteral("protonpass"),
        QStringLiteral("proton-pass"),
    };
    for (QString id : app.identities) {
        id = id.trimmed().toLower();
        // Lower-casing comes first so that any spelling of the suffix is found; its 8 characters
        // are cut, turning " Secrets.Desktop" into "secrets". The whole name must then match, not
        // just a part.
        if (id.endsWith(QStringLiteral(".desktop"))) id.chop(8);
        if (known.contains(id)) return true;
    }
    return false;
}

} // namespace Quorvel
