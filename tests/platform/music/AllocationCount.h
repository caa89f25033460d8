#pragma once

// Allocations made by this thread while counting is on; the binary that
// includes this replaces operator new to count them (LibraryLogTest.cpp).
namespace tw::test {

inline thread_local bool counting = false;
inline thread_local int allocations = 0;

}  // namespace tw::test
