#pragma once
// The teleprompter's editor: the script card (typed or pasted text, Paste
// and Clear chips) beside the controls card (word count, reading time,
// speed, text size and the Present button). Everything goes to the store.
#include <QWidget>

class QLabel;
class QTextEdit;

namespace Quorvel {

class BigNumber;
class CardBackground;
class ChipButton;
class Component;
class SpacedText;
class StepChip;
class TeleprompterStore;

class TeleprompterEditor : public QWidget {
public:
    static constexpr double kControlsWidth = 176;
    // Points between the script's lines, in the editor and its placeholder.
    static constexpr double kLineSpacing = 3;
    static const QString& placeholderText();

    TeleprompterEditor(TeleprompterStore& store, QColor accent, QWidget* parent = nullptr);

    QTextEdit* textEdit() const { return edit_; }
    SpacedText* placeholder() const { return placeholder_; }
    ChipButton* pasteChip() const { return paste_; }
    ChipButton* clearChip() const { return clear_; }
    BigNumber* wordCount() const { return count_; }
    QLabel* wordsLabel() const { return words_; }
    QLabel* estimateLabel() const { return estimate_; }
    StepChip* speedChip() const { return speed_; }
    StepChip* sizeChip() const { return size_; }
    Component* presentButton() const { return present_; }
    CardBackground* scriptCard() const { return scriptCard_; }
    CardBackground* controlsCard() const { return controlsCard_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void sync();
    void spaceLines();
    void readClipboard();
    void layoutChildren();

    TeleprompterStore& store_;
    QColor accent_;
    QString clipboardText_;
    CardBackground* scriptCard_;
    CardBackground* controlsCard_;
    QWidget* scriptHeader_;
    QTextEdit* edit_;
    SpacedText* placeholder_;
    ChipButton* paste_;
    ChipButton* clear_;
    BigNumber* count_;
    QLabel* words_;
    QLabel* estimate_;
    QWidget* divider_;
    QLabel* speedCaption_;
    QLabel* sizeCaption_;
    StepChip* speed_;
    StepChip* size_;
    Component* present_;
};

} // namespace Quorvel
