#pragma once
// The onboarding steps that set the notch up with the rest of the desktop:
// the coding agents' alert hooks and the optional permissions. Both read
// their state from the stores that own it and change it only through them.
#include "Quorvel/Features/FirstRun/OnboardingArt.h"
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "Quorvel/Platform/Camera.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "QuorvelKit/Agents/AILimits.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QFrame;

namespace Quorvel {

// A card dropping out of the notch with a check mark drawing itself.
class AlertDropArt : public QWidget {
public:
    explicit AlertDropArt(QWidget* parent = nullptr);
    double dropped() const { return dropped_.value(); }
    double check() const { return check_.value(); }
    void play();
    QRectF notchRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SpringValue dropped_{0};
    TimedValue check_{0};
    ArtSequence sequence_;
};

// An on/off switch in a tint of its own; a click asks its owner, and the
// owner sets the state it really has.
class TintedSwitch : public OBButtonBase {
public:
    TintedSwitch(QColor tint, QWidget* parent = nullptr);
    QColor tint() const { return tint_; }
    QSize sizeHint() const override { return {38, 22}; }
    std::function<void(bool)> onToggle;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QColor tint_;
    SpringValue knob_{0};
};

class AgentRow : public QWidget {
public:
    using Agent = QuorvelKit::AIProvider;
    AgentRow(Agent agent, QString executable, QWidget* parent = nullptr);
    static QString title(Agent agent);
    static QString file(Agent agent);
    // The lines the switch writes, as shown in the popover.
    static QString exact(Agent agent, const QString& executable);
    void setOn(bool on);
    bool on() const { return on_; }
    TintedSwitch* toggle() const { return switch_; }
    QAbstractButton* info() const { return info_; }
    QFrame* popover() const;
    void togglePopover();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Agent agent_;
    QString executable_;
    bool on_ = false;
    TintedSwitch* switch_;
    QAbstractButton* info_;
    QPointer<QFrame> popover_;
};

class AgentsStep : public OnboardingStepView {
public:
    static constexpr const char* kFallbackExecutable = "/usr/bin/quorvel";
    AgentsStep(AgentAlertsLink* alerts, QWidget* parent = nullptr);
    AgentRow* row(QuorvelKit::AIProvider agent) const;
    AlertDropArt* art() const { return art_; }
    QLabel* footerText() const { return footer_; }
    bool showsError() const { return showsError_; }
    QAbstractButton* testButton() const { return test_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    QPointer<AgentAlertsLink> alerts_;
    AlertDropArt* art_;
    AgentRow* claude_;
    AgentRow* codex_;
    QLabel* footerSymbol_;
    QLabel* footer_;
    QAbstractButton* test_;
    bool showsError_ = false;
};

// What a permission row shows on its right.
enum class PermissionStatus { granted, partly, notYet, denied, onFirstUse, unavailable, notNeeded };

class PermissionRow : public QWidget {
public:
    PermissionRow(Symbol symbol, QColor color, QString title, QString detail, std::function<void()> action,
                  QWidget* parent = nullptr);
    void setStatus(PermissionStatus status);
    PermissionStatus status() const { return status_; }
    // The row's button, when its status offers one.
    QAbstractButton* button() const { return button_; }
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol symbol_;
    QColor color_;
    QString title_;
    std::function<void()> action_;
    PermissionStatus status_ = PermissionStatus::notYet;
    bool hasStatus_ = false;
    QWidget* statusArea_;
    QAbstractButton* button_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

class PermissionsStep : public OnboardingStepView {
public:
    PermissionsStep(PortedEventStore* events, std::unique_ptr<CameraBackend> camera,
                    QWidget* parent = nullptr);
    PermissionRow* calendars() const { return calendars_; }
    PermissionRow* camera() const { return camera_; }
    PermissionRow* players() const { return players_; }
    // The calendars row's status for two access states.
    static PermissionStatus calendarStatus(PortedEventStore::Access calendar,
                                           PortedEventStore::Access reminders);
    bool askRemindersNext() const { return askRemindersNext_; }
    // What the application does when it becomes active again.
    void refreshOnReturn();

private:
    void calendarAction();
    void cameraAction();
    void readCamera();
    void sync();
    QPointer<PortedEventStore> events_;
    std::unique_ptr<CameraBackend> cameraBackend_;
    CameraBackend::Access cameraAccess_ = CameraBackend::Access::denied;
    bool hasCamera_ = false;
    bool askRemindersNext_ = false;
    PortedEventStore::Access lastCalendar_ = PortedEventStore::Access::notAsked;
    PermissionRow* calendars_;
    PermissionRow* camera_;
    PermissionRow* players_;
};

// Registers the Welcome, Your computer, Agent alerts and Permissions steps.
void installSetupSteps();

} // namespace Quorvel
