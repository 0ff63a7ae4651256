// Every bundle is self-contained and shows the host nothing but its three
// entry points; each effect build carries only its own names.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/plugins/fx_support/fx_bundle.h"

namespace {

namespace fs = std::filesystem;

using zantrel::test::FxBuild;
using zantrel::test::kFxBuilds;

// Maps a bundle to its library, so that ZantrelDeEsser.vst3 gives
// ZantrelDeEsser.vst3/Contents/x86_64-linux/ZantrelDeEsser.so.
fs::path libraryOf(const fs::path& bundle) {
    return bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
}

std::set<std::string> exportedSymbols(const fs::path& library) {
    std::set<std::string> names;
    // nm's errors are discarded, so a missing or unreadable library yields an empty set and the
    // equality check below fails rather than crashing.
    const std::string command = "nm -D --defined-only '" + library.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64];
        char type[8];
        char name[400];
        // Only lines with address, type and name are kept; a name longer than 399 characters is
        // cut there.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) names.insert(name);
    }
    pclose(pipe);
    return names;
}

const std::set<std::string> kEntryPoints = {"GetPluginFactory", "ModuleEntry", "ModuleExit"};

TEST(FxBundles, EveryBuiltBundleExportsExactlyTheThreeEntryPoints) {
    for (const FxBuild& build : kFxBuilds) {
        const fs::path library = zantrel::test::fxLibraryPath(build);
        EXPECT_TRUE(fs::is_regular_file(library)) << library;
    }
    int seen = 0;
    // Every .vst3 in the directory is checked, not just those in kFxBuilds, so an extra bundle
    // must also export only the entry points.
    for (const auto& entry : fs::directory_iterator(ZANTREL_VST3_DIR)) {
        if (entry.path().extension() != ".vst3") continue;
        ++seen;
        EXPECT_EQ(exportedSymbols(libraryOf(entry.path())), kEntryPoints) << entry.path();
    }
    EXPECT_GE(seen, 11);
}

TEST(FxBundles, EachCarriesOnlyItsOwnRow) {
    for (const FxBuild& build : kFxBuilds) {
        const fs::path library = zantrel::test::fxLibraryPath(build);
        std::ifstream file(library, std::ios::binary);
        const std::string binary((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const FxBuild& other : kFxBuilds) {
            // A plain byte search: each library must contain its own build's name and no other
            // build's.
            const bool found = binary.find(other.name) != std::string::npos;
            EXPECT_EQ(found, &other == &build) << build.bundle << " and " << other.name;
        }
    }
}

}  // namespace
