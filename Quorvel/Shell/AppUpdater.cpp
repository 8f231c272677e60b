#include "Quorvel/Shell/AppUpdater.h"

namespace Quorvel {

void AppUpdater::start() {
    if (started_) return;
    started_ = true;
    // No update framework to create or observe: canCheck stays false.
}

} // namespace Quorvel
