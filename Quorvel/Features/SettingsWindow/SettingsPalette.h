#pragma once
// The settings window's own look. Unlike the notch, which is always dark,
// it follows the desktop's light or dark preference: nine colours come in a
// light and a dark value and are looked up while drawing, so a change of
// preference repaints without rebuilding anything. Ten accents are the same
// in both. The page hero always draws with the dark values.
#include "QuorvelKit/Base/Motion.h"
#include "QuorvelKit/Base/Rgb.h"

#include <QColor>
#include <QObject>
#include <QPalette>

namespace Quorvel {

enum class SettingsColor { background, sidebar, card, stroke, separator, hover, field, selection, shadow };
enum class SettingsText { primary, secondary, tertiary };

// The appearance in force for the settings window; one per process.
class SettingsAppearance : public QObject {
    Q_OBJECT
public:
    static SettingsAppearance& shared();
    bool dark() const { return dark_; }
    void setDark(bool dark);

Q_SIGNALS:
    void changed(bool dark);

private:
    bool dark_ = false;
};

namespace SettingsPalette {
// A colour for `dark` or light.
QColor resolve(SettingsColor color, bool dark);
// The same for the appearance in force.
QColor color(SettingsColor color);
QColor text(SettingsText role, bool dark);
QColor text(SettingsText role);
// The accent the window's controls use (selection, focus, badges).
QColor accent();
QColor rgb(QuorvelKit::Rgb c, double opacity = 1);

QColor green();
QColor blue();
QColor indigo();
QColor pink();
QColor red();
QColor orange();
QColor yellow(); // #FFC200
QColor teal();
QColor cyan();
QColor gray();

// The palette of the window's standard widgets (buttons, pickers,
// sliders, text fields) for an appearance.
QPalette widgetPalette(bool dark);
} // namespace SettingsPalette

namespace SettingsMotion {
inline constexpr QuorvelKit::Spring kHover{0.26, 0.7};
inline constexpr QuorvelKit::Spring kSnap{0.36, 0.82};
inline constexpr QuorvelKit::Spring kPage{0.42, 0.88};
inline constexpr QuorvelKit::Spring kEntrance{0.6, 0.8};
// Progress 0…1 of a spring released from 0 towards 1, `t` seconds after it
// started (0 before).
double springProgress(QuorvelKit::Spring spring, double t);
// Progress along a timing curve of `duration` seconds started `t` ago.
double curveProgress(QuorvelKit::TimingCurve curve, double duration, double t);
} // namespace SettingsMotion

} // namespace Quorvel
