/*
 * Checks with a table of cases, and without any bus, how a desktop setting's namespace, key and
 * value turn into a reduce-motion answer.
 */
#include "Quorvel/Platform/MotionPreference.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

using Quorvel::MotionPreference;

// The answer is an optional: nullopt means the setting gives no answer, which is not the same as
// false.
TEST(MotionPreference, ReadsTheDesktopsAnimationSettings) {
    const QString gnome = "org.gnome.desktop.interface";
    const QString kde = "org.kde.kdeglobals.KDE";
    struct Case {
        QString ns, key;
        QVariant value;
        std::optional<bool> reduce;
    };
    // The GNOME switch is inverted: animations false gives reduce true. The KDE value is a factor,
    // where 0.0 gives true and 0.5 gives false. Text in place of the expected type gives nullopt,
    // even the word "false".
    const Case cases[] = {
        {gnome, "enable-animations", QVariant(true), false},
        {gnome, "enable-animations", QVariant(false), true},
        // The portal's Read wraps the value in a second variant.
        {gnome, "enable-animations", QVariant::fromValue(QDBusVariant(QVariant(false))), true},
        {gnome, "enable-animations", QVariant(QStringLiteral("false")), std::nullopt},
        {gnome, "color-scheme", QVariant(1u), std::nullopt},
        {kde, "AnimationDurationFactor", QVariant(0.0), true},
        {kde, "AnimationDurationFactor", QVariant(0.5), false},
        {kde, "AnimationDurationFactor", QVariant(QStringLiteral("fast")), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MotionPreference::reduceMotionFrom(c.ns, c.key, c.value), c.reduce)
            << c.ns.toStdString() << " " << c.key.toStdString() << " " << c.value.toString().toStdString();
    }
}
