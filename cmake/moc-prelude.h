// Read by moc before every header: moc fails on <compare> and <concepts>
// unless the standard library's configuration header came first.
#include <cstddef>
