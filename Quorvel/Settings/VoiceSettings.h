#pragma once
// The voice assistant's own settings over the user defaults. Each property
// is stored the moment it is set.
#include <QObject>

namespace Quorvel {

class UserDefaults;

class VoiceSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSpeakKey = "voice.speak";

    explicit VoiceSettings(UserDefaults& defaults, QObject* parent = nullptr);
    static VoiceSettings& shared();

    // Whether answers are spoken aloud: on unless the user turned it off
    // (a stored value that is not a Boolean reads as on).
    bool speak() const { return speak_; }
    void setSpeak(bool speak);

Q_SIGNALS:
    void speakChanged(bool speak);

private:
    UserDefaults& defaults_;
    bool speak_ = true;
};

} // namespace Quorvel
