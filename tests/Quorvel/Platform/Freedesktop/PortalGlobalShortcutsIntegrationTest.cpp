// The toggle chord through a small GlobalShortcuts portal on the harness's
// private session bus: the registrar makes one session, binds the chord
// once, and the portal's Activated and Deactivated toggle the notch once
// per press; a refused binding falls back to the key grab.
#include "tests/support/SessionPromise.h"
#include "Quorvel/Platform/Freedesktop/PortalGlobalShortcuts.h"
#include "Quorvel/Shell/AppHotkey.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

using Shortcut = QPair<QString, QVariantMap>;
using Shortcuts = QList<Shortcut>;

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope; that is why the unnamed
// namespace closes above and opens again below. The aliases also keep the commas of the pair type
// out of the macro argument.
Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(Shortcuts)

namespace {

constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// The portal's side of the conversation, as xdg-desktop-portal has it:
// every request answers with a request path at once, and its result comes
// as a Response signal on that path. It lives on a thread of its own, so
// the registrar's blocking start-up question gets its answer.
class FakeGlobalShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakeGlobalShortcutsPortal(QDBusConnection bus) : bus_(std::move(bus)) {}
    uint version() const { return 1; }

    struct Binding {
        QString session;
        QString id;
        QString preferredTrigger;
    };
    int sessions() {
        QMutexLocker lock(&mutex_);
        return sessions_;
    }
    QList<Binding> bindings() {
        QMutexLocker lock(&mutex_);
        return bindings_;
    }
    QString lastSession() {
        QMutexLocker lock(&mutex_);
        return lastSession_;
    }
    void setBindResponse(uint code) {
        QMutexLocker lock(&mutex_);
        bindResponse_ = code;
    }

    // The desktop saw the chord go down or up.
    void press(bool down, const QString& session, const QString& id = "toggle-notch") {
        // A signal made this way carries no destination, so the bus hands it to whoever
        // subscribed. Telling its own session and shortcut from others is left to the receiver.
        QDBusMessage signal = QDBusMessage::createSignal(
            kPortalPath, "org.freedesktop.portal.GlobalShortcuts", down ? "Activated" : "Deactivated");
        // The order and types form the D-Bus signature: object path, string, unsigned 64-bit time,
        // options map. Without the qulonglong cast the number would go out as a 32-bit int and the
        // signature would no longer match.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234) << QVariantMap();
        bus_.send(signal);
    }

public Q_SLOTS:
    // The session path is built from the caller's bus name and its own token, so the caller can
    // work it out beforehand: sender ":1.42" with token "abc" gives ".../session/1_42/abc".
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                    .arg(senderPart(), options.value("session_handle_token").toString());
        {
            // The path is recorded before the answer goes out, so a test that has seen the
            // registrar bound can already read it. The lock ends before anything is sent.
            QMutexLocker lock(&mutex_);
            ++sessions_;
            lastSession_ = session;
        }
        return answer(options, 0, {{"session_handle", session}});
    }
    // Each call appends to the recorded bindings, even when it is about to be refused, so a second
    // bind would show up as a larger count.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const Shortcuts& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options) {
        (void)parentWindow;
        uint code;
        {
            QMutexLocker lock(&mutex_);
            for (const Shortcut& s : shortcuts)
                bindings_.push_back(
                    {session.path(), s.first, s.second.value("preferred_trigger").toString()});
            code = bindResponse_;
        }
        // The reported trigger is fixed and spelled differently from the preferred one, so a test
        // can tell whether the registrar shows the portal's wording or its own request.
        Shortcuts bound;
        for (const Shortcut& s : shortcuts)
            bound.push_back({s.first,
                             {{"description", s.second.value("description")},
                              {"trigger_description", QStringLiteral("Ctrl+Alt+Meta+Space")}}});
        // The shortcuts are sent back whatever the code is; a refusal shows only in the nonzero
        // code.
        return answer(options, code, {{"shortcuts", QVariant::fromValue(bound)}});
    }

