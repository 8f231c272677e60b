#pragma once
// The allocator settings the application runs with, in one place so the
// benchmarks that measure its memory run under the same ones.
namespace Quorvel::MemoryTuning {

// Sets the C library allocator's options for this process. Call once, at
// the start of main, before any thread is started.
void apply();

} // namespace Quorvel::MemoryTuning
