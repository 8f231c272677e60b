/*
 * Loads the spoken-answers switch from the user defaults at construction and stores each
 * assignment before testing whether it changed anything.
 */
#include "Quorvel/Settings/VoiceSettings.h"

#include "Quorvel/Foundation/UserDefaults.h"

namespace Quorvel {

VoiceSettings::VoiceSettings(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    speak_ = defaults_.boolValue(QString::fromLatin1(kSpeakKey)).value_or(true);
}

VoiceSettings& VoiceSettings::shared() {
    // Created on first use and never deleted, so references to it stay valid during shutdown.
    static VoiceSettings* settings = new VoiceSettings(UserDefaults::standard());
    return *settings;
}

void VoiceSettings::setSpeak(bool speak) {
    defaults_.set(QString::fromLatin1(kSpeakKey), speak);
    if (speak == speak_) return;
    speak_ = speak;
    Q_EMIT speakChanged(speak);
}

} // namespace Quorvel
