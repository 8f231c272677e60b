#pragma once
// The small controls and marks the Revenue tool draws: a painted line of text, the
// "SAMPLE" pill, the round refresh
// button whose arrow spins while data loads, and the marks of the connected
// payment providers with their failure dots and tooltips.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Tools/Revenue/ShapedText.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace Quorvel {

class SalesModel;

// The yellow of the sample data's marks.
QColor salesSampleYellow();

class SalesLabel;
// A label of `text` in `font` and `color`.
SalesLabel* salesLabel(const QString& text, const QFont& font, const QColor& color,
                       QWidget* parent = nullptr);

// One line of plain text. It never reads markup: names and errors from
// outside are drawn exactly as they came. A figure label counts up: a new
// text rolls its changed digits in with the appear spring.
class SalesLabel : public QWidget {
public:
    SalesLabel(QString text, QFont font, QColor color, QWidget* parent = nullptr);
    // Shows `text`; on a figure label the change rolls in.
    void setText(const QString& text);
    QString text() const { return text_; }
    // Makes this a figure whose changes roll (digits in equal cells).
    void setRolling(bool on);
    // Goes on from what `shown` shows (a roll in flight included) and
    // rolls on to this label's text: a figure rebuilt in place of another.
    void continueRoll(const RollingText& shown);
    const RollingText& rolling() const { return rolling_; }
    // The neon look's glow around the text, in its colour (0: none).
    void setGlowRadius(double radius);
    double glowRadius() const { return glowRadius_; }
    const NeonGlow& glow() const { return glow_; }
    QColor color() const { return color_; }
    const QFont& font() const { return font_; }
    // Digits in cells of equal width, as figures that change should be.
    void setTabular(bool on);
    // Shrinks down to this share of its size before it is cut with "…".
    void setMinimumScale(double scale) { minScale_ = scale; }
    void setAlignment(Qt::Alignment align) {
        align_ = align;
        update();
    }
    // Several lines, wrapped at the width it is given.
    void setWrapping(int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrapLines_ > 0; }
    int heightForWidth(int width) const override;

    // How many times the one-line text was fitted to the width (for tests).
    int fits() const { return fits_; }
    // How many times the one-line text was shaped and placed (for tests).
    int shapings() const { return shapings_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TextFit::Line& fittedLine();
    struct Fit {
        QString text;
        int width = -1;
        double minScale = 1;
        bool tabular = false;
        bool operator==(const Fit&) const = default;
    };
    Fit fit_;
    std::optional<TextFit::Line> fitted_;
    int fits_ = 0;
    // The fitted line shaped once.
    const ShapedText& shaped(const TextFit::Line& line);
    ShapedText shaped_;
    Fit shapedFit_;
    QSize shapedSize_;
    Qt::Alignment shapedAlign_{};
    bool shapedValid_ = false;
    int shapings_ = 0;
    QString text_;
    QFont font_;
    QColor color_;
    bool tabular_ = false;
    double minScale_ = 1;
    int wrapLines_ = 0;
    Qt::Alignment align_ = Qt::AlignLeft;
    bool rollingOn_ = false;
    RollingText rolling_;
    double glowRadius_ = 0;
    NeonGlow glow_;
};

// The yellow (white under the minimal look) pill that marks made-up figures.
class SalesSampleBadge : public QWidget {
public:
    explicit SalesSampleBadge(QWidget* parent = nullptr);
    static QColor fillColor(QuorvelKit::ThemeStyle look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The round refresh button: its arrow is tinted and spins while loading,
// and clicks do nothing then.
class SalesRefreshButton : public Component {
public:
    SalesRefreshButton(bool loading, QColor tint, std::function<void()> action, QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool loading() const { return loading_; }
    QColor arrowColor() const;
    // The arrow's turn now, in whole turns (1 = 2π).
    double turn() const { return turn_.value(); }

    static constexpr double kSide = 24;
    static constexpr double kSpinSeconds = 0.9;
    static constexpr double kSettleSeconds = 0.25;
    QSize sizeHint() const override { return QSize(int(kSide), int(kSide)); }

protected:
    void paint(QPainter& painter) override;

private:
    void spin();
    bool loading_ = false;
    QColor tint_;
    TimedValue turn_;
};

// One mark per connected payment provider, Stripe first; an orange dot on a
// provider whose last fetch failed. The tooltip gives the failure, or the
// time of the last refresh.
class SalesProviderStatus : public QWidget {
public:
    explicit SalesProviderStatus(const SalesModel& model, QWidget* parent = nullptr);
    void refresh();

    struct Entry {
        QuorvelKit::SalesProvider provider;
        std::optional<QString> error;
        QString tooltip;
        QString accessibleName;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    static std::vector<Entry> entriesFor(const SalesModel& model);

    static constexpr double kMark = 14;
    static constexpr double kSpacing = 3;
    // A failure is also written beside the marks, so it reads without
    // resting the pointer on them: the first failing provider's text, in
    // orange, cut to this width (its tooltip has it whole).
    static constexpr double kCaptionWidth = 170;
    static constexpr double kCaptionGap = 5;
    const QString& caption() const { return caption_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;

private:
    double marksWidth() const;
    QString shownCaption() const;

    const SalesModel& model_;
    std::vector<Entry> entries_;
    QString caption_;
    int captionIndex_ = -1;
};

} // namespace Quorvel
