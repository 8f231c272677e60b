#pragma once
// The pieces every settings page is built from: the symbol tile of a row,
// the card behind section content, the application's mark, the on/off
// switch, the key caps of a shortcut, the status badge, the hairline
// between rows, and the section and row with their search behaviour.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QHBoxLayout;
class QPainter;
class QPainterPath;
class QVBoxLayout;

class QPushButton;

namespace Quorvel {

// The search handed to the shown page: the query as typed and whether the
// page's own title or subtitle matched it.
struct SettingsSearch {
    QString query;
    bool paneMatches = false;
    bool active() const;
    // A search is active and `text` contains the trimmed query.
    bool hits(const QString& text) const;
    friend bool operator==(const SettingsSearch&, const SettingsSearch&) = default;
};

// The locale id searches fold case in.
std::string currentSearchLocale();

struct SettingsTileStyle {
    QString symbol;
    QColor color;
    double size = 24;
    QColor glyph = Qt::white;
    double lift = 0; // 0 resting … 1 lifted (springs between)
    bool glow = false;
};

namespace SettingsPaint {
// A soft shadow of `shape` (blur `radius`, moved by `offset`).
void shadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, QPointF offset);
// The symbol tile centred on `centre`.
void tile(QPainter& p, QPointF centre, const SettingsTileStyle& style);
// The tile of a tool: its playful colour; a dark glyph on very light colours.
SettingsTileStyle toolTile(QuorvelKit::ToolID tool, double size, double lift);
QColor toolGlyph(QuorvelKit::Rgb colour);
// The card behind section content.
void card(QPainter& p, const QRectF& rect, double radius, bool dark);
// The application's mark in a box of `size` (drawn 22 % larger).
void mark(QPainter& p, QPointF centre, double size);
// A rounded rectangle with continuous-looking corners.
QPainterPath rounded(const QRectF& rect, double radius);
} // namespace SettingsPaint

// A label in the window's text colours (or a fixed colour), plain text
// only, following the appearance.
class SettingsLabel : public QLabel {
    Q_OBJECT
public:
    SettingsLabel(const QString& text, double size, int weight = 400,
                  SettingsText role = SettingsText::primary, QWidget* parent = nullptr);
    void setRole(SettingsText role);
    void setFixedColor(const QColor& color);
    void setAccentColor(const QColor& color) { setFixedColor(color); }

private:
    void applyColor();
    SettingsText role_;
    QColor fixed_;
};

// Something a row puts at its leading edge that lifts with the pointer.
class SettingsRowIcon : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setLifted(bool lifted) = 0;
    // Greyed (saturation, opacity) in a disabled row.
    void setDimmed(double saturation, double opacity);

protected:
    double saturation_ = 1;
    double opacity_ = 1;
};

class SettingsTileView : public SettingsRowIcon {
    Q_OBJECT
public:
    SettingsTileView(const QString& symbol, const QColor& color, double size = 24, QWidget* parent = nullptr);
    static SettingsTileView* forTool(QuorvelKit::ToolID tool, double size, QWidget* parent = nullptr);
    void setLifted(bool lifted) override;
    bool lifted() const { return lifted_; }
    SettingsTileStyle style() const { return style_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SettingsTileStyle style_;
    SpringValue lift_;
    bool lifted_ = false;
};

// A brand's logo tile as a row's icon, lifting 1 point with the pointer;
// `liftGrowth` also scales it about its centre (0.1: 1.1 times as large).
class SettingsBrandTile : public SettingsRowIcon {
    Q_OBJECT
public:
    SettingsBrandTile(Brand brand, double size, double liftGrowth, QWidget* parent = nullptr);
    void setLifted(bool lifted) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place();
    BrandLogo* logo_;
    double size_;
    double liftGrowth_;
    SpringValue lift_;
};

// Small builders the pages lay their rows out with.
namespace SettingsLayout {
// Items side by side, centred vertically, with no margins.
QWidget* hstack(std::initializer_list<QWidget*> items, int spacing);
QStringList list(std::initializer_list<const char*> items);
QStringList list(const std::vector<std::string>& items);
} // namespace SettingsLayout

class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override;
};

class SettingsKeyCaps : public QWidget {
    Q_OBJECT
public:
    explicit SettingsKeyCaps(const QString& shortcut, QWidget* parent = nullptr);
    QStringList caps() const { return caps_; }
    QSize sizeHint() const override;
    // Width of one cap.
    static double capWidth(const QString& cap);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList caps_;
};

class SettingsStatusBadge : public QWidget {
    Q_OBJECT
public:
    SettingsStatusBadge(const QString& text, bool on, QWidget* parent = nullptr);
    // Shows the state at once.
    void set(const QString& text, bool on);
    // Moves to the state on `spring`: the colours blend, the width follows
    // and the old words fade out under the new ones. Under Reduce Motion it
    // is `set`.
    void change(const QString& text, bool on, QuorvelKit::Spring spring);
    QString text() const { return text_; }
    bool on() const { return on_; }
    // How far a change has come: 0 at its start, 1 settled.
    double progress() const { return mix_.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    static double widthFor(const QString& text);
    void follow();

    QString text_;
    bool on_;
    QString fromText_;
    bool fromOn_;
    SpringValue mix_{1};
};

class SettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(double leading = 44, QWidget* parent = nullptr);
    // One device pixel: 1 ÷ max(scale, 1) points.
    static double thickness(double scale);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double leading_;
};

class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const QString& subtitle, SettingsRowIcon* icon, QWidget* trailing,
                QWidget* parent = nullptr);
    QString title() const { return title_; }
    bool highlighted() const { return highlighted_; }
    bool hovered() const { return hover_; }
    SettingsRowIcon* icon() const { return icon_; }
    void setSearch(const SettingsSearch& search);
    void setSubtitle(const QString& subtitle);
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void updateIcon();
    QString title_;
    SettingsLabel* titleLabel_;
    SettingsLabel* subtitleLabel_;
    SettingsRowIcon* icon_;
    bool hover_ = false;
    bool highlighted_ = false;
};

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString& title, QStringList terms, const QString& footer = {}, bool plain = false,
                    QWidget* parent = nullptr);
    // Rows and other content, top to bottom.
    void add(QWidget* content);
    void addRow(SettingsRow* row);
    void addDivider(double leading = 44);
    void setTrailing(QWidget* trailing);
    void setFooter(const QString& footer);
    // The footer's label, for a page that shows a link in it.
    QLabel* footerLabel() const;
    QVBoxLayout* contentLayout() const { return content_; }
    QString title() const { return title_; }
    // Shown when no search is active, the page matched, or the title or a
    // term contains the query.
    static bool shows(const QString& title, const QStringList& terms, const SettingsSearch& search);
    void setSearch(const SettingsSearch& search);
    // A section whose page leaves it out (no content yet) stays hidden
    // whatever the search.
    void setPresent(bool present);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QStringList terms_;
    bool present_ = true;
    SettingsSearch search_;
    bool plain_;
    QWidget* card_;
    QVBoxLayout* content_;
    QHBoxLayout* header_;
    QWidget* headerWidget_;
    SettingsLabel* footer_;
};

// Hands the search to every section and row under `root`.
void applySettingsSearch(QWidget* root, const SettingsSearch& search);

// A plain push button in the settings window's text size, named for
// screen readers by its own text.
QPushButton* settingsButton(const QString& text);

} // namespace Quorvel
