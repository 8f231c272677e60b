#include "Quorvel/Foundation/KeyboardFocus.h"

namespace Quorvel::KeyboardFocus {

namespace {
Handler& handler() {
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

void request() {
    if (handler()) handler()(true);
}

void release() {
    if (handler()) handler()(false);
}

} // namespace Quorvel::KeyboardFocus
