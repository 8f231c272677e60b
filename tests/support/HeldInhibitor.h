#pragma once
// A keep-awake inhibitor for the System tool's machine in tests.
#include "Quorvel/Platform/IdleInhibitor.h"

#include <QString>

#include <optional>

namespace QuorvelTest {

// Grants every request to keep the computer awake.
struct HeldInhibitor : Quorvel::IdleInhibitor {
    std::optional<quint32> inhibit(const QString&, const QString&, QString*) override { return 1; }
    bool release(quint32, QString*) override { return true; }
};

} // namespace QuorvelTest
