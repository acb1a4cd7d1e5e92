// bench-catalogue: writes FARROWMEDE.CSV for a bench file, so that the remote-control
// library knows the bench's devices and registers.
#include <iostream>

#include "BenchCatalogue.h"
#include "BenchFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench-catalogue BENCH.json FARROWMEDE.CSV\n";
        return 2;
    }
    const auto loaded = tessaline::bench::LoadBenchFile(argv[1]);
    if (!loaded.bench) {
        std::cerr << loaded.error << "\n";
        return 1;
    }
    if (const auto error = tessaline::bench::WriteBenchCatalogue(*loaded.bench, argv[2])) {
        std::cerr << *error << "\n";
        return 1;
    }
    return 0;
}
