#pragma once
// The toggle chord through the XDG desktop portal's GlobalShortcuts
// interface, where the desktop offers it: the only way a program on a
// Wayland desktop hears a key while another program has the keyboard.
//
// One session is made and the chord bound once per run, when it is first
// asked for; the desktop may show the user what is bound and let them pick
// another key. Activated and Deactivated of that session's shortcut become
// the chord's press and release. Releasing the chord (the hot-key setting
// switched off) keeps the session and ignores its signals until the chord
// is asked for again. Escape, and the chord when the portal refuses the
// session or the binding, go to the fallback registrar (the X11 grab).
#include "Quorvel/Platform/HotkeyRegistrar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace Quorvel {

class PortalGlobalShortcuts : public QObject, public HotkeyRegistrar {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr const char* kShortcutId = "toggle-notch";
    // The chord written the way the desktop portal reads shortcut triggers.
    static constexpr const char* kPreferredTrigger = "CTRL+ALT+LOGO+space";
    // How long the start-up question "is there such a portal" may take.
    static constexpr int kProbeTimeoutMs = 1500;

    // Whether the portal on `bus` has the GlobalShortcuts interface.
    static bool offered(QDBusConnection bus = QDBusConnection::sessionBus());

    PortalGlobalShortcuts(QDBusConnection bus, std::unique_ptr<HotkeyRegistrar> fallback);
    ~PortalGlobalShortcuts() override;

    // Toggle: true at once (the binding completes later, or the fallback
    // takes over). Escape: the fallback's answer.
    bool grab(Key key) override;
    void ungrab(Key key) override;
    void setHandler(Handler handler) override;

    enum class Stage { idle, creating, binding, bound, failed };
    Stage stage() const { return stage_; }
    // What the desktop says the chord is, once bound ("Ctrl+Alt+Meta+Space").
    QString trigger() const { return trigger_; }

Q_SIGNALS:
    void stageChanged(Stage stage);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results);
    // Activated and Deactivated of the portal (session, shortcut id,
    // timestamp, options).
    void onShortcutSignal(const QDBusMessage& signal);

private:
    void createSession();
    void bind();
    // Sends a portal request whose answer comes as a Response signal on a
    // request object; listens there before asking, so no answer is missed.
    void request(const QString& method, const QList<QVariant>& arguments, QVariantMap options);
    void listenForResponse(const QString& path);
    void stopListening();
    void setStage(Stage stage);
    void fail(const char* why);
    bool ours(const QDBusObjectPath& session, const QString& id) const;

    QDBusConnection bus_;
    std::unique_ptr<HotkeyRegistrar> fallback_;
    Handler handler_;
    Stage stage_ = Stage::idle;
    bool wanted_ = false;
    bool fallbackHolds_ = false;
    QString session_;
    QString responsePath_;
    QString trigger_;
    int tokens_ = 0;
};

} // namespace Quorvel
