// Autostart entries and agent hooks must name the small launcher even
// though the process that writes them is the application binary.
#include "Quorvel/Platform/Executables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void writeExecutable(const std::string& path, bool executable) {
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
}

} // namespace

TEST(Executables, TheApplicationBinaryNamesTheLauncherBesideIt) {
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    std::filesystem::create_directories(root + "/with");
    std::filesystem::create_directories(root + "/without");
    std::filesystem::create_directories(root + "/plain");
    writeExecutable(root + "/with/quorvel", true);
    writeExecutable(root + "/with/quorvel-app", true);
    writeExecutable(root + "/without/quorvel-app", true);
    writeExecutable(root + "/plain/quorvel", false);
    writeExecutable(root + "/plain/quorvel-app", true);

    struct Case {
        std::string self;
        std::string expected;
    };
    const Case cases[] = {
        {root + "/with/quorvel-app", root + "/with/quorvel"},
        // No launcher installed beside it (or one that cannot run): the
        // binary itself still answers every mode.
        {root + "/without/quorvel-app", root + "/without/quorvel-app"},
        {root + "/plain/quorvel-app", root + "/plain/quorvel-app"},
        {root + "/with/quorvel", root + "/with/quorvel"},
        {"/usr/bin/something-else", "/usr/bin/something-else"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quorvel::launcherFor(c.self), c.expected) << c.self;

    EXPECT_EQ(Quorvel::applicationBinaryBeside("/opt/q/bin/quorvel"), "/opt/q/bin/quorvel-app");
    EXPECT_EQ(Quorvel::applicationBinaryBeside("quorvel"), "./quorvel-app");
}

TEST(Executables, TheBuiltLauncherCarriesNoQtLibraries) {
    // A hook runs the launcher for every agent event: loading Qt's ~90
    // libraries there costs a few hundred milliseconds per event.
    const std::string launcher = QUORVEL_BINARY;
    FILE* pipe = popen(("ldd '" + launcher + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        listing += buffer;
    pclose(pipe);
    EXPECT_NE(listing.find("libdbus-1"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("libQt6"), std::string::npos) << listing;
}
