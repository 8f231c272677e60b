#pragma once
// A keep-awake inhibitor for the System tool's machine in tests.
#include "Quorvel/Platform/IdleInhibitor.h"

#include <QString>

#include <optional>

namespace QuorvelTest {

// Grants every request to keep the computer awake, at once.
struct HeldInhibitor : Quorvel::IdleInhibitor {
    void inhibit(const QString&, const QString&, Granted granted) override { (void)granted(1, {}); }
    void release(quint32, Released released) override {
        if (released) released(true, {});
    }
};

} // namespace QuorvelTest
