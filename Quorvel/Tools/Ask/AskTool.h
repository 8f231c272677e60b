#pragma once
// Ask: a question, or a rewrite, summary or list of action items of some
// text, answered by the model server on this computer and streamed into
// one exchange. The tool has no store: its state lives as long as the
// view, and leaving the screen stops a running request. Without a usable
// server it shows why, with the one action that helps.
#include "QuorvelKit/Ask/AskAction.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/Handover.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace Quorvel {

class ChipButton;
class Component;
class LanguageModel;
class LiveStatus;
class ModelAnswer;
class StateHero;
struct ModelOutcome;

class AskTool : public QWidget {
public:
    using AskAction = QuorvelKit::AskAction;
    using AskAvailability = QuorvelKit::AskAvailability;

    AskTool(LanguageModel& model, LiveStatus& status, QColor accent, QWidget* parent = nullptr);
    ~AskTool() override;

    // The state of the one exchange.
    QString prompt() const { return prompt_; }
    void setPrompt(const QString& text);
    QString asked() const { return asked_; }
    QString answer() const { return answer_; }
    std::optional<AskAction> lastAction() const { return lastAction_; }
    bool running() const { return running_; }
    std::optional<QString> errorText() const { return errorText_; }
    int sends() const { return sends_; }
    // None until the first check of the server has answered.
    std::optional<AskAvailability> availability() const { return availability_; }
    bool focused() const { return focused_; }
    QColor accent() const { return accent_; }

    // Asks the server again whether it can answer.
    void refreshAvailability();
    // The availability panel's button: the settings page, or a new check.
    void availabilityAction();
    // The server answered without the model the settings name: the model,
    // and the ones it listed instead (empty otherwise).
    QString missingModel() const { return missingModel_; }
    QStringList listedModels() const { return listedModels_; }
    void send(AskAction action);
    void sendOrStop();
    void stop();
    void copyAnswer();
    void again();

    // Parts, for tests and screenshots.
    StateHero* hero() const { return hero_; }
    ChipButton* actionChip(AskAction action) const;
    ChipButton* copyChip() const { return copy_; }
    ChipButton* againChip() const { return again_; }
    Component* sendButton() const { return send_; }
    QPlainTextEdit* input() const { return input_; }
    QString hintText() const;
    bool showsEmptyState() const;
    bool showsQuestion() const;
    bool showsShimmer() const;
    bool showsButtonRow() const;
    QString shownAnswer() const;
    QString shownError() const;
    // The motions, for tests: the availability panel and the request view
    // handing over to each other, the empty state and the exchange doing
    // the same, the button row coming (1) or going (0), and the hint's
    // cross-fade to its new text (0 just changed … 1 done).
    const Handover& faceChange() const { return faceChange_; }
    const Handover& contentChange() const { return contentChange_; }
    // The answer bubble's content giving way to the next when `running` changes.
    const Handover& bubbleChange() const { return bubbleChange_; }
    double buttonRowShown() const { return buttonsIn_.value(); }
    double hintChange() const;
    // How live the send button looks (0 empty and idle … 1 running or a prompt to send).
    double sendLiveness() const;
    QWidget* questionRow() const { return questionRow_; }
    QWidget* answerRow() const { return answerRow_; }
    QWidget* buttonRow() const { return buttonRow_; }
    // How many times the availability art's still picture was drawn, for
    // every Ask view together (for tests).
    static int orbPictures();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finished(int generation, const ModelOutcome& outcome);
    // Opens the settings at the model server's section.
    void openSettings();
    // "Check again": a new check whose answer changes the face with the
    // entrance spring.
    void checkAgain();
    // The panel's message for a model the server does not list; empty
    // unless that is why Ask cannot answer.
    QString notListedMessage() const;
    void sync();
    void syncFace(bool animated);
    void layoutChildren();
    void scrollToEnd();
    // The newest snapshot of the answer, shown on the frame after it came.
    void answerArrived();
    void buttonsMoved();

    LanguageModel& model_;
    LiveStatus& status_;
    QColor accent_;
    QString prompt_, asked_, answer_;
    std::optional<AskAction> lastAction_;
    bool running_ = false;
    std::optional<QString> errorText_;
    QPointer<ModelAnswer> task_;
    int sends_ = 0;
    std::optional<AskAvailability> availability_;
    std::optional<AskAvailability> faceShown_;
    QString faceNotListed_;
    QString modelName_;
    QString missingModel_;
    QStringList listedModels_;
    bool focused_ = false;
    // Each request and each check gets a number; only the newest may change
    // the state, so a replaced request's end never touches its successor.
    int generation_ = 0;
    int probeGeneration_ = 0;
    bool appeared_ = false;

    StateHero* hero_ = nullptr;
    QWidget* requestView_ = nullptr;
    QWidget* emptyState_;
    QScrollArea* exchange_;
    QWidget* questionRow_;
    QLabel* questionAction_;
    QLabel* questionText_;
    QWidget* answerRow_;
    QWidget* answerBubble_ = nullptr;
    QWidget* errorRow_;
    QLabel* errorLabel_;
    QWidget* answerText_;
    QWidget* shimmer_;
    QWidget* buttonRow_;
    ChipButton* copy_;
    ChipButton* again_;
    ChipButton* chips_[3];
    QWidget* hint_;
    QWidget* inputRow_;
    QPlainTextEdit* input_ = nullptr;
    Component* send_;
    SpringValue bounce_;
    SpringValue focusRim_;
    // The check whose answer changes the face with the entrance spring
    // ("Check again"); the check made as the view appears shows its face
    // at once.
    int animatedProbe_ = -1;
    Handover faceChange_{[this](const QRect& r) { update(r); }};
    Handover contentChange_{[this](const QRect& r) {
        if (requestView_) requestView_->update(r);
    }};
    bool showingEmpty_ = true;
    Handover bubbleChange_{[this](const QRect& r) {
        if (answerBubble_) answerBubble_->update(r);
    }};
    // What the bubble showed, and whether a request ran, at the last sync.
    QWidget* bubbleContent_ = nullptr;
    bool bubbleRunning_ = false;
    bool buttonsWanted_ = false;
    SpringValue buttonsIn_{0, 0.002};
    NextFrame answerFrame_{[this] { answerArrived(); }};
};

} // namespace Quorvel
