#pragma once
// What one effect bundle is to a host: its kind, names and class IDs. The
// plug-in code is built once for every effect bundle; each bundle adds only
// its own row (fx_this_build.cpp), so each binary carries only its own names.

#include <cstdint>

#include "dsp/fx_kind.h"

namespace zantrel {

struct FxBuild {
    FxKind kind;
    const char* name;
    const char* controllerName;
    const char* subCategories;
    const char* version;
    uint32_t processorWords[4];
    uint32_t controllerWords[4];
};

// The row of the bundle being built; constant-initialised, so it is ready
// before any other static object reads it.
extern const FxBuild kFxThisBuild;

}  // namespace zantrel
