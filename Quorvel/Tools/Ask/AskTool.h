#pragma once
// Ask: a question, or a rewrite, summary or list of action items of some
// text, answered by the model server on this computer and streamed into
// one exchange. The tool has no store: its state lives as long as the
// view, and leaving the screen stops a running request. Without a usable
// server it shows why, with the one action that helps.
#include "QuorvelKit/Ask/AskAction.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QPointer>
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

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finished(int generation, const ModelOutcome& outcome);
    void sync();
    void syncFace();
    void layoutChildren();
    void scrollToEnd();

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
    QString modelName_;
    bool focused_ = false;
    // Each request and each check gets a number; only the newest may change
    // the state, so a replaced request's end never touches its successor.
    int generation_ = 0;
    int probeGeneration_ = 0;
    bool appeared_ = false;

    StateHero* hero_ = nullptr;
    QWidget* requestView_;
    QWidget* emptyState_;
    QScrollArea* exchange_;
    QWidget* questionRow_;
    QLabel* questionAction_;
    QLabel* questionText_;
    QWidget* answerRow_;
    QWidget* errorRow_;
    QLabel* errorLabel_;
    QLabel* answerLabel_;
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
};

} // namespace Quorvel
