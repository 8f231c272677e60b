// The one rule for configured service hosts, as a table.
#include "Quorvel/Foundation/ServiceHost.h"
#include "tests/support/WaitFor.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace Quorvel;
using Reach = ServiceHost::Reach;

TEST(ServiceHost, HttpsAnywhereHttpOnlyToThisComputer) {
    struct Case {
        const char* url;
        Reach reach;
    };
    const Case cases[] = {
        {"https://api.example.com/v1", Reach::https},
        {"HTTPS://api.example.com", Reach::https},
        {"https://127.0.0.1:8443", Reach::https},
        {"http://127.0.0.1:8080/base", Reach::loopback},
        {"http://127.45.6.7", Reach::loopback},
        {"http://[::1]:9000", Reach::loopback},
        {"http://[::ffff:127.0.0.1]:9000", Reach::loopback},
        {"http://localhost:11434", Reach::localhostName},
        {"http://LOCALHOST:1", Reach::localhostName},
        {"http://localhost.:1", Reach::localhostName},
        {"http://api.example.com", Reach::refused},
        {"http://10.0.0.2", Reach::refused},
        {"http://[::ffff:10.0.0.2]", Reach::refused},
        {"http://128.0.0.1", Reach::refused},
        {"http://localhost.example.com", Reach::refused},
        {"http://127.0.0.1.example.com", Reach::refused},
        {"http://user:secret@127.0.0.1", Reach::refused},
        {"https://user@api.example.com", Reach::refused},
        {"file:///etc/passwd", Reach::refused},
        {"ftp://127.0.0.1", Reach::refused},
        {"http:///nohost", Reach::refused},
        {"127.0.0.1:8080", Reach::refused},
        {"", Reach::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ServiceHost::classify(QUrl(QString::fromUtf8(c.url))), c.reach);
    }
}

TEST(ServiceHost, LocalhostIsResolvedAndAskedByNumber) {
    QObject context;
    std::optional<std::optional<QUrl>> got;
    ServiceHost::resolve(QUrl(QStringLiteral("http://localhost:4321/api?x=1")), &context,
                         [&](std::optional<QUrl> u) { got = u; });
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return got.has_value(); }));
    ASSERT_TRUE(*got);
    EXPECT_TRUE(ServiceHost::isLoopbackAddress((*got)->host())) << (*got)->toString().toStdString();
    EXPECT_EQ((*got)->port(), 4321);
    EXPECT_EQ((*got)->path(), QStringLiteral("/api"));
    EXPECT_EQ((*got)->query(), QStringLiteral("x=1"));

    // Refused and plain cases answer at once, without a lookup.
    std::optional<std::optional<QUrl>> refused, plain;
    ServiceHost::resolve(QUrl(QStringLiteral("http://example.com")), &context,
                         [&](std::optional<QUrl> u) { refused = u; });
    ServiceHost::resolve(QUrl(QStringLiteral("https://example.com/a")), &context,
                         [&](std::optional<QUrl> u) { plain = u; });
    ASSERT_TRUE(refused && plain);
    EXPECT_FALSE(*refused);
    EXPECT_EQ(**plain, QUrl(QStringLiteral("https://example.com/a")));
}

TEST(ServiceHost, ARedirectIsFollowedOnlyWhereTheRuleAllowsTheNewAddress) {
    struct Case {
        const char* from;
        const char* to;
        bool withoutKey;
        bool withKey;
    };
    const Case cases[] = {
        // The same host: followed, key or not.
        {"https://api.example.com/v1", "https://api.example.com/v2", true, true},
        {"https://api.example.com/v1", "https://api.example.com:443/v2", true, true},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", true, true},
        // Another host the rule allows: no key goes along.
        {"https://api.example.com", "https://cdn.example.net/x", true, false},
        {"https://api.example.com", "https://api.example.com:8443/x", true, false},
        {"http://127.0.0.1:8080", "http://127.0.0.1:9090", true, false},
        {"http://127.0.0.1:8080", "https://api.example.com", true, false},
        {"http://127.0.0.1:8080", "http://[::1]:8080", true, false},
        // Never: http elsewhere, a step down from TLS, a name to look up
        // again, another scheme, a user name.
        {"http://127.0.0.1:8080", "http://192.0.2.7/x", false, false},
        {"https://api.example.com", "http://api.example.com/x", false, false},
        {"https://api.example.com", "http://127.0.0.1/x", false, false},
        {"http://127.0.0.1:8080", "http://localhost:8080/x", false, false},
        {"http://127.0.0.1:8080", "file:///etc/passwd", false, false},
        {"http://127.0.0.1:8080", "ftp://127.0.0.1/x", false, false},
        {"https://api.example.com", "https://user@api.example.com/x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const QUrl from(QString::fromUtf8(c.from)), to(QString::fromUtf8(c.to));
        EXPECT_EQ(ServiceHost::mayFollow(from, to, false), c.withoutKey);
        EXPECT_EQ(ServiceHost::mayFollow(from, to, true), c.withKey);
    }
}
