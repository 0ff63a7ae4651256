// The shipped install script, run the way the installer runs it.

#include <gtest/gtest.h>

#include <fstream>

#include "installer/linux/process_launcher.h"
#include "installer_test_support.h"

namespace orvelle::addons {
namespace {

namespace fs = std::filesystem;

// The captured output of one script run and how it exited.
struct ScriptRun {
  std::string output;
  ProcessExit exit;
};

class InstallScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    // Sets up a scratch share folder with an empty bundles subfolder and a copy of the install
    // script, plus a scratch home.
    share_ = folder_.path() / "share" / "orvelle-control-add-ons";
    home_ = folder_.path() / "home";
    fs::create_directories(share_ / "bundles");
    fs::create_directories(home_);
    fs::copy_file(ZANTREL_INSTALL_SCRIPT, share_ / "install.sh");
  }

  void addBundle(const std::string& name, const std::string& content) {
    // Each bundle is a folder holding one plugin.so whose content marks its version; adding the
    // same bundle again overwrites it.
    const fs::path binary = share_ / "bundles" / name / "Contents" / "x86_64-linux" / "plugin.so";
    fs::create_directories(binary.parent_path());
    std::ofstream(binary) << content;
  }

  ScriptRun run(std::vector<std::string> flags) {
    LaunchRequest r;
    r.executable = "/bin/bash";
    r.arguments.push_back((share_ / "install.sh").string());
    r.arguments.insert(r.arguments.end(), flags.begin(), flags.end());
    // The environment is replaced, so the script sees the scratch home as HOME and installs there,
    // with a fixed PATH and LANG.
    r.environment = {{"HOME", home_.string()}, {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}, {"LANG", "en_US.UTF-8"}};
    test::LaunchCapture capture;
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(launchWithPipe(r, capture.outputHandler(), capture.endHandler()).process);
    EXPECT_TRUE(capture.waitDone());
    return {capture.output(), capture.exit()};
  }

  std::string installed(const std::string& name) {
    // Reads the installed copy; a missing file yields an empty string.
    std::ifstream in(home_ / ".vst3" / name / "Contents" / "x86_64-linux" / "plugin.so");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::ScratchFolder folder_;
  fs::path share_;
  fs::path home_;
};

TEST_F(InstallScriptTest, PluginsAreCopiedIntoTheUsersVst3Folder) {
  addBundle("ZantrelHarmony.vst3", "harmony v1");
  addBundle("ZantrelDoubler.vst3", "doubler v1");
  ScriptRun first = run({"--plugins"});
  EXPECT_TRUE(first.exit.succeeded()) << first.output;
  EXPECT_EQ(installed("ZantrelHarmony.vst3"), "harmony v1");
  EXPECT_EQ(installed("ZantrelDoubler.vst3"), "doubler v1");
  EXPECT_NE(first.output.find("Installing ZantrelHarmony.vst3"), std::string::npos) << first.output;

  // A second install replaces the bundles and leaves nothing half-copied behind.
  addBundle("ZantrelHarmony.vst3", "harmony v2");
  ScriptRun second = run({"--plugins"});
  EXPECT_TRUE(second.exit.succeeded()) << second.output;
  EXPECT_EQ(installed("ZantrelHarmony.vst3"), "harmony v2");
  int entries = 0;
  // Only directories are counted, so two means the two bundles and no leftover copy.
  for (const auto& e : fs::directory_iterator(home_ / ".vst3")) entries += e.is_directory() ? 1 : 0;
  EXPECT_EQ(entries, 2);
}

TEST_F(InstallScriptTest, EnginesAreRefusedClearly) {
  addBundle("ZantrelHarmony.vst3", "harmony");
  // Each engine flag must fail with its reason, while the plug-ins copied on the same run still go
  // in.
  for (const char* flag : {"--voice", "--stems"}) {
    ScriptRun r = run({"--plugins", flag});
    EXPECT_FALSE(r.exit.succeeded()) << flag;
    EXPECT_NE(r.output.find("not available on this platform"), std::string::npos) << r.output;
    EXPECT_EQ(installed("ZantrelHarmony.vst3"), "harmony");  // the plug-ins still went in
  }
}

TEST_F(InstallScriptTest, MissingBundlesFail) {
  // With an empty bundles folder, the script fails and says so.
  ScriptRun r = run({"--plugins"});
  EXPECT_FALSE(r.exit.succeeded());
  EXPECT_NE(r.output.find("No VST3 plugins were found"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace orvelle::addons
