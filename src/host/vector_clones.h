// Sample loops that the compiler vectorises are built twice: for the wide vector unit that
// nearly every x86-64 processor of the last decade has, and for any x86-64; the program
// picks the one its processor runs when it starts. Results are the same either way.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif
