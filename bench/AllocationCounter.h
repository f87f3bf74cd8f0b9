#pragma once
// Every heap allocation of the benchmark program is counted, so a benchmark can
// report how many a frame makes. One replaced operator new serves the program.
namespace bench {
long long Allocations();
}  // namespace bench
