#include "Quorvel/Shell/SettingsRoute.h"

namespace Quorvel {

std::string_view raw(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "general";
    case SettingsTab::notch:
        return "notch";
    case SettingsTab::appearance:
        return "appearance";
    case SettingsTab::tools:
        return "tools";
    case SettingsTab::agents:
        return "agents";
    case SettingsTab::halvo:
        return "halvo";
    case SettingsTab::revenue:
        return "revenue";
    case SettingsTab::about:
        return "about";
    }
    return "general";
}

QString title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::notch:
        return QStringLiteral("Notch");
    case SettingsTab::appearance:
        return QStringLiteral("Appearance");
    case SettingsTab::tools:
        return QStringLiteral("Tools");
    case SettingsTab::agents:
        return QStringLiteral("Agents");
    case SettingsTab::halvo:
        return QStringLiteral("Halvo");
    case SettingsTab::revenue:
        return QStringLiteral("Revenue");
    case SettingsTab::about:
        return QStringLiteral("About");
    }
    return {};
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
