#pragma once
// The notch's settings over a defaults file and an autostart folder of the
// test's own, so no test sees what another one chose and none touches the
// user's own files.
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Settings/AppSettings.h"

#include <QTemporaryDir>

#include <memory>

namespace Quorvel {

struct TestAppSettings {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{defaults, std::make_shared<Autostart>(dir.filePath(QStringLiteral("autostart")),
                                                               QStringLiteral("/usr/bin/quorvel"))};
};

} // namespace Quorvel
