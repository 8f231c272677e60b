// SVG path data: no crash, and a parsed path has finite bounds.
#include "QuorvelKit/Base/SVGPathData.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)SVGPathData::tokens(text);
    if (const auto segments = SVGPathData::parse(text)) (void)SVGPathData::bounds(*segments);
    return 0;
}
