// Google's replies and the sign-in redirect: the token reply, a report, a
// page of account summaries, the site list and a search query parse or
// fail with a SalesParseError / CallbackError; nothing else escapes.
#include "QuorvelKit/Revenue/Analytics.h"
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const Analytics::Token token = Analytics::token(body);
        FUZZ_CHECK(token.expiresIn == token.expiresIn);
    } catch (const SalesParseError&) {
    }
    try {
        const auto counts = Analytics::ga4Counts(body, Analytics::ga4Batches()[0]);
        FUZZ_CHECK(counts.size() == 4);
    } catch (const SalesParseError&) {
    }
    try {
        (void)Analytics::properties(body);
    } catch (const SalesParseError&) {
    }
    try {
        for (const auto& site : Analytics::sites(body))
            (void)site.name();
    } catch (const SalesParseError&) {
    }
    try {
        (void)Analytics::searchStats(body);
    } catch (const SalesParseError&) {
    }
    try {
        (void)Analytics::code(body, "S");
    } catch (const Analytics::CallbackError&) {
    }
    return 0;
}
