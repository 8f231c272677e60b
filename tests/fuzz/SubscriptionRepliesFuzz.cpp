// Pages of the providers' subscription lists. A page parses or fails with a
// SalesParseError; nothing else escapes.
#include "QuorvelKit/Revenue/SubscriptionParsers.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const SubscriptionPage page = SalesSubscriptions::stripe(body);
        FUZZ_CHECK(page.count >= static_cast<std::int64_t>(page.subs.size()));
    } catch (const SalesParseError&) {
    }
    try {
        (void)SalesSubscriptions::dodo(body, {{"pdt_1", "Pro"}});
    } catch (const SalesParseError&) {
    }
    return 0;
}
