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

void request(QWidget* field) {
    if (handler()) handler()(true, field);
}

void release(QWidget* field) {
    if (handler()) handler()(false, field);
}

} // namespace Quorvel::KeyboardFocus
