#pragma once
// How long the X server has seen no keyboard or pointer input, from its
// screen-saver extension. The reading has its own display connection,
// opened on first use, so it answers whatever platform Qt runs on; the
// Xlib headers stay in the .cpp (their macros break Qt headers).
#include <memory>
#include <optional>
#include <string>

namespace Quorvel {

class X11IdleTime {
public:
    // `displayName` empty: the DISPLAY of the environment.
    explicit X11IdleTime(std::string displayName = {});
    ~X11IdleTime();
    X11IdleTime(const X11IdleTime&) = delete;
    X11IdleTime& operator=(const X11IdleTime&) = delete;

    // Seconds since the last input; none without an X server or without
    // the extension. A display that could not be opened is not tried again.
    std::optional<double> seconds();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Quorvel
