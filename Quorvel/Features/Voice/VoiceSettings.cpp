/*
 * Loads the voice settings from user defaults into members and writes each one back when it is
 * set. The setters share one order: member, stored value, then signals, so a slot finds the new
 * value in both places. They don't compare with the old value, so setting the same value again
 * also emits.
 */
#include "Quorvel/Features/Voice/VoiceSettings.h"

#include "Quorvel/Foundation/UserDefaults.h"

#include <QStringList>

#include <limits>

namespace Quorvel {

using QuorvelKit::ProactiveMoment;

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

bool readBool(const UserDefaults& d, const char* name, bool fallback) {
    return d.boolValue(key(name)).value_or(fallback);
}

// A whole number within int's range; anything else falls back.
int readInt(const UserDefaults& d, const char* name, int fallback) {
    const auto value = d.intValue(key(name));
    // The range is tested before the cast, because a larger stored number would not survive the
    // conversion to int.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return fallback;
    return int(*value);
}

} // namespace

VoiceSettings::VoiceSettings(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    enabled_ = readBool(defaults_, kEnabled, true);
    holdToTalk_ = readBool(defaults_, kHoldToTalk, true);
    speak_ = readBool(defaults_, kSpeak, true);
    // A stored list counts even when it is empty, so a user who switched all moments off keeps it
    // that way; the defaults apply when no list can be read. Raw names that match no moment are
    // skipped.
    if (const auto stored = defaults_.stringListValue(key(kMoments))) {
        for (const QString& raw : *stored)
            if (auto moment = QuorvelKit::fromRaw<ProactiveMoment>(raw.toStdString()))
                moments_.insert(*moment);
    } else {
        moments_ = defaultMoments();
    }
    quietStart_ = readInt(defaults_, kQuietStart, 22);
    quietEnd_ = readInt(defaults_, kQuietEnd, 7);
    quietInCalls_ = readBool(defaults_, kQuietInCalls, true);
    eveningHour_ = readInt(defaults_, kEveningHour, 18);
    history_ = readBool(defaults_, kHistory, true);
}

VoiceSettings::Moments VoiceSettings::defaultMoments() {
    Moments moments;
    for (ProactiveMoment moment : QuorvelKit::allCases<ProactiveMoment>())
        if (QuorvelKit::onByDefault(moment)) moments.insert(moment);
    return moments;
}

void VoiceSettings::setEnabled(bool value) {
    enabled_ = value;
    defaults_.set(key(kEnabled), value);
    Q_EMIT changed();
}

// The signal with the value goes out before changed(), as in setSpeak() and setHistory().
void VoiceSettings::setHoldToTalk(bool value) {
    holdToTalk_ = value;
    defaults_.set(key(kHoldToTalk), value);
    Q_EMIT holdToTalkChanged(value);
    Q_EMIT changed();
}

void VoiceSettings::setSpeak(bool value) {
    speak_ = value;
    defaults_.set(key(kSpeak), value);
    Q_EMIT speakChanged(value);
    Q_EMIT changed();
}

// Walks the cases and not the set, which gives the stored list its fixed order. The whole list is
// replaced, so unknown names skipped at loading are gone after the next write.
void VoiceSettings::setMoments(const Moments& value) {
    moments_ = value;
    QStringList raws;
    for (ProactiveMoment moment : QuorvelKit::allCases<ProactiveMoment>())
        if (value.count(moment))
            raws << QString::fromLatin1(QuorvelKit::raw(moment).data(), int(QuorvelKit::raw(moment).size()));
    defaults_.set(key(kMoments), raws);
    Q_EMIT changed();
}

void VoiceSettings::setQuietStart(int hour) {
    quietStart_ = hour;
    defaults_.set(key(kQuietStart), hour);
    Q_EMIT changed();
}

void VoiceSettings::setQuietEnd(int hour) {
    quietEnd_ = hour;
    defaults_.set(key(kQuietEnd), hour);
    Q_EMIT changed();
}

void VoiceSettings::setQuietInCalls(bool value) {
    quietInCalls_ = value;
    defaults_.set(key(kQuietInCalls), value);
    Q_EMIT changed();
}

void VoiceSettings::setEveningHour(int hour) {
    eveningHour_ = hour;
    defaults_.set(key(kEveningHour), hour);
    Q_EMIT changed();
}

void VoiceSettings::setHistory(bool value) {
    history_ = value;
    defaults_.set(key(kHistory), value);
    Q_EMIT historyChanged(value);
    Q_EMIT changed();
}

} // namespace Quorvel
