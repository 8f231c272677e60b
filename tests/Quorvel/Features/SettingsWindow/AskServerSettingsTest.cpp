// The Tools page's model-server fields: only addresses on this computer are
// stored, and a refused one keeps the stored address and says why.
#include "Quorvel/Features/SettingsWindow/ToolsPane.h"
#include "QuorvelKit/Ask/AskServerAddress.h"
#include "tests/Quorvel/Features/SettingsWindow/SettingsFixture.h"

using namespace Quorvel;
using namespace Quorvel::Testing;

class AskServerSettingsTest : public SettingsFixture {};

TEST_F(AskServerSettingsTest, StoresOnlyLoopbackAddresses) {
    SettingsServices s = services();
    s.defaults = defaults.get();
    ToolsPane pane(s);
    const QString key = QString::fromLatin1(QuorvelKit::AskKeys::server);
    EXPECT_EQ(pane.askServerField()->text(), "");

    pane.askServerField()->setText(QStringLiteral(" http://127.0.0.1:8080 "));
    EXPECT_TRUE(pane.commitAskServer());
    EXPECT_EQ(defaults->stringValue(key), "http://127.0.0.1:8080");

    pane.askServerField()->setText(QStringLiteral("https://api.example.com/v1"));
    EXPECT_FALSE(pane.commitAskServer());
    EXPECT_EQ(pane.askServerProblem(),
              "Only a server on this computer is allowed (127.0.0.1, ::1 or localhost).");
    EXPECT_EQ(defaults->stringValue(key), "http://127.0.0.1:8080");

    pane.askServerField()->setText(QString());
    EXPECT_TRUE(pane.commitAskServer()); // empty turns Ask off
    EXPECT_EQ(defaults->stringValue(key), "");
    EXPECT_TRUE(pane.askServerProblem().isEmpty());

    pane.askModelField()->setText(QStringLiteral(" qwen2.5:7b "));
    pane.commitAskModel();
    EXPECT_EQ(defaults->stringValue(QString::fromLatin1(QuorvelKit::AskKeys::model)), "qwen2.5:7b");

    // Read back by a new page.
    ToolsPane again(s);
    EXPECT_EQ(again.askModelField()->text(), "qwen2.5:7b");
}
