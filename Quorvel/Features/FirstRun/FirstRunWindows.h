#pragma once
// The first run's two windows: the onboarding window and What's New. Both
// are frameless top-level windows drawn by us (a window manager's title bar
// would not match the dark canvas), built once, hidden on close and reused,
// moved by a press on their background, and raised and activated through
// the window manager when shown.
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/FirstRun/ReleaseNotes.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Features/FirstRun/OnboardingFlow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace Quorvel {

class AgentAlertsLink;
class AppSettings;
class UserDefaults;

// What the first run uses of the rest of the application, handed over
// where it is put together (tests pass their own).
struct FirstRunServices {
    AppSettings* settings = nullptr;
    UserDefaults* defaults = nullptr;
    AgentAlertsLink* alerts = nullptr;
    // Switches the notch to Home and opens it when it is closed.
    std::function<void()> openHome;
    // Flashes a one-line text in the notch.
    std::function<void(const QString&)> flash;
    // The running version; empty reads as "1.0".
    QString version;
    NotchHooks notch;
    PortedEventStore* events = nullptr;
    std::function<std::unique_ptr<CameraBackend>()> camera;
    VoiceSettings* voice = nullptr;
};

// The frameless dark window both controllers show: a close button of its
// own in the top-left corner; Alt+F4 and the close button close it the
// same way; closing hides it.
//
// Its keyboard chain: the content's sections in order (the onboarding's
// step, then its bar), then the close button. The keyboard starts on the
// content's first control and, when the control that has it goes away,
// goes to its neighbour or back to the content: never on to the close
// button unless the user takes it there.
class FirstRunWindow : public QWidget {
    Q_OBJECT
public:
    FirstRunWindow(const QString& title, QSize size);
    // `sections` are areas of `content` the keyboard goes through in turn
    // (the first is where it starts); empty: the whole content.
    void setContent(QWidget* content, QList<QWidget*> sections = {});
    QWidget* content() const { return content_; }
    QAbstractButton* closeButton() const { return close_; }
    KeyboardChain* keyboardChain() const { return chain_; }
    // Raises and activates the window.
    void present();

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

public:
    // Return and Enter: the window's default action.
    std::function<void()> defaultAction;

private:
    QPointer<QWidget> content_;
    QAbstractButton* close_;
    QPointer<KeyboardChain> chain_;
};

class OnboardingWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDidOnboard = "didOnboard";

    // Set where the application is put together, before the first show:
    // without settings and defaults the window is not shown.
    void setServices(FirstRunServices services) { services_ = std::move(services); }

    // The window at an index of the offered steps (clamped), built the
    // first time; raised and activated.
    void show(int step);
    // Ends the flow: records it, closes the window, then opens the notch on
    // Home after 0.35 s and flashes how it opens 0.6 s after that.
    void finish();

    FirstRunWindow* window() const { return window_; }
    OnboardingView* view() const { return view_; }
    OnboardingModel& model() { return model_; }
    // Drops the window (tests only).
    void destroyWindow();

private:
    void windowClosing();
    void recordOnboarded();

    FirstRunServices services_;
    OnboardingModel model_;
    QPointer<FirstRunWindow> window_;
    QPointer<OnboardingView> view_;
    bool finishing_ = false;
};

// The content of What's New.
class WhatsNewView : public QWidget {
public:
    WhatsNewView(std::vector<QuorvelKit::ReleaseNote> notes, QString version, std::function<void()> close,
                 QWidget* parent = nullptr);
    QAbstractButton* continueButton() const { return continue_; }
    QScrollArea* body() const { return body_; }
    // The application's icon in the header.
    QWidget* icon() const { return icon_; }
    double appear() const { return shown_.value(); }
    const std::vector<QuorvelKit::ReleaseNote>& notes() const { return notes_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Page Up and Down, Home and End scroll the notes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moved();
    std::vector<QuorvelKit::ReleaseNote> notes_;
    QWidget* icon_;
    QScrollArea* body_;
    QAbstractButton* continue_;
    SpringValue shown_{0};
    bool started_ = false;
};

class WhatsNewWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLastSeen = "whatsNew.lastSeen";

    // Set where the application is put together, before the first check.
    void setServices(FirstRunServices services) { services_ = std::move(services); }

    QString appVersion() const;
    // The launch check: records the running version and shows the notes
    // due, 1.2 s later. Whether any are due (a window is on its way).
    bool showIfNeeded();
    // The running version's note, else the newest one.
    void showLatest();
    void present(std::vector<QuorvelKit::ReleaseNote> notes);
    void close();

    FirstRunWindow* window() const { return window_; }
    WhatsNewView* view() const;
    void destroyWindow();

private:
    FirstRunServices services_;
    QPointer<FirstRunWindow> window_;
};

} // namespace Quorvel
