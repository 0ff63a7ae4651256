#include "installer/linux/linux_platform.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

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

// HOME wins, as it does for the DAWs that look for the plug-ins (under sudo
// or a changed HOME too); the password database only stands in for an unset
// or empty one.
TEST(LinuxPlatformTest, HomeComesFromHomeThenThePasswordDatabase) {
  const char* saved = std::getenv("HOME");
  const std::optional<std::string> savedHome = saved ? std::optional<std::string>(saved) : std::nullopt;
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  const std::string fromDatabase = entry->pw_dir;
  struct Case {
    const char* home;  // null: unset
    std::string expected;
  };
  for (const Case& c : {Case{"/not/the/home", "/not/the/home"}, Case{"/srv/odd home", "/srv/odd home"},
                        Case{nullptr, fromDatabase}, Case{"", fromDatabase}}) {
    SCOPED_TRACE(c.home ? std::string("HOME=\"") + c.home + "\"" : std::string("HOME unset"));
    if (c.home) {
      setenv("HOME", c.home, 1);
    } else {
      unsetenv("HOME");
    }
    PlainLinuxPlatform platform;
    EXPECT_EQ(platform.homeFolder(), c.expected);
  }
  if (savedHome) {
    setenv("HOME", savedHome->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(LinuxPlatformTest, EnginesAreNotOfferedOnLinux) {
  PlainLinuxPlatform platform;
  EXPECT_LT(platform.systemMajorVersion(), kEnginesMinMajorVersion);
}

// The real platform gives the window its Linux texts: none speaks of macOS.
TEST(LinuxPlatformTest, WindowTextsSpeakOfLinux) {
  PlainLinuxPlatform platform;
  InstallerModel model(platform);
  for (const std::string texts : {model.pluginsDescription(), model.note()}) {
    EXPECT_EQ(texts.find("macOS"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Linux"), std::string::npos) << texts;
  }
  EXPECT_EQ(pluginsFolder(platform.system(), "/home/tester"), "/home/tester/.vst3");
}

}  // namespace
}  // namespace orvelle::addons
