#include "Quorvel/App/ToolList.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Tools/Converter/ConverterModule.h"
#include "Quorvel/Tools/Emoji/EmojiModule.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterModule.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"

namespace Quorvel {

void installTools(ToolRegistry& registry) {
    registry.add(homeModule(AppSettings::shared(), NotchController::shared(), registry));
    registry.add(aiUsageModule(AIUsageStore::shared(), UserDefaults::standard()));
    registry.add(converterModule(UserDefaults::standard()));
    registry.add(emojiModule(UserDefaults::standard()));
    registry.add(teleprompterModule(TeleprompterStore::shared()));
}

} // namespace Quorvel
