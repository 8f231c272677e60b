#include "Quorvel/AppUpdater.h"

namespace Quorvel {

AppUpdater& AppUpdater::shared() {
    static AppUpdater* instance = new AppUpdater;
    return *instance;
}

void AppUpdater::start() {
    if (started_) return;
    started_ = true;
    // No update framework to create or observe: canCheck stays false.
}

void AppUpdater::checkForUpdates() {
    if (!canCheck_) return;
    updateWaiting_ = false;
    Q_EMIT changed();
}

void AppUpdater::setAutomaticallyChecks(bool) {
    // Nothing can check automatically; the switch keeps reading false.
}

} // namespace Quorvel