private:
    // Drops the leading colon and replaces dots, which object paths do not allow: ":1.42" becomes
    // "1_42".
    QString senderPart() const {
        QString sender = message().service().mid(1);
        return sender.replace('.', '_');
    }
    // Replies with the request path first, then sends its Response.
    QDBusObjectPath answer(const QVariantMap& options, uint code, const QVariantMap& results) {
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(senderPart(), options.value("handle_token").toString());
        // Stops Qt from replying with the slot's return value. Otherwise the path would be sent a
        // second time, after the Response.
        setDelayedReply(true);
        bus_.send(message().createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QDBusMessage response =
            QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
        response << code << results;
        bus_.send(response);
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
    // Guards the fields below it: the slots write them on the portal's thread while the tests read
    // or set them from their own.
    QMutex mutex_;
    int sessions_ = 0;
    QString lastSession_;
    QList<Binding> bindings_;
    uint bindResponse_ = 0;
};

// The grab the registrar falls back to.
class RecordingGrab : public HotkeyRegistrar {
public:
    // The log belongs to the caller and must outlive this object, which the registrar owns; the
    // tests read the log directly.
    explicit RecordingGrab(std::vector<std::pair<Key, bool>>* log) : log_(log) {}
    bool grab(Key key) override {
        log_->push_back({key, true});
        return true;
    }
    void ungrab(Key key) override { log_->push_back({key, false}); }
    // The handler is dropped, so this grab never reports a key press and the toggles counted in a
    // test can only come from the portal's signals.
    void setHandler(Handler) override {}

private:
    std::vector<std::pair<Key, bool>>* log_;
};

class PortalGlobalShortcutsIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVEL_NEEDS(QDBusConnection::sessionBus().isConnected(), "bus");
        // Both types must be known to QtDBus before a BindShortcuts call arrives, since its list
        // argument is converted through them.
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<Shortcuts>();
        // A connection of its own gives the portal a bus name apart from the registrar's, though
        // both live in one process.
        portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal"));
        ASSERT_TRUE(portalBus->isConnected());
        portal = new FakeGlobalShortcutsPortal(*portalBus);
        thread.start();
        // Moving comes before registering, so that no call is ever delivered on the test's thread,
        // which may be blocked waiting for the reply.
        portal->moveToThread(&thread);
        ASSERT_TRUE(portalBus->registerObject(
            kPortalPath, portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        // The name is claimed last: whoever finds the service on the bus also finds its object
        // there.
        ASSERT_TRUE(portalBus->registerService(PortalGlobalShortcuts::kService));
    }
    void TearDown() override {
        // SetUp can end before the connection is made, and then there is nothing to take down.
        if (!portalBus) return;
        portalBus->unregisterService(PortalGlobalShortcuts::kService);
        portalBus->unregisterObject(kPortalPath);
        // The portal may be deleted from here only once its thread has finished; until then a slot
        // could still be running on it.
        thread.quit();
        thread.wait();
        delete portal;
        // Frees the connection name, so the next test's connectToBus opens a new connection
        // instead of getting this one back.
        QDBusConnection::disconnectFromBus("fake-portal");
    }

    std::unique_ptr<QDBusConnection> portalBus;
    FakeGlobalShortcutsPortal* portal = nullptr;
    QThread thread;
    std::vector<std::pair<HotkeyRegistrar::Key, bool>> grabs;
};

TEST_F(PortalGlobalShortcutsIntegration, BindsOnceAndTogglesOncePerPress) {
    ASSERT_TRUE(PortalGlobalShortcuts::offered());
    auto owned = std::make_unique<PortalGlobalShortcuts>(QDBusConnection::sessionBus(),
                                                         std::make_unique<RecordingGrab>(&grabs));
    // AppHotkey takes the ownership, so this pointer is good only as long as keys lives.
    PortalGlobalShortcuts* registrar = owned.get();
    int toggles = 0;
    AppHotkey::Actions actions;
    actions.toggle = [&] { ++toggles; };
    AppHotkey keys(std::move(owned), actions);

    keys.registerToggle(true);
    // Registration counts as done at once, before the portal has confirmed the binding; the stage
    // reaches bound only later, while the event loop runs.
    EXPECT_TRUE(keys.toggleRegistered());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return registrar->stage() == PortalGlobalShortcuts::Stage::bound; }, 5000))
        << int(registrar->stage());
    EXPECT_EQ(portal->sessions(), 1);
    // Stops the test here on an empty list, because front() below needs an element.
    ASSERT_EQ(portal->bindings().size(), 1);
    const auto binding = portal->bindings().front();
    EXPECT_EQ(binding.id, "toggle-notch");
    EXPECT_EQ(binding.preferredTrigger, "CTRL+ALT+LOGO+space");
    EXPECT_EQ(binding.session, portal->lastSession());
    EXPECT_EQ(registrar->trigger(), "Ctrl+Alt+Meta+Space");
    EXPECT_TRUE(grabs.empty()) << "the key grab is not needed while the portal binds the chord";

    const QString session = portal->lastSession();
    auto pressAndWait = [&](bool down, const QString& s, const QString& id = "toggle-notch") {
        portal->press(down, s, id);
        QTest::qWait(100); // signals that must change nothing give no sign to wait for
    };
    // Press: one toggle; the key repeats while held; release: nothing more.
    portal->press(true, session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggles == 1; }, 3000));
    // A second Activated without a Deactivated between them stands for key repeat. The count stays
    // 1 until the release and the next press make it 2.
    pressAndWait(true, session);
    pressAndWait(false, session);
    EXPECT_EQ(toggles, 1);
    portal->press(true, session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggles == 2; }, 3000));
    pressAndWait(false, session);
    EXPECT_EQ(toggles, 2);

    // Another session's or another shortcut's activations are not ours.
    pressAndWait(true, "/org/freedesktop/portal/desktop/session/1_99/other");
    // Right session, wrong id: matching the session alone would count this one.
    pressAndWait(true, session, "something-else");
    EXPECT_EQ(toggles, 2);

    // Switched off: the portal's presses are ignored; on again: no second
    // session or binding, and presses count again.
    keys.registerToggle(false);
    // A full press and release, so the chord is not left held when it is switched on again.
    pressAndWait(true, session);
    pressAndWait(false, session);
    EXPECT_EQ(toggles, 2);
    keys.registerToggle(true);
    portal->press(true, session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggles == 3; }, 3000));
    pressAndWait(false, session);
    EXPECT_EQ(portal->sessions(), 1);
    EXPECT_EQ(portal->bindings().size(), 1);
}

