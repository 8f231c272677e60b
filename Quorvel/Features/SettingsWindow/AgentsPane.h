#pragma once
// The Agents page: the coding agents' hooks (read back from their own
// files), which plan-limit steps raise a card, how a card behaves, sample
// cards and the most recent agent events.
#include "Quorvel/Features/SettingsWindow/SettingsPage.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"

#include <QCheckBox>
#include <QPushButton>

class QSlider;

namespace Quorvel {

class SettingsSection;
class SettingsSwitch;

class AgentsPane : public SettingsPage {
    Q_OBJECT
public:
    explicit AgentsPane(const SettingsServices& services, QWidget* parent = nullptr);
    SettingsSwitch* claudeSwitch() const { return claude_; }
    SettingsSwitch* codexSwitch() const { return codex_; }
    SettingsSwitch* limitSwitch() const { return limits_; }
    SettingsSwitch* soundSwitch() const { return sound_; }
    QSlider* secondsSlider() const { return seconds_; }
    QString secondsText() const;
    QList<QCheckBox*> stepBoxes() const { return steps_; }
    QWidget* limitRows() const { return limitRows_; }
    QWidget* errorLine() const { return error_; }
    QString errorText() const;
    SettingsSection* recentSection() const { return recent_; }
    int recentCount() const;

private:
    void refresh();
    SettingsServices services_;
    SettingsSwitch* claude_ = nullptr;
    SettingsSwitch* codex_ = nullptr;
    SettingsSwitch* limits_ = nullptr;
    SettingsSwitch* sound_ = nullptr;
    QSlider* seconds_ = nullptr;
    class SettingsLabel* secondsLabel_ = nullptr;
    QList<QCheckBox*> steps_;
    QWidget* limitRows_ = nullptr;
    QWidget* error_ = nullptr;
    class SettingsLabel* errorLabel_ = nullptr;
    SettingsSection* recent_ = nullptr;
    QWidget* recentList_ = nullptr;
};

} // namespace Quorvel
