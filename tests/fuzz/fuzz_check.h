#pragma once
// A broken promise found by a fuzz target: printed and turned into a crash,
// so libFuzzer keeps the input that found it.

#include <cstdio>
#include <cstdlib>

#define ZANTREL_FUZZ_CHECK(condition, ...)                                              \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                          \
            std::fputc('\n', stderr);                                                   \
            std::abort();                                                               \
        }                                                                               \
    } while (false)
