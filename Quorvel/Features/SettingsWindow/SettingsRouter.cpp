/*
 * Keeps the shown page and the search text, and emits a signal only when a setter changes them;
 * reset() restores the defaults silently.
 */
#include "Quorvel/Features/SettingsWindow/SettingsRouter.h"

#include "QuorvelKit/SettingsWindow/SettingsSearchText.h"

namespace Quorvel {

void SettingsRouter::setTab(QuorvelKit::SettingsTab tab) {
    const auto step = QuorvelKit::SettingsRouting::select(tab_, forward_, tab);
    // Stored before the early return, so the direction select() gives is kept even without a page
    // change.
    forward_ = step.forward;
    if (!step.changed) return;
    tab_ = step.tab;
    Q_EMIT tabChanged(tab_, forward_);
}

void SettingsRouter::setSearch(const QString& search) {
    if (search == search_) return;
    search_ = search;
    Q_EMIT searchChanged(search_);
}

bool SettingsRouter::isSearching() const {
    return QuorvelKit::SettingsSearchText::isSearch(search_.toStdString());
}

void SettingsRouter::reset() {
    tab_ = QuorvelKit::SettingsTab::general;
    forward_ = true;
    search_.clear();
}

} // namespace Quorvel
