#pragma once
// How many times HarfBuzz has shaped a run of text in this process, on any
// thread: the test executables stand in for hb_shape_full and count the
// calls Qt's text engine makes before handing each one on. Tests that keep
// laid-out text check that repaints add nothing here.
#include <cstdint>

namespace QuorvelTest {

std::uint64_t shapingCalls();

} // namespace QuorvelTest
