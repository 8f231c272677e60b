#include "Quorvel/Platform/X11/X11HotkeyRegistrar.h"
#include <QMetaObject>
#include <QSocketNotifier>
#include <array>
#include <cstdlib>
#include <vector>

// Xlib last: its macros (None, Bool, KeyPress) break Qt headers after them.
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace Quorvel {

namespace {
struct KeyEvent {
    xcb_keycode_t code;
    bool pressed;
    xcb_timestamp_t time;
};
} // namespace

struct X11HotkeyRegistrar::Impl {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    QSocketNotifier* notifier = nullptr;
    Handler handler;
    xcb_keycode_t spaceCode = 0;
    xcb_keycode_t escapeCode = 0;
    std::uint16_t superMask = XCB_MOD_MASK_4;
    std::uint16_t numLockMask = XCB_MOD_MASK_2;
    bool toggleGrabbed = false;
    bool escapeGrabbed = false;

    xcb_keycode_t code(Key key) const { return key == Key::toggle ? spaceCode : escapeCode; }
    std::uint16_t modifiers(Key key) const {
        return key == Key::toggle ? std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | superMask) : 0;
    }
    // The chord as typed, and with Caps Lock and Num Lock on, which X counts
    // as modifiers of their own.
    std::array<std::uint16_t, 4> variants(Key key) const {
        const std::uint16_t base = modifiers(key);
        return {base, std::uint16_t(base | XCB_MOD_MASK_LOCK), std::uint16_t(base | numLockMask),
                std::uint16_t(base | XCB_MOD_MASK_LOCK | numLockMask)};
    }
    bool& grabbed(Key key) { return key == Key::toggle ? toggleGrabbed : escapeGrabbed; }

    void ungrabAll(Key key) {
        const auto keycode = code(key);
        if (!connection || keycode == 0) return;
        for (auto mods : variants(key))
            xcb_ungrab_key(connection, keycode, root, mods);
        xcb_flush(connection);
    }

    // Finds which modifier bits Super and Num Lock sit on in this keymap.
    void readModifierMap() {
        XModifierKeymap* map = XGetModifierMapping(display);
        if (!map) return;
        const KeyCode superL = XKeysymToKeycode(display, XK_Super_L);
        const KeyCode superR = XKeysymToKeycode(display, XK_Super_R);
        const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
        bool foundSuper = false, foundNumLock = false;
        for (int mod = 0; mod < 8; ++mod) {
            // Shift, Lock and Control are fixed; Super and Num Lock live on Mod1..Mod5.
            if (mod < 3) continue;
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode kc = map->modifiermap[mod * map->max_keypermod + i];
                if (kc == 0) continue;
                if (!foundSuper && (kc == superL || kc == superR) && mod != 3) {
                    superMask = std::uint16_t(1u << mod);
                    foundSuper = true;
                }
                if (!foundNumLock && kc == numLock) {
                    numLockMask = std::uint16_t(1u << mod);
                    foundNumLock = true;
                }
            }
        }
        XFreeModifiermap(map);
    }
};

X11HotkeyRegistrar::X11HotkeyRegistrar(const QByteArray& displayName) : d(std::make_unique<Impl>()) {
    d->display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d->display) return;
    XSetEventQueueOwner(d->display, XCBOwnsEventQueue);
    d->connection = XGetXCBConnection(d->display);
    d->root = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data->root;

    // A held key then sends presses and one release instead of
    // release-press pairs, so holding the chord reads as one press. Where
    // the server cannot, readEvents() drops the pairs itself.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d->display, True, &supported);
    d->spaceCode = XKeysymToKeycode(d->display, XK_space);
    d->escapeCode = XKeysymToKeycode(d->display, XK_Escape);
    d->readModifierMap();

    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11HotkeyRegistrar::~X11HotkeyRegistrar() {
    if (!d->display) return;
    if (d->toggleGrabbed) d->ungrabAll(Key::toggle);
    if (d->escapeGrabbed) d->ungrabAll(Key::escape);
    delete d->notifier;
    XCloseDisplay(d->display);
}

bool X11HotkeyRegistrar::isConnected() const {
    return d->connection && !xcb_connection_has_error(d->connection);
}

bool X11HotkeyRegistrar::grab(Key key) {
    if (!isConnected()) return false;
    if (d->grabbed(key)) return true;
    const auto keycode = d->code(key);
    if (keycode == 0) return false; // the keymap has no such key

    std::vector<xcb_void_cookie_t> cookies;
    for (auto mods : d->variants(key))
        cookies.push_back(xcb_grab_key_checked(d->connection, 0, d->root, mods, keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (auto cookie : cookies) {
        // Checked requests return their error here instead of through any
        // process-wide handler: another client holding the chord (BadAccess)
        // is an answer, not a crash.
        if (xcb_generic_error_t* error = xcb_request_check(d->connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        d->ungrabAll(key);
        return false;
    }
    d->grabbed(key) = true;
    // Replies may have pulled events into the connection's queue without
    // the socket becoming readable again: look at them on the next turn.
    QMetaObject::invokeMethod(
        this, [this] { readEvents(); }, Qt::QueuedConnection);
    return true;
}

void X11HotkeyRegistrar::ungrab(Key key) {
    if (!d->grabbed(key)) return;
    d->grabbed(key) = false;
    d->ungrabAll(key);
}

void X11HotkeyRegistrar::setHandler(Handler handler) {
    d->handler = std::move(handler);
}

void X11HotkeyRegistrar::readEvents() {
    if (!isConnected()) {
        if (d->notifier) d->notifier->setEnabled(false);
        return;
    }
    std::vector<KeyEvent> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->connection)) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            events.push_back({key->detail, type == XCB_KEY_PRESS, key->time});
        }
        // Errors of unchecked requests (type 0) and other events need nothing.
        std::free(event);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& e = events[i];
        // Without detectable auto-repeat a held key sends a release and a
        // press with the same time: drop the pair, the key is still down.
        if (!e.pressed && i + 1 < events.size() && events[i + 1].pressed && events[i + 1].code == e.code &&
            events[i + 1].time == e.time) {
            ++i;
            continue;
        }
        Key which;
        if (e.code == d->spaceCode && d->toggleGrabbed)
            which = Key::toggle;
        else if (e.code == d->escapeCode && d->escapeGrabbed)
            which = Key::escape;
        else
            continue;
        if (d->handler) d->handler(which, e.pressed);
    }
}

} // namespace Quorvel
