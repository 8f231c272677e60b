/*
 * Supplies the settings window's colours for light and dark, and turns elapsed seconds into
 * animation progress. One shared object holds the dark flag. The lookups without a `dark` argument
 * read it at the moment of the call, so a colour that was stored earlier does not follow a switch
 * and has to be fetched again after `changed`. The lookups that take `dark` depend on their
 * arguments alone.
 */
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"

#include <algorithm>

namespace Quorvel {

// Created on the first call and shared by every caller after that.
SettingsAppearance& SettingsAppearance::shared() {
    static SettingsAppearance instance;
    return instance;
}

void SettingsAppearance::setDark(bool dark) {
    // Setting the same value again emits nothing. On a real change the flag is stored before the
    // signal, so a slot that asks for a colour already gets the new one.
    if (dark == dark_) return;
    dark_ = dark;
    Q_EMIT changed(dark);
}

namespace SettingsPalette {

namespace {
// Takes 0xRRGGBB and gives an opaque colour: 0x0A84FF becomes 10, 132, 255.
QColor hex(unsigned rgb) {
    return QColor::fromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}
// Does not clamp, so `a` must lie within 0 to 1; the same goes for black.
QColor white(double a) {
    return QColor::fromRgbF(1, 1, 1, float(a));
}
QColor black(double a) {
    return QColor::fromRgbF(0, 0, 0, float(a));
}
} // namespace

// Background, sidebar and card are opaque. The others are white or black with an alpha, so what
// they look like depends on the surface beneath; only the light selection is solid white. A value
// outside the enum gives an invalid colour.
QColor resolve(SettingsColor c, bool dark) {
    switch (c) {
    case SettingsColor::background:
        return dark ? hex(0x19191B) : hex(0xF4F4F6);
    case SettingsColor::sidebar:
        return dark ? hex(0x212124) : hex(0xE9E9ED);
    case SettingsColor::card:
        return dark ? hex(0x262629) : hex(0xFFFFFF);
    case SettingsColor::stroke:
        return dark ? white(0.08) : black(0.075);
    case SettingsColor::separator:
        return dark ? white(0.075) : black(0.08);
    case SettingsColor::hover:
        return dark ? white(0.065) : black(0.045);
    case SettingsColor::field:
        return dark ? white(0.07) : white(0.9);
    case SettingsColor::selection:
        return dark ? white(0.11) : white(1.0);
    case SettingsColor::shadow:
        return dark ? black(0.45) : black(0.08);
    }
    return {};
}

QColor color(SettingsColor c) {
    return resolve(c, SettingsAppearance::shared().dark());
}

QColor text(SettingsText role, bool dark) {
    switch (role) {
    case SettingsText::primary:
        return dark ? white(0.88) : black(0.85);
    case SettingsText::secondary:
        return dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f)
                    : QColor::fromRgbF(0.24f, 0.24f, 0.26f, 0.6f);
    // The secondary colour at half its alpha.
    case SettingsText::tertiary:
        return dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.3f)
                    : QColor::fromRgbF(0.24f, 0.24f, 0.26f, 0.3f);
    }
    return {};
}

QColor text(SettingsText role) {
    return text(role, SettingsAppearance::shared().dark());
}

// The same in light and dark, and the same value as blue().
QColor accent() {
    return hex(0x0A84FF);
}

// Channels run from 0 to 255 and are scaled to 0 to 1; `opacity` is already on that scale.
QColor rgb(QuorvelKit::Rgb c, double opacity) {
    return QColor::fromRgbF(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, float(opacity));
}

QColor green() {
    return hex(0x30D158);
}
QColor blue() {
    return hex(0x0A84FF);
}
QColor indigo() {
    return hex(0x5E5CE6);
}
QColor pink() {
    return hex(0xFF375F);
}
QColor red() {
    return hex(0xFF453A);
}
QColor orange() {
    return hex(0xFF9F0A);
}
QColor yellow() {
    return hex(0xFFC200);
}
QColor teal() {
    return hex(0x30B0C7);
}
QColor cyan() {
    return hex(0x32ADE6);
}
QColor gray() {
    return hex(0x8E8E93);
}

// Builds the palette from the same colours as the painted parts, so standard widgets match them.
// It takes `dark` as an argument and leaves the shared flag alone.
QPalette widgetPalette(bool dark) {
    QPalette p;
    const QColor window = resolve(SettingsColor::background, dark);
    const QColor card = resolve(SettingsColor::card, dark);
    const QColor fg = dark ? QColor(235, 235, 240) : QColor(28, 28, 30);
    const QColor button = dark ? QColor(0x3A, 0x3A, 0x3D) : QColor(0xFF, 0xFF, 0xFF);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, fg);
    p.setColor(QPalette::Base, card);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, fg);
    p.setColor(QPalette::PlaceholderText, text(SettingsText::tertiary, dark));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, fg);
    p.setColor(QPalette::Highlight, accent());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, card);
    p.setColor(QPalette::ToolTipText, fg);
    p.setColor(QPalette::Light, dark ? QColor(0x55, 0x55, 0x5A) : QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Midlight, dark ? QColor(0x48, 0x48, 0x4C) : QColor(0xE5, 0xE5, 0xEA));
    p.setColor(QPalette::Mid, dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xC7, 0xC7, 0xCC));
    p.setColor(QPalette::Dark, dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xAE, 0xAE, 0xB2));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, dark ? 160 : 60));
    const QColor disabled = text(SettingsText::tertiary, dark);
    // Has to follow the calls above: setColor without a group writes every group, the disabled one
    // included, and would undo this.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace SettingsPalette

namespace SettingsMotion {

// The spring's displacement starts at 1 and dies away to 0, so progress is what is missing from 1:
// a displacement of 0.25 gives 0.75. A spring that swings past its target gives more than 1, so
// callers clamp where that matters, as for opacity. After 6 seconds the result is exactly 1.
double springProgress(QuorvelKit::Spring spring, double t) {
    if (t <= 0) return 0;
    if (t > 6) return 1;
    return 1 - spring.evaluate(1, 0, t).displacement;
}

// A time of zero or less comes first and gives 0, which lets callers pass `t` minus a delay. A
// duration of zero or less then counts as finished and is not divided by. With a duration of 1.2,
// a time of 0.3 asks the curve for its value at 0.25.
double curveProgress(QuorvelKit::TimingCurve curve, double duration, double t) {
    if (t <= 0) return 0;
    if (duration <= 0 || t >= duration) return 1;
    return curve.progress(t / duration);
}

} // namespace SettingsMotion

} // namespace Quorvel
