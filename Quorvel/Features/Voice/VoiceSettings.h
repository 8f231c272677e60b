#pragma once
// The assistant's switches and hours, kept in user defaults under "voice.".
// Every key is read once, when the store is made; a key that is missing or
// holds another type gives the default. Setting a property writes its key
// at once with the value just set.
#include "QuorvelKit/Voice/ProactiveMoment.h"

#include <QObject>

#include <set>

namespace Quorvel {

class UserDefaults;

class VoiceSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kEnabled = "voice.enabled";
    static constexpr const char* kHoldToTalk = "voice.holdToTalk";
    static constexpr const char* kSpeak = "voice.speak";
    static constexpr const char* kMoments = "voice.moments";
    static constexpr const char* kQuietStart = "voice.quietStart";
    static constexpr const char* kQuietEnd = "voice.quietEnd";
    static constexpr const char* kQuietInCalls = "voice.quietInCalls";
    static constexpr const char* kEveningHour = "voice.eveningHour";
    static constexpr const char* kHistory = "voice.history";

    using Moments = std::set<QuorvelKit::ProactiveMoment>;

    explicit VoiceSettings(UserDefaults& defaults, QObject* parent = nullptr);

    // The moments a new user hears: those on by default.
    static Moments defaultMoments();

    bool enabled() const { return enabled_; }
    bool holdToTalk() const { return holdToTalk_; }
    bool speak() const { return speak_; }
    const Moments& moments() const { return moments_; }
    int quietStart() const { return quietStart_; }
    int quietEnd() const { return quietEnd_; }
    bool quietInCalls() const { return quietInCalls_; }
    int eveningHour() const { return eveningHour_; }
    bool history() const { return history_; }

    void setEnabled(bool value);
    void setHoldToTalk(bool value);
    void setSpeak(bool value);
    void setMoments(const Moments& value); // stored as the raw values in case order
    void setQuietStart(int hour);
    void setQuietEnd(int hour);
    void setQuietInCalls(bool value);
    void setEveningHour(int hour);
    void setHistory(bool value);

Q_SIGNALS:
    void holdToTalkChanged(bool value);
    void speakChanged(bool value);
    void historyChanged(bool value);
    // Any property was set.
    void changed();

private:
    UserDefaults& defaults_;
    bool enabled_ = true;
    bool holdToTalk_ = true;
    bool speak_ = true;
    Moments moments_;
    int quietStart_ = 22;
    int quietEnd_ = 7;
    bool quietInCalls_ = true;
    int eveningHour_ = 18;
    bool history_ = true;
};

} // namespace Quorvel
