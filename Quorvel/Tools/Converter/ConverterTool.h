#pragma once
// The unit converter: category chips and a summary line on top, the "from"
// card with the typed value, a swap button, the "to" card with the live
// result and a copy button, and a row of preset conversions. The category
// and both units live in user defaults; the typed value lives only as
// long as the view.
#include "QuorvelKit/Converter/ConverterRules.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QWidget>
#include <vector>

class QLineEdit;

namespace Quorvel {

class BigNumber;
class ChipButton;
class ChipPicker;
class Component;
class SectionLabel;
class LiveStatus;
class UserDefaults;

class ConverterTool : public QWidget {
public:
    static constexpr const char* kCategoryKey = "converter.category";
    static constexpr const char* kFromKey = "converter.from";
    static constexpr const char* kToKey = "converter.to";
    // How long the copy button shows its check mark.
    static constexpr double kCopiedSeconds = 1.2;

    ConverterTool(UserDefaults& defaults, LiveStatus& live, QColor accent, QWidget* parent = nullptr);
    ~ConverterTool() override;

    QuorvelKit::UnitCategory category() const;
    QString categoryRaw() const { return categoryRaw_; }
    QString fromID() const { return fromID_; }
    QString toID() const { return toID_; }
    QuorvelKit::ConversionUnit fromUnit() const;
    QuorvelKit::ConversionUnit toUnit() const;
    QString input() const { return input_; }
    void setInput(const QString& text);
    QString resultText() const;
    QString summaryText() const;
    bool copied() const { return copied_; }
    double swapTurns() const { return swapTurns_; }
    bool inputFocused() const;

    void setCategory(QuorvelKit::UnitCategory category);
    void setFromID(const QString& id);
    void setToID(const QString& id);
    void swapUnits();
    void copyResult();
    // On appearance: stored ids that are not units of the category are
    // replaced by its default pair, and the value field takes focus.
    void checkUnits();
    void applyPreset(const QuorvelKit::ConverterRules::Preset& preset);

    ChipPicker* categoryPicker() const { return picker_; }
    QLineEdit* valueField() const { return field_; }
    BigNumber* resultNumber() const { return result_; }
    Component* copyButton() const { return copy_; }
    Component* swapButton() const { return swap_; }
    Component* fromMenu() const { return fromMenu_; }
    Component* toMenu() const { return toMenu_; }
    // The preset chips drawn now (three or two when the row is narrow).
    std::vector<ChipButton*> visiblePresetChips() const;
    QWidget* fromCard() const { return fromCard_; }
    QWidget* toCard() const { return toCard_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store(const char* key, const QString& value);
    void sync();
    void rebuildPresets();
    void layoutChildren();

    UserDefaults& defaults_;
    LiveStatus& live_;
    QColor accent_;
    QString categoryRaw_, fromID_, toID_;
    QString input_ = QStringLiteral("1");
    bool copied_ = false;
    double swapTurns_ = 0;
    bool checked_ = false;
    QuorvelKit::UnitCategory presetCategory_{};
    bool presetsBuilt_ = false;

    ChipPicker* picker_;
    QWidget* summary_;
    QWidget* fromCard_;
    QWidget* toCard_;
    QWidget* fromCaption_;
    QWidget* toCaption_;
    QWidget* fromName_;
    QWidget* toName_;
    Component* fromMenu_;
    Component* toMenu_;
    QLineEdit* field_;
    BigNumber* result_;
    Component* copy_;
    Component* swap_;
    SectionLabel* commonLabel_;
    std::vector<ChipButton*> presets_;
    SpringValue swapAngle_;
    TimedValue focusAmount_;
};

} // namespace Quorvel
