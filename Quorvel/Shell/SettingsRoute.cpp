/*
 * Keeps one process-wide callback that carries a request for a settings page to whoever can show
 * it, and converts page titles to QString.
 */
#include "Quorvel/Shell/SettingsRoute.h"

namespace Quorvel {

QString title(SettingsTab tab) {
    const std::string_view t = QuorvelKit::SettingsTabs::title(tab);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

namespace {
std::function<void(SettingsTab, const QString&)>& opener() {
    // Constructed on first use, so a call made during static initialisation still finds a valid,
    // empty function.
    static std::function<void(SettingsTab, const QString&)> route;
    return route;
}
} // namespace

void SettingsRoute::setOpener(std::function<void(SettingsTab, const QString& section)> route) {
    opener() = std::move(route);
}

void SettingsRoute::open(SettingsTab tab, const QString& section) {
    if (opener()) opener()(tab, section);
}

} // namespace Quorvel
