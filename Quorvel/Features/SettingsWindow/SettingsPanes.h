#pragma once
// The pages of the settings window. Each is built afresh whenever its page
// is shown and redraws from the stores it was handed; none keeps a setting
// of its own.
#include "Quorvel/Features/SettingsWindow/SettingsPage.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"

#include <QPointer>
#include <QMessageBox>
#include <QPushButton>

class QComboBox;
class QMessageBox;
class QSlider;

namespace Quorvel {

class SettingsSwitch;
class SettingsKeyCaps;

class GeneralPane : public SettingsPage {
    Q_OBJECT
public:
    explicit GeneralPane(const SettingsServices& services, QWidget* parent = nullptr);
    // An open confirmation closes with the page: the window turned to
    // another page (the notch's "Pick tools" does that) and the question no
    // longer stands.
    ~GeneralPane() override;
    SettingsSwitch* loginSwitch() const { return login_; }
    SettingsSwitch* hotkeySwitch() const { return hotkey_; }
    SettingsKeyCaps* keyCaps() const { return caps_; }
    QPushButton* resetButton() const { return reset_; }
    // The open confirmation, if any.
    QMessageBox* confirmation() const { return confirm_; }
    // Everything back to first-launch values (the confirmed reset).
    void resetAllSettings();

private:
    void refresh();
    SettingsServices services_;
    SettingsSwitch* login_;
    SettingsSwitch* hotkey_;
    SettingsKeyCaps* caps_;
    QPushButton* reset_;
    QPointer<QMessageBox> confirm_;
};

class SettingsSegmented : public QWidget {
    Q_OBJECT
public:
    SettingsSegmented(QStringList labels, int width, QWidget* parent = nullptr);
    int current() const { return current_; }
    void setCurrent(int index);
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    // Tab reaches the picker; Left and Right (Home, End) choose the
    // neighbouring segment, as a pressed segment does.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void choose(int index);
    QStringList labels_;
    int width_;
    int current_ = 0;
};

class NotchSettingsPane : public SettingsPage {
    Q_OBJECT
public:
    explicit NotchSettingsPane(const SettingsServices& services, QWidget* parent = nullptr);
    SettingsSegmented* openMode() const { return mode_; }
    QSlider* hoverSlider() const { return slider_; }
    QWidget* hoverRow() const { return hoverRow_; }
    QComboBox* panelSize() const { return size_; }
    QComboBox* display() const { return display_; }
    QComboBox* closedStyle() const { return closed_; }
    QWidget* agentRows() const { return agentRows_; }
    QString hoverText() const;
    QList<QPushButton*> emojiButtons() const { return emoji_; }
    static QStringList emojiChoices();
    // A built-in camera notch is never reported on this desktop.
    static bool hasBuiltInNotch() { return false; }

private:
    void refresh();
    SettingsServices services_;
    SettingsSegmented* mode_;
    QWidget* hoverRow_;
    QSlider* slider_;
    class SettingsLabel* hoverValue_;
    QComboBox* size_;
    QComboBox* display_;
    QComboBox* closed_;
    QWidget* agentRows_;
    QList<QPushButton*> emoji_;
    class SettingsSection* closedSection_;
};

class AppearancePane : public SettingsPage {
    Q_OBJECT
public:
    explicit AppearancePane(const SettingsServices& services, QWidget* parent = nullptr);
    QList<QAbstractButton*> cards() const { return cards_; }
    QPushButton* openNotchButton() const { return open_; }
    QWidget* blurb() const;
    // The blurb's change of look: 0 the old text leaving … 1 the new one in
    // place.
    double blurbChange() const { return blurbChange_.value(); }

private:
    void refresh();
    void blurbMoved();
    SettingsServices services_;
    QList<QAbstractButton*> cards_;
    class SettingsLabel* blurb_;
    QWidget* blurbRow_;
    QPushButton* open_;
    SpringValue blurbChange_{1, 0.002};
};

class AboutPane : public SettingsPage {
    Q_OBJECT
public:
    explicit AboutPane(const SettingsServices& services, QWidget* parent = nullptr);
    static QString versionText(const QString& value); // empty: "–"
    QPushButton* checkButton() const { return check_; }
    SettingsSwitch* automaticSwitch() const { return automatic_; }

private:
    SettingsServices services_;
    QPushButton* check_;
    SettingsSwitch* automatic_;
};

class HalvoPane : public SettingsPage {
    Q_OBJECT
public:
    explicit HalvoPane(const SettingsServices& services, QWidget* parent = nullptr);
    bool hasKey() const { return hasKey_; }
    bool microphone() const { return mic_; }
    // Reads the prerequisites again (the application became active).
    void refreshPermissions();

Q_SIGNALS:
    void keyChecked(bool hasKey);

private:
    SettingsServices services_;
    bool hasKey_ = false;
    bool mic_ = false;
};

// Builds the page of a tab.
SettingsPage* makeSettingsPane(QuorvelKit::SettingsTab tab, const SettingsServices& services,
                               QWidget* parent = nullptr);

} // namespace Quorvel
