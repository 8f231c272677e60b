// Chart replies and typed watch lists: no crash; every symbol kept is a
// ticker and its request path stays one path segment.
#include "QuorvelKit/Stocks/StockQuote.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const auto quote = StockQuote::parse(body)) {
        FUZZ_CHECK(std::isfinite(quote->price));
        FUZZ_CHECK(quote->previousClose != 0 || quote->changeFraction() == 0);
        (void)StockQuote::priceText(quote->price, quote->currency);
    }
    for (const auto& symbol : StockQuote::symbols(body, 10)) {
        FUZZ_CHECK(StockQuote::isTicker(symbol));
        const auto path = StockQuote::chartPath(symbol);
        FUZZ_CHECK(path.find('/', 18) == std::string::npos);
        FUZZ_CHECK(path.find('?') == path.find("?range="));
    }
    return 0;
}
