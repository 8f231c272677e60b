/*
 * Table-driven tests feed address texts to AskServerAddress::parse, which returns a variant
 * holding either a parsed address or the Problem that refused it. Accepted rows are checked
 * through base(), the normalised root that ends in /v1, and refused rows through the exact
 * Problem. A second test builds the endpoint URLs from a parsed address, and a third checks
 * isLoopback, which judges a bare numeric address without any URL around it.
 */
#include "QuorvelKit/Ask/AskServerAddress.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Problem = AskServerAddress::Problem;

namespace {

struct Case {
    const char* text;
    const char* base; // nullptr when refused
    // The default lets accepted rows stop after two fields. It is not read for them, because the
    // loop compares the problem only when base is null.
    Problem problem = Problem::malformed;
};

} // namespace

TEST(AskServerAddress, AcceptsOnlyLoopbackAddresses) {
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/v1"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/v1"},
        {"http://127.0.0.1:8080/v1/", "http://127.0.0.1:8080/v1"},
        {"  127.0.0.1:11434 \n", "http://127.0.0.1:11434/v1"},
        {"HTTPS://127.255.3.4", "https://127.255.3.4/v1"},
        {"http://localhost:11434", "http://localhost:11434/v1"},
        {"http://LocalHost.:8080/api", "http://localhost:8080/api/v1"},
        {"http://[::1]:8080", "http://[::1]:8080/v1"},
        {"http://[0:0:0:0:0:0:0:1]", "http://[0:0:0:0:0:0:0:1]/v1"},
        {"http://[::ffff:127.0.0.1]:9", "http://[::ffff:127.0.0.1]:9/v1"},
        {"", nullptr, Problem::empty},
        {"   ", nullptr, Problem::empty},
        {"ftp://127.0.0.1", nullptr, Problem::scheme},
        {"file:///etc/passwd", nullptr, Problem::scheme},
        {"http://user:pw@127.0.0.1", nullptr, Problem::credentials},
        {"http://127.0.0.1@example.com", nullptr, Problem::credentials},
        {"http://example.com", nullptr, Problem::notLoopback},
        {"http://localhost.example.com", nullptr, Problem::notLoopback},
        {"http://10.0.0.5:8080", nullptr, Problem::notLoopback},
        {"http://0.0.0.0:8080", nullptr, Problem::notLoopback},
        {"http://[::2]", nullptr, Problem::notLoopback},
        {"http://[::ffff:10.0.0.1]", nullptr, Problem::notLoopback},
        {"http://127.1", nullptr, Problem::malformed},
        {"http://0x7f.0.0.1", nullptr, Problem::malformed},
        {"http://0177.0.0.1", nullptr, Problem::malformed},
        {"http://2130706433", nullptr, Problem::malformed},
        {"http://127.0.0.256", nullptr, Problem::malformed},
        {"http://[::1%25lo]", nullptr, Problem::malformed},
        {"http://[::1", nullptr, Problem::malformed},
        {"http://127.0.0.1 .evil", nullptr, Problem::malformed},
        {"http://127.0.0.1:8080/v1?x=1", nullptr, Problem::malformed},
        {"http://127.0.0.1\\@evil.com", nullptr, Problem::malformed},
        // A path a URL would have to escape is not the path that would be asked for.
        {"http://localhost:8080/a%7Eb/v1", "http://localhost:8080/a%7Eb/v1"},
        {"localhost/:1143z</v1", nullptr, Problem::malformed},
        {"http://localhost:8080/a{b}", nullptr, Problem::malformed},
        {"http://localhost:8080/a%zz/v1", nullptr, Problem::malformed},
        {"http://localhost:8080/50%", nullptr, Problem::malformed},
        {"http://localhost:8080/\xff/v1", nullptr, Problem::malformed},
        {"http://", nullptr, Problem::malformed},
        {"http://127.0.0.1:", nullptr, Problem::port},
        {"http://127.0.0.1:0", nullptr, Problem::port},
        {"http://127.0.0.1:65536", nullptr, Problem::port},
        {"http://127.0.0.1:80a", nullptr, Problem::port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = AskServerAddress::parse(c.text);
        if (c.base) {
            // An ASSERT is needed because std::get throws on the wrong alternative. It also ends
            // the whole test, so rows after the first mismatch are not run.
            ASSERT_TRUE(std::holds_alternative<AskServerAddress>(parsed));
            EXPECT_EQ(std::get<AskServerAddress>(parsed).base(), c.base);
        } else {
            ASSERT_TRUE(std::holds_alternative<Problem>(parsed));
            EXPECT_EQ(std::get<Problem>(parsed), c.problem);
        }
    }
}

TEST(AskServerAddress, EndpointsHangOffTheApiRoot) {
    // A text without a scheme is read as http. If parse refused it, std::get would throw and fail
    // the test here.
    const auto a = std::get<AskServerAddress>(AskServerAddress::parse("localhost:8080"));
    EXPECT_EQ(a.kind, AskServerAddress::HostKind::localhost);
    EXPECT_EQ(a.modelsUrl(), "http://localhost:8080/v1/models");
    EXPECT_EQ(a.chatUrl(), "http://localhost:8080/v1/chat/completions");
}

TEST(AskServerAddress, ResolvedAddressesMustBeLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},       {"127.8.9.10", true}, {"::1", true}, {"::ffff:127.0.0.1", true},
        {"128.0.0.1", false},      {"10.0.0.1", false},  {"::", false}, {"fe80::1", false},
        {"::ffff:8.8.8.8", false}, {"localhost", false}, {"", false},   {"1::1::1", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(AskServerAddress::isLoopback(address), loopback) << address;
}
