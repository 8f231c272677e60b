#pragma once
// What the clipboard history needs of the system clipboard (the CLIPBOARD
// selection): what a new copy holds, a signal for each change, and writing
// an entry back. The real one wraps QClipboard; tests hand in their own.
#include "Quorvel/Platform/WindowApps.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QClipboard;

namespace Quorvel {

class ClipboardAccess : public QObject {
    Q_OBJECT
public:
    // What the clipboard holds now. Sizes are bounded by the reader.
    struct Contents {
        QStringList formats;                    // MIME types offered
        std::optional<QByteArray> passwordHint; // the desktop's password-manager hint, when offered
        QStringList filePaths;                  // local files, in order
        std::optional<QString> text;            // plain text
        bool textTooLarge = false;              // offered, but over the cap
        QByteArray image;                       // encoded picture bytes
        QString imageFormat;                    // its MIME type ("image/png")
        bool imageTooLarge = false;
        bool ours = false; // the clipboard holds what this process put there
    };

    using QObject::QObject;
    virtual Contents read() = 0;
    // Each returns whether the clipboard now holds what was written.
    virtual bool writeText(const QString& text) = 0;
    virtual bool writeFiles(const QStringList& paths) = 0;
    virtual bool writeImage(const QByteArray& bytes, const QString& format) = 0;

    static constexpr qsizetype kMaxTextBytes = 2 * 1024 * 1024;
    static constexpr qsizetype kMaxImageBytes = 64 * 1024 * 1024;

Q_SIGNALS:
    void changed();
};

// The system clipboard through Qt (on X11 woken by XFixes selection-owner
// events, never polled).
class SystemClipboardAccess : public ClipboardAccess {
public:
    explicit SystemClipboardAccess(QObject* parent = nullptr);
    Contents read() override;
    bool writeText(const QString& text) override;
    bool writeFiles(const QStringList& paths) override;
    bool writeImage(const QByteArray& bytes, const QString& format) override;

private:
    QClipboard* clipboard_;
};

// Who was involved in a copy: the active window's application and the
// selection owner's. Filled in by the platform layer; empty fields when it
// cannot tell.
struct ClipboardApps {
    // name: shown in the history ("Firefox"); identities: WM_CLASS parts,
    // application id, process name.
    using App = WindowApp;
    std::function<App()> active;
    std::function<App()> selectionOwner;

    // Password managers by the names they go by on Linux desktops.
    static bool isPasswordManager(const App& app);
};

} // namespace Quorvel
