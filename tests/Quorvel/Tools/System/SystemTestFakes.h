#pragma once
// Stand-ins the System tool's tests share.
#include "Quorvel/Platform/IdleInhibitor.h"

#include <QString>

#include <optional>

namespace SystemTest {

// Grants every request to keep the computer awake.
struct HeldInhibitor : Quorvel::IdleInhibitor {
    std::optional<quint32> inhibit(const QString&, const QString&, QString*) override { return 1; }
    bool release(quint32, QString*) override { return true; }
};

} // namespace SystemTest
