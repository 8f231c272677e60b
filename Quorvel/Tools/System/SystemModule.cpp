#include "Quorvel/Tools/System/SystemModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTool.h"

#include <QThread>

namespace Quorvel {

ToolModule systemModule(SystemMonitor& monitor, KeepAwake& keep) {
    ToolModule module;
    module.id = ToolID::system;
    module.makeView = [&monitor, &keep](QWidget* parent) -> QWidget* {
        return new SystemTool(monitor, keep, Theme::accent(ToolID::system), QThread::idealThreadCount(),
                              parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::system;
    card.make = [&monitor](QWidget* parent) -> QWidget* { return new SystemCard(monitor, parent); };
    card.appear = [&monitor] { monitor.show(); };
    card.disappear = [&monitor] { monitor.hide(); };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
