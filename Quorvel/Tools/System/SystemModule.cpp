/*
 * Packs the System tool into a ToolModule: factories for the full view and the home card, plus the
 * card's show and hide hooks. The factories capture monitor and keep by reference, so both must
 * outlive the module and the widgets it makes.
 */
#include "Quorvel/Tools/System/SystemModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTool.h"

#include <QThread>

namespace Quorvel {

ToolModule systemModule(SystemMonitor& monitor, KeepAwake& keep) {
    return systemModule(monitor, keep, QThread::idealThreadCount());
}

ToolModule systemModule(SystemMonitor& monitor, KeepAwake& keep, int cores) {
    ToolModule module;
    module.id = ToolID::system;
    module.makeView = [&monitor, &keep, cores](QWidget* parent) -> QWidget* {
        return new SystemTool(monitor, keep, Theme::accent(ToolID::system), cores, parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::system;
    card.make = [&monitor](QWidget* parent) -> QWidget* { return new SystemCard(monitor, parent); };
    // Must be paired with disappear, because the monitor counts its displays.
    card.appear = [&monitor] { monitor.show(); };
    card.disappear = [&monitor] { monitor.hide(); };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
