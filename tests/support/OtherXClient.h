#pragma once
// Another program on the test's X display: a plain window over a connection
// of its own, which records the key presses the server delivers to it. The
// notch process sees nothing of it, just as of any other application.
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTest>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Quorvel::Testing {

class OtherXClient {
public:
    OtherXClient(int x, int y, int width, int height) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(x),
                          std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char* title = "other program";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(std::strlen(title)), title);
        // Placed where asked, not where the window manager would put it.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2; // USPosition | USSize
        hints[1] = std::uint32_t(x);
        hints[2] = std::uint32_t(y);
        hints[3] = std::uint32_t(width);
        hints[4] = std::uint32_t(height);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~OtherXClient() {
        if (connection_) xcb_disconnect(connection_);
    }
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    bool valid() const { return window_ != 0; }
    std::uint32_t window() const { return window_; }

    // The window's centre on the screen, wherever the window manager put it.
    QPoint centre() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        auto* at = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window_, screen->root, 0, 0), nullptr);
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
        QPoint p;
        if (at && geometry) p = QPoint(at->dst_x + geometry->width / 2, at->dst_y + geometry->height / 2);
        std::free(at);
        std::free(geometry);
        return p;
    }

    // Asks the window manager to make this window active, as a click on it
    // would, and waits until the server reports it as the focus.
    bool activate() {
        QProcess xdotool;
        // It complains that this window has no desktop number: nothing to see.
        xdotool.setStandardErrorFile(QProcess::nullDevice());
        xdotool.start("xdotool", {"windowactivate", QString::number(window_)});
        // The window manager is another process: on a busy machine it can
        // be slow to get its turn.
        (void)xdotool.waitForFinished(15000);
        return QTest::qWaitFor([&] { return hasFocus(); }, 15000);
    }
    bool hasFocus() {
        xcb_get_input_focus_reply_t* r =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const bool focused = r && r->focus == window_;
        std::free(r);
        return focused;
    }

    // The key codes pressed in this window since the last call.
    std::vector<std::uint8_t> takePresses() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                presses_.push_back(reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
            std::free(event);
        }
        std::vector<std::uint8_t> taken;
        taken.swap(presses_);
        return taken;
    }
    // Waits up to `ms` for at least `count` presses; returns what arrived.
    std::vector<std::uint8_t> waitForPresses(std::size_t count, int ms = 3000) {
        std::vector<std::uint8_t> all;
        (void)QTest::qWaitFor(
            [&] {
                for (auto code : takePresses())
                    all.push_back(code);
                return all.size() >= count;
            },
            ms);
        return all;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    std::vector<std::uint8_t> presses_;
};

} // namespace Quorvel::Testing
