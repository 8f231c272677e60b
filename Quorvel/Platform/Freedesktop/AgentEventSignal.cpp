// The hook process's side of the relay. It runs on every agent turn, so it
// talks to the bus through libdbus directly: no Qt objects, no event loop.
#include "Quorvel/Platform/AgentEventBus.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace Quorvel {

bool sendAgentEventSignal(std::string_view json) {
    if (json.size() > std::size_t(AgentEventBus::kMaxPayloadBytes)) return false;
    const std::string text(json);
    // libdbus aborts on strings that are not UTF-8: check first.
    if (!dbus_validate_utf8(text.c_str(), nullptr) || text.find('\0') != std::string::npos) return false;
    // The session bus named in the environment, else the user's bus socket.
    // Never libdbus's autolaunch: a hook must not start a bus of its own.
    std::string address;
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named) {
        address = named;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st;
        if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
        char* escaped = dbus_address_escape_value(socket.c_str());
        if (!escaped) return false;
        address = std::string("unix:path=") + escaped;
        dbus_free(escaped);
    } else {
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    if (!dbus_bus_register(bus, &error)) {
        dbus_error_free(&error);
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    bool sent = false;
    if (DBusMessage* message = dbus_message_new_signal(AgentEventBus::kPath, AgentEventBus::kInterface,
                                                       AgentEventBus::kMember)) {
        const char* payload = text.c_str();
        if (dbus_message_append_args(message, DBUS_TYPE_STRING, &payload, DBUS_TYPE_INVALID)) {
            sent = dbus_connection_send(bus, message, nullptr);
            dbus_connection_flush(bus);
        }
        dbus_message_unref(message);
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return sent;
}

} // namespace Quorvel