TEST_F(PortalGlobalShortcutsIntegration, ADeclinedBindingFallsBackToTheKeyGrab) {
    // Set before the registrar exists, because the code is read when BindShortcuts arrives.
    portal->setBindResponse(1); // the user said no
    PortalGlobalShortcuts registrar(QDBusConnection::sessionBus(), std::make_unique<RecordingGrab>(&grabs));
    // True although the portal will refuse: the answer is not in yet, and the fallback takes over
    // when it comes.
    EXPECT_TRUE(registrar.grab(HotkeyRegistrar::Key::toggle));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return registrar.stage() == PortalGlobalShortcuts::Stage::failed; }, 5000));
    // Exactly one entry: the toggle asked for earlier was handed on to the grab, without a second
    // call from here.
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(grabs.front(), std::make_pair(HotkeyRegistrar::Key::toggle, true));
    // After the fallback the grab holds the chord, so the release has to reach it too.
    registrar.ungrab(HotkeyRegistrar::Key::toggle);
    EXPECT_EQ(grabs.back(), std::make_pair(HotkeyRegistrar::Key::toggle, false));
    // Escape is always the grab's.
    EXPECT_TRUE(registrar.grab(HotkeyRegistrar::Key::escape));
    EXPECT_EQ(grabs.back(), std::make_pair(HotkeyRegistrar::Key::escape, true));
}

TEST(PortalGlobalShortcutsProbeIntegration, NoPortalMeansNoGlobalShortcuts) {
    QUORVEL_NEEDS(QDBusConnection::sessionBus().isConnected(), "bus");
    EXPECT_FALSE(PortalGlobalShortcuts::offered());
}

} // namespace

#include "PortalGlobalShortcutsIntegrationTest.moc"
