// The settings file, which a user edits by hand: whatever it holds, the
// store loads without a crash, keeps only what Qt's JSON reader finds in
// the file with the type it is stored under, and moves aside a file that
// is no JSON object instead of writing over it. The settings read from it
// always show Home some cards, each card once.
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Settings/AppSettings.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Quorvel::UserDefaults defaults(path);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Home's cards as the settings read them: never none, each card once.
    const auto checkHomeCards = [&] {
        Quorvel::UserDefaults settingsFile(path);
        Quorvel::AppSettings settings(
            settingsFile, std::make_shared<Quorvel::Autostart>(dir.filePath(QStringLiteral("autostart")),
                                                               QStringLiteral("/usr/bin/quorvel")));
        auto cards = settings.homeWidgets();
        FUZZ_CHECK(!cards.empty());
        std::sort(cards.begin(), cards.end());
        FUZZ_CHECK(std::adjacent_find(cards.begin(), cards.end()) == cards.end());
    };
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        FUZZ_CHECK(defaults.keys().isEmpty());
        FUZZ_CHECK(!QFile::exists(path)); // moved aside, never written over
        checkHomeCards();
        return 0;
    }
    const QJsonObject root = document.object();
    for (const QString& key : defaults.keys()) {
        FUZZ_CHECK(root.contains(key));
        const QJsonObject entry = root.value(key).toObject();
        FUZZ_CHECK(entry.value(QStringLiteral("type")).isString());
    }
    // What was kept is written back and reads the same.
    Quorvel::UserDefaults again(path);
    FUZZ_CHECK(again.keys() == defaults.keys());
    for (const QString& key : defaults.keys())
        FUZZ_CHECK(again.value(key) == defaults.value(key));
    checkHomeCards();
    return 0;
}
