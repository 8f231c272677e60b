// The sign-in's claim of its redirect scheme on the desktop, in real files.
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace GoogleSignInSchemeTest {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace GoogleSignInSchemeTest

// The desktop's default list belongs to other programs too: claiming the
// scheme adds our line and leaves every other byte, also text that is not
// UTF-8 and CRLF line breaks.
TEST(GoogleSignInScheme, ClaimingTheSchemeKeepsEveryOtherByteOfTheDefaultsList) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    const QString list = config + QStringLiteral("/mimeapps.list");
    const QByteArray before = "[Added Associations]\r\ntext/plain=caf\xE9.desktop;\r\n"
                              "[Default Applications]\r\nimage/png=viewer.desktop\r\n";
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    ASSERT_TRUE(GoogleSignIn::claimScheme(QStringLiteral("app.quorvel.test"),
                                          QStringLiteral("/usr/bin/quorvel"),
                                          dir.filePath(QStringLiteral("data")), config));
    EXPECT_EQ(GoogleSignInSchemeTest::contents(list),
              before + "x-scheme-handler/app.quorvel.test=quorvel-google-signin.desktop\r\n");
    EXPECT_TRUE(GoogleSignInSchemeTest::contents(
                    dir.filePath(QStringLiteral("data/applications/quorvel-google-signin.desktop")))
                    .contains("MimeType=x-scheme-handler/app.quorvel.test;"));
}
