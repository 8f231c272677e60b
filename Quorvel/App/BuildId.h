#pragma once
// What names this build: the commit it was built from (set by the build,
// "-dirty" when tracked files differed), the packager's own name for it,
// or empty when neither is known (a build from a tarball).
namespace Quorvel {

const char* buildIdentifier();

} // namespace Quorvel
