// Runs inside the session harness: a private D-Bus session bus with an
// unlocked gnome-keyring Secret Service.
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Features/Voice/VoiceKey.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace Quorvel;
using Status = KeyringBackend::Status;

namespace {

const QString service = QStringLiteral("app.quorvel.voice");
const QString account = QStringLiteral("elevenlabs");

// The labels of the items with the voice key's attributes, as another
// Secret Service client sees them.
QStringList itemLabels() {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("service"), service,
                QStringLiteral("account"), account});
    tool.waitForFinished(10000);
    QStringList labels;
    const auto lines =
        QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).split('\n');
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("label = "))) labels.append(line.mid(8));
    return labels;
}

struct ImportResult {
    int exitCode = -1;
    QByteArray output;
};

ImportResult importThroughTheBinary(const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral(QUORVEL_BINARY), {QStringLiteral("--import-voice-key")});
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput()};
}

struct VoiceKeyIntegration : ::testing::Test {
    std::unique_ptr<KeyringBackend> keyring = Keyring::secretService();
    void SetUp() override { keyring->remove(service, account); }
    void TearDown() override { keyring->remove(service, account); }
};

} // namespace

TEST_F(VoiceKeyIntegration, SaveAndLoadThroughTheSecretService) {
    EXPECT_FALSE(loadVoiceKey(*keyring));
    EXPECT_EQ(keyring->update(service, account, "x"), Status::notFound);

    ASSERT_TRUE(saveVoiceKey(QStringLiteral("  sk_live_first \n"), *keyring));
    EXPECT_EQ(loadVoiceKey(*keyring), QStringLiteral("sk_live_first"));
    EXPECT_EQ(itemLabels(), QStringList{QStringLiteral("Quorvel ElevenLabs key")});

    // A second key updates the same item: still one, label unchanged.
    ASSERT_TRUE(saveVoiceKey(QStringLiteral("sk_live_second"), *keyring));
    EXPECT_EQ(loadVoiceKey(*keyring), QStringLiteral("sk_live_second"));
    EXPECT_EQ(itemLabels(), QStringList{QStringLiteral("Quorvel ElevenLabs key")});

    // Any bytes survive; an empty secret reads as no key.
    QByteArray binary("a\0b\xff", 4);
    ASSERT_EQ(keyring->update(service, account, binary), Status::ok);
    Status status = Status::unavailable;
    EXPECT_EQ(keyring->read(service, account, &status), binary);
    EXPECT_EQ(status, Status::ok);
    ASSERT_EQ(keyring->update(service, account, QByteArray()), Status::ok);
    EXPECT_FALSE(loadVoiceKey(*keyring));

    EXPECT_EQ(keyring->remove(service, account), Status::ok);
    EXPECT_EQ(keyring->remove(service, account), Status::notFound);
    EXPECT_FALSE(keyring->read(service, account, &status));
    EXPECT_EQ(status, Status::notFound);
}

TEST_F(VoiceKeyIntegration, TheBinaryImportsAPipedLine) {
    ImportResult saved = importThroughTheBinary("  sk_from_pipe  \n");
    EXPECT_EQ(saved.exitCode, 0);
    EXPECT_EQ(saved.output, "Saved.\n");
    EXPECT_EQ(loadVoiceKey(*keyring), QStringLiteral("sk_from_pipe"));

    // No newline at the end of the input still counts as the line.
    ImportResult tail = importThroughTheBinary("sk_no_newline");
    EXPECT_EQ(tail.output, "Saved.\n");
    EXPECT_EQ(loadVoiceKey(*keyring), QStringLiteral("sk_no_newline"));
    EXPECT_EQ(itemLabels().size(), 1);

    // A blank line stores nothing and keeps the key.
    ImportResult blank = importThroughTheBinary("   \n");
    EXPECT_EQ(blank.exitCode, 0);
    EXPECT_EQ(blank.output, "Not saved.\n");
    EXPECT_EQ(loadVoiceKey(*keyring), QStringLiteral("sk_no_newline"));
}
