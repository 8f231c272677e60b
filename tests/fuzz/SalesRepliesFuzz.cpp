// Payment providers' replies: pages of payments and balance transactions,
// one payment, one product, refunds and disputes. A reply parses or fails
// with a SalesParseError; nothing else escapes.
#include "QuorvelKit/Revenue/SalesIssue.h"
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const SalesPage page = SalesTotals::stripe(body);
        (void)SalesIssue::stripe(page.entries);
    } catch (const SalesParseError&) {
    }
    try {
        (void)SalesTotals::dodo(body);
    } catch (const SalesParseError&) {
    }
    try {
        const SalesPaymentDetail detail = SalesTotals::dodoDetail(body);
        const auto again = SalesPaymentDetail::fromJson(detail.toJson());
        FUZZ_CHECK(again == detail);
    } catch (const SalesParseError&) {
    }
    (void)SalesTotals::dodoProductName(body);
    try {
        (void)SalesIssue::dodoRefunds(body);
    } catch (const SalesParseError&) {
    }
    try {
        (void)SalesIssue::dodoDisputes(body);
    } catch (const SalesParseError&) {
    }
    return 0;
}
