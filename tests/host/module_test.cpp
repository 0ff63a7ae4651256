/*
 * Checks how a plug-in bundle folder is turned into a loaded library: the library path built from
 * the bundle name, each way a broken bundle is refused with a readable reason, and repeated
 * loading of an installed bundle. Module::load returns null and fills the error string on failure;
 * on success it exposes the factory and the resolved library path.
 */
#include "host/module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace zantrel::host {
namespace {

// Folder of the fake bundles, set by the build as a macro.
const std::string kFakes = ZANTREL_FAKE_BUNDLE_DIR;

TEST(Module, LibrarySitsInsideTheBundleUnderItsStem) {
    EXPECT_EQ(bundleLibraryPath("/a/b/Zam Comp.vst3"), "/a/b/Zam Comp.vst3/Contents/x86_64-linux/Zam Comp.so");
    // A trailing slash is dropped before the stem is taken, so the library is named X.so and the
    // path has no doubled slash.
    EXPECT_EQ(bundleLibraryPath("X.vst3/"), "X.vst3/Contents/x86_64-linux/X.so");
}

struct BrokenCase {
    const char* bundle;      // under the fake folder
    const char* errorPart;   // what the reason must mention
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.bundle; }

class ModuleRefuses : public testing::TestWithParam<BrokenCase> {};

TEST_P(ModuleRefuses, WithAReason) {
    std::string error;
    auto module = Module::load(kFakes + "/" + GetParam().bundle, error);
    EXPECT_EQ(module, nullptr);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// Each fake bundle is built to fail at a different step, and the error must contain the given
// text; for EntryRefuses it only has to name the entry function.
INSTANTIATE_TEST_SUITE_P(Bundles, ModuleRefuses,
                         testing::Values(BrokenCase{"Missing.vst3", "no bundle folder"},
                                         BrokenCase{"NoModuleEntry.vst3", "does not export ModuleEntry"},
                                         BrokenCase{"NoModuleExit.vst3", "does not export ModuleExit"},
                                         BrokenCase{"NoFactory.vst3", "does not export GetPluginFactory"},
                                         BrokenCase{"EntryRefuses.vst3", "ModuleEntry"},
                                         BrokenCase{"NullFactory.vst3", "returned no factory"}));

TEST(Module, RefusesABundleWithoutItsLibrary) {
    // Only the Contents folder exists, so the error must name the library path that load expected
    // to find.
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "Empty.vst3" / "Contents";
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_EQ(Module::load(dir.parent_path().string(), error), nullptr);
    EXPECT_NE(error.find("Empty.vst3/Contents/x86_64-linux/Empty.so"), std::string::npos) << error;
}

TEST(Module, RefusesAFileThatIsNoLibrary) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / "Text.vst3" / "Contents" / "x86_64-linux";
    std::filesystem::create_directories(dir);
    FILE* f = std::fopen((dir / "Text.so").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a library\n", f);
    std::fclose(f);
    std::string error;
    // Two parent_path calls climb back from the platform folder to Text.vst3.
    EXPECT_EQ(Module::load(dir.parent_path().parent_path().string(), error), nullptr);
    EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
}

TEST(Module, LoadsAThirdPartyBundleTwiceInARow) {
    // The module from the first round is released at the end of its iteration, so the second round
    // checks that the same library can be loaded again.
    for (int round = 0; round < 2; ++round) {
        std::string error;
        auto module = Module::load("/usr/lib/vst3/ZamEQ2.vst3/", error);
        ASSERT_NE(module, nullptr) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_NE(module->factory(), nullptr);
        EXPECT_EQ(module->libraryPath(), "/usr/lib/vst3/ZamEQ2.vst3/Contents/x86_64-linux/ZamEQ2.so");
    }
}

}  // namespace
}  // namespace zantrel::host
