#include "installer/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "installer/core/installer_model.h"
#include "installer_test_support.h"

namespace orvelle::addons {
namespace {

namespace fs = std::filesystem;

// The services under test; the UI hand-off belongs to the toolkit layer.
struct PlainLinuxPlatform : LinuxPlatform {
  void runOnUiThread(std::function<void()> work) override { work(); }
};

TEST(LinuxPlatformTest, ScriptIsFoundBesideTheProgramOnly) {
  test::ScratchFolder folder;
  const fs::path program = folder.path() / "bin" / "OrvelleControlAddOns";
  fs::create_directories(program.parent_path());
  std::ofstream(program) << "";
  EXPECT_FALSE(scriptBesideProgram(program));

  const fs::path script = folder.path() / "share" / "orvelle-control-add-ons" / "install.sh";
  fs::create_directories(script);  // a folder of that name is not the script
  EXPECT_FALSE(scriptBesideProgram(program));
  fs::remove(script);
  std::ofstream(script) << "#!/bin/bash\n";
  EXPECT_EQ(scriptBesideProgram(program), script.string());
}

TEST(LinuxPlatformTest, RunningProgramIsThisTestAndIgnoresTheWorkingFolder) {
  const auto program = runningProgram();
  ASSERT_TRUE(program);
  EXPECT_EQ(program->filename(), "installer_tests");
  EXPECT_TRUE(program->is_absolute());
  // No script sits beside the test binary, whatever the working folder holds.
  test::ScratchFolder folder;
  fs::create_directories(folder.path() / "share" / "orvelle-control-add-ons");
  std::ofstream(folder.path() / "share" / "orvelle-control-add-ons" / "install.sh") << "";
  const fs::path before = fs::current_path();
  fs::current_path(folder.path() / "share");
  PlainLinuxPlatform platform;
  EXPECT_FALSE(platform.installScriptPath());
  fs::current_path(before);
}

TEST(LinuxPlatformTest, HomeComesFromThePasswordDatabase) {
  const char* saved = std::getenv("HOME");
  const std::string savedHome = saved ? saved : "";
  setenv("HOME", "/not/the/home", 1);
  PlainLinuxPlatform platform;
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(platform.homeFolder(), entry->pw_dir);
  if (saved) setenv("HOME", savedHome.c_str(), 1);
}

TEST(LinuxPlatformTest, EnginesAreNotOfferedOnLinux) {
  PlainLinuxPlatform platform;
  EXPECT_LT(platform.systemMajorVersion(), kEnginesMinMajorVersion);
}

}  // namespace
}  // namespace orvelle::addons
