/*
 * Checks the filter that picks the URLs to hand over from a list of words: which words count as
 * URLs, and that the accepted ones keep their order and stop at a limit.
 */
#include "Quorvel/Platform/AppInstance.h"

#include <gtest/gtest.h>

using namespace Quorvel;

TEST(AppInstance, OnlyWellFormedAbsoluteUrlsAreHandedOver) {
    struct Case {
        QString word;
        bool url;
    };
    // The last word is too long whatever the limit is, because kMaxUrlLength letters follow its
    // scheme and host.
    const Case cases[] = {
        {"quorvel://oauth?code=4%2F0Ab&state=x", true},
        {"https://quorvel.app/welcome", true},
        {"file:///home/me/notes.txt", true},
        {"--agent-event", false}, // flags
        {"-platform", false},
        {"/home/me/notes.txt", false}, // a path has no scheme
        {"notes.txt", false},
        {"c:/windows", false}, // a one-letter scheme
        {"http://exa mple.com", false},
        {"https://[::1", false},
        {"", false},
        {"https://quorvel.app/" + QString(AppInstance::kMaxUrlLength, 'a'), false},
    };
    for (const Case& c : cases) {
        const QList<QUrl> found = AppInstance::urls({c.word});
        EXPECT_EQ(found.size(), c.url ? 1 : 0) << c.word.left(60).toStdString();
    }
}

TEST(AppInstance, UrlsKeepTheirOrderUpToTheLimit) {
    QStringList words{"quorvel", "--flag"};
    // Five URLs more than the limit. The two plain words in front must not use it up, so the last
    // URL kept is number kMaxUrls - 1.
    for (int i = 0; i < AppInstance::kMaxUrls + 5; ++i)
        words << QStringLiteral("quorvel://item/%1").arg(i);
    const QList<QUrl> found = AppInstance::urls(words);
    ASSERT_EQ(found.size(), AppInstance::kMaxUrls);
    EXPECT_EQ(found.front(), QUrl("quorvel://item/0"));
    EXPECT_EQ(found.back(), QUrl(QStringLiteral("quorvel://item/%1").arg(AppInstance::kMaxUrls - 1)));
}
