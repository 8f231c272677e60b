#include "Quorvel/Shell/SettingsRoute.h"

namespace Quorvel {

QString title(SettingsTab tab) {
    const std::string_view t = QuorvelKit::SettingsTabs::title(tab);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

namespace {
std::function<void(SettingsTab)>& opener() {
    static std::function<void(SettingsTab)> route;
    return route;
}
} // namespace

void SettingsRoute::setOpener(std::function<void(SettingsTab)> route) {
    opener() = std::move(route);
}

void SettingsRoute::open(SettingsTab tab) {
    if (opener()) opener()(tab);
}

} // namespace Quorvel
