// Internet date-times in every accepted form: no crash, and a date read once
// reads the same again.
#include "QuorvelKit/Base/InternetDate.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using F = InternetDate::Fraction;
    using O = InternetDate::Offset;
    for (const F fraction : {F::required, F::forbidden, F::optional}) {
        for (const O offset : {O::withColon, O::withoutColon}) {
            const auto date = InternetDate::parse(text, fraction, offset);
            if (date) {
                FUZZ_CHECK(std::isfinite(date->unixSeconds));
                FUZZ_CHECK(InternetDate::parse(text, fraction, offset) == date);
            }
        }
    }
    return 0;
}
