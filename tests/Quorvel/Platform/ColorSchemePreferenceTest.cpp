/*
 * Checks which portal settings darkFrom() turns into dark, light or no preference, by namespace,
 * key and value, without a bus.
 */
#include "Quorvel/Platform/ColorSchemePreference.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(ColorSchemePreference, ReadsOnlyTheColorSchemeNumber) {
    const QString ns = "org.freedesktop.appearance", key = "color-scheme";
    struct Case {
        QString ns, key;
        QVariant value;
        std::optional<bool> dark;
    };
    // Unsigned 1 is dark and 2 is light, while 0 and the unlisted 7 give no preference. The type
    // counts too: the string "1" and true are refused, but a 1u inside two nested D-Bus variants
    // is unwrapped.
    const std::vector<Case> cases{
        {ns, key, QVariant(1u), true},
        {ns, key, QVariant(2u), false},
        {ns, key, QVariant(0u), std::nullopt},
        {ns, key, QVariant(7u), std::nullopt},
        {ns, key, QVariant(QString("1")), std::nullopt},
        {ns, key, QVariant(true), std::nullopt},
        {ns, key, QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u))))), true},
        {ns, "accent-color", QVariant(1u), std::nullopt},
        {"org.gnome.desktop.interface", key, QVariant(1u), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorSchemePreference::darkFrom(c.ns, c.key, c.value), c.dark) << c.value.typeName();
}
