# chart benchmarks
