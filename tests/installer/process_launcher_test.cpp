/*
 * Runs real bash scripts, both through launchWithPipe and through InstallerModel on
 * TestLinuxPlatform, and checks what the child process receives and what comes back.
 * Launcher-level tests wait on a LaunchCapture, while model-level tests drain the UI queue with
 * runUntil(). The checks cover exact arguments and a three-variable environment, standard output
 * and error merged in write order, and exit codes and signals. They also cover closed descriptors,
 * failed launches, log trimming, output after exit, and a character split across two reads.
 * Scripts live in a ScratchFolder whose path holds shell metacharacters, so the arguments have to
 * reach bash as given.
 */
#include "installer/linux/process_launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer/core/installer_texts.h"
#include "installer_test_support.h"

namespace orvelle::addons {
namespace {

using test::LaunchCapture;
using test::ScratchFolder;
using test::TestLinuxPlatform;

// Prints the argument vector and the initial environment exactly as the
// kernel handed them to bash, one per line.
constexpr const char* kShowCall =
    "#!/bin/bash\n"
    "tr '\\0' '\\n' < /proc/$$/cmdline\n"
    "echo ---\n"
    "tr '\\0' '\\n' < /proc/$$/environ | sort\n";

// Every line ends with a newline, the last one included, matching what tr and echo print.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Builds the same shape of request the model builds: bash, the script path, the flags, then the
// three variables.
LaunchRequest bashRequest(const std::string& script, std::vector<std::string> flags = {}) {
  LaunchRequest r;
  r.executable = "/bin/bash";
  r.arguments.push_back(script);
  r.arguments.insert(r.arguments.end(), flags.begin(), flags.end());
  r.environment = {{"HOME", "/home/someone"}, {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}, {"LANG", "en_US.UTF-8"}};
  return r;
}

TEST(ProcessLauncherTest, ExactArgumentsAndOnlyThreeVariablesThroughTheModel) {
  // Set in this process only; the expected environment list below omits it, so any inherited
  // variable would fail the comparison.
  setenv("ZANTREL_SENTINEL", "must not reach the script", 1);
  ScratchFolder folder;
  const std::string script = folder.script("show call.sh", kShowCall);
  for (const test::TickCase& c : test::tickCases()) {
    // The engines exist on this test platform so every tick set can be tried.
    struct EnginesPlatform : TestLinuxPlatform {
      // 26 is at the gate, so the voice and stems rows are enabled on Linux here.
      int systemMajorVersion() override { return 26; }
    } platform;
    platform.scriptPath = script;
    InstallerModel model(platform);
    model.setOption(InstallerOption::stems, c.stems);
    model.setOption(InstallerOption::voice, c.voice);
    model.setOption(InstallerOption::plugins, c.plugins);
    model.install();
    // The end of the run and the last output chunk arrive on separate threads, so this first wait
    // is for the run to end and the sorted environment to appear. The second wait then allows for
    // the rest of the text.
    ASSERT_TRUE(platform.runUntil([&] { return !model.installing() && model.details().find("LANG=") != std::string::npos; }));
    std::vector<std::string> expected{"/bin/bash", script};
    expected.insert(expected.end(), c.flags.begin(), c.flags.end());
    expected.push_back("---");
    expected.push_back("HOME=" + homeFromEnvironment());
    expected.push_back("LANG=en_US.UTF-8");
    // The environment lines are sorted by the script, so the order is HOME, LANG, PATH.
    expected.push_back("PATH=/usr/bin:/bin:/usr/sbin:/sbin");
    ASSERT_TRUE(platform.runUntil([&] { return model.details() == joinLines(expected); }))
        << model.details();
    // The folder line appears only when plugins was ticked; an empty folder gives the bare
    // complete text.
    EXPECT_EQ(model.status(), completeStatus(c.plugins ? pluginsFolder(InstallerSystem::gnuLinux, homeFromEnvironment())
                                                       : std::string()));
  }
  unsetenv("ZANTREL_SENTINEL");
  // If the path had gone through a shell, its command substitution could have created this file.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

TEST(ProcessLauncherTest, StandardOutputAndErrorMergeInWriteOrder) {
  ScratchFolder folder;
  const std::string script = folder.script(
      "merge.sh", "#!/bin/bash\nfor i in 1 2 3 4 5; do echo \"out $i\"; echo \"err $i\" >&2; done\n");
  LaunchCapture capture;
  ASSERT_TRUE(launchWithPipe(bashRequest(script), capture.outputHandler(), capture.endHandler()).process);
  ASSERT_TRUE(capture.waitDone());
  // This exact interleaving is expected only because both streams share one pipe, as
  // OtherDescriptorsDoNotReachTheScript also checks.
  EXPECT_EQ(capture.output(), "out 1\nerr 1\nout 2\nerr 2\nout 3\nerr 3\nout 4\nerr 4\nout 5\nerr 5\n");
}

TEST(ProcessLauncherTest, ExitStatusSucceedsOnlyForNormalZero) {
  struct Case {
    const char* body;
    bool normal;
    int code;
    int signal;
  };
  const Case cases[] = {
      {"exit 0", true, 0, 0},
      {"exit 1", true, 1, 0},
      {"exit 3", true, 3, 0},
      {"kill -KILL $$", false, -1, 9},
      {"kill -TERM $$", false, -1, 15},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The same file name is reused, and each case rewrites it before its launch.
    const std::string script = folder.script("exit.sh", std::string("#!/bin/bash\necho before\n") + c.body + "\n");
    LaunchCapture capture;
    ASSERT_TRUE(launchWithPipe(bashRequest(script), capture.outputHandler(), capture.endHandler()).process);
    ASSERT_TRUE(capture.waitDone());
    const ProcessExit exit = capture.exit();
    EXPECT_EQ(exit.exitedNormally, c.normal);
    if (c.normal) {
      EXPECT_EQ(exit.exitCode, c.code);
    }
    EXPECT_EQ(exit.signal, c.signal);
    EXPECT_EQ(exit.succeeded(), c.normal && c.code == 0);
    // Output written before the script dies is still delivered whole.
    EXPECT_EQ(capture.output(), "before\n");
  }
}

TEST(ProcessLauncherTest, KilledScriptStopsTheRun) {
  ScratchFolder folder;
  TestLinuxPlatform platform;
  platform.scriptPath = folder.script("killed.sh", "#!/bin/bash\necho going\nkill -KILL $$\n");
  InstallerModel model(platform);
  model.install();
  // The run ends as stopped, not finished, and the log still holds what came before the kill.
  ASSERT_TRUE(platform.runUntil([&] { return !model.installing() && model.details() == "going\n"; }));
  EXPECT_EQ(model.status(), text::statusStopped);
  EXPECT_FALSE(model.finished());
}

TEST(ProcessLauncherTest, OtherDescriptorsDoNotReachTheScript) {
  ScratchFolder folder;
  // A descriptor this program opened without close-on-exec.
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  // F_DUPFD gives a copy at 200 or above with close-on-exec cleared, so only the launcher's own
  // handling can keep it out of the child.
  const int high = fcntl(leaked, F_DUPFD, 200);
  close(leaked);
  const std::string script =
      folder.script("fds.sh", "#!/bin/bash\nls /proc/$$/fd\n"
                              "[ \"$(readlink /proc/$$/fd/1)\" = \"$(readlink /proc/$$/fd/2)\" ] && echo same\n");
  LaunchCapture capture;
  ASSERT_TRUE(launchWithPipe(bashRequest(script), capture.outputHandler(), capture.endHandler()).process);
  ASSERT_TRUE(capture.waitDone());
  close(high);
  std::istringstream lines(capture.output());
  std::string line;
  std::vector<int> fds;
  bool same = false;
  while (std::getline(lines, line)) {
    if (line == "same") {
      same = true;
    } else {
      // Any line other than "same" is a descriptor number from ls.
      fds.push_back(std::stoi(line));
    }
  }
  EXPECT_TRUE(same) << "standard output and error are one pipe";
  // Bash itself keeps the script file open on descriptor 255, so that one is allowed beside 0, 1
  // and 2.
  for (int fd : fds) EXPECT_TRUE(fd <= 2 || fd == 255) << "descriptor " << fd << " reached the script";
}

TEST(ProcessLauncherTest, FailedLaunchReportsWhyAndCallsNothing) {
  LaunchCapture capture;
  LaunchRequest r = bashRequest("/nowhere/install.sh");
  r.executable = "/nowhere/bash";
  const LaunchResult result = launchWithPipe(r, capture.outputHandler(), capture.endHandler());
  EXPECT_FALSE(result.process);
  EXPECT_NE(result.error.find("/nowhere/bash"), std::string::npos) << result.error;
  // The error names the missing executable and carries the system's reason.
  EXPECT_NE(result.error.find("No such file"), std::string::npos) << result.error;
  // No output reached the handler for a launch that never started.
  EXPECT_EQ(capture.chunks(), 0);
}

// 2500 lines of mixed text; the log keeps its last 10000 characters, counted
// here by construction: each line is a known list of characters.
TEST(ProcessLauncherTest, LongLogKeepsLastTenThousandCharacters) {
  ScratchFolder folder;
  const std::string accented = "e\xCC\x81";                                                // 1 character
  // Each of these byte strings counts as one character in the log, as the trailing comments say.
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 1
  const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";                             // 1
  std::vector<std::string> characters;
  std::string expectedAll;
  std::ostringstream body;
  body << "#!/bin/bash\nfor i in $(seq -w 1 2500); do printf 'line %s " << accented << family << flag
       << "\\r\\n' \"$i\"; done\n";
  for (int i = 1; i <= 2500; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", i);
    // seq -w pads to the width of 2500, four digits, matching the %04d here.
    for (char ch : std::string("line ") + number + " ") characters.emplace_back(1, ch);
    characters.push_back(accented);
    characters.push_back(family);
    characters.push_back(flag);
    characters.emplace_back("\r\n");
  }
  ASSERT_GT(characters.size(), 10000u);
  std::string expected;
  for (std::size_t i = characters.size() - 10000; i < characters.size(); ++i) expected += characters[i];

  TestLinuxPlatform platform;
  platform.scriptPath = folder.script("long.sh", body.str());
  InstallerModel model(platform);
  model.install();
  const std::string lastLine = "line 2500 " + accented + family + flag + "\r\n";
  ASSERT_TRUE(platform.runUntil([&] {
    const std::string& d = model.details();
    // Waits until the run has ended and the log ends with the last line, since output may trail
    // the end status.
    return !model.installing() && d.size() >= lastLine.size() && d.compare(d.size() - lastLine.size(), lastLine.size(), lastLine) == 0;
  }));
  EXPECT_EQ(model.details().size(), expected.size());
  // EXPECT_TRUE on the comparison prints no strings on failure, unlike EXPECT_EQ on these long
  // logs.
  EXPECT_TRUE(model.details() == expected);
  EXPECT_EQ(model.status(), completeStatus(pluginsFolder(InstallerSystem::gnuLinux, homeFromEnvironment())));
}

TEST(ProcessLauncherTest, OutputAfterTheEndStatusIsStillAppended) {
  ScratchFolder folder;
  TestLinuxPlatform platform;
  // The script leaves a child behind that holds the pipe open and writes once
  // the test has seen the end status.
  platform.scriptPath = folder.script(
      "late.sh",
      "#!/bin/bash\ngo=\"$(dirname \"$0\")/go\"\n"
      "(while [ ! -e \"$go\" ]; do sleep 0.01; done; echo late) &\necho early\nexit 0\n");
  InstallerModel model(platform);
  model.install();
  // The run ends while the background child still holds the pipe, so only "early" has arrived.
  ASSERT_TRUE(platform.runUntil([&] { return !model.installing() && model.details() == "early\n"; }));
  EXPECT_EQ(model.status(), completeStatus(pluginsFolder(InstallerSystem::gnuLinux, homeFromEnvironment())));
  EXPECT_TRUE(model.finished());

  // Creating the go file releases the background child to write.
  std::ofstream(folder.path() / "go").put('x');
  ASSERT_TRUE(platform.runUntil([&] { return model.details() == "early\nlate\n"; })) << model.details();
  // Late output changes only the log; the status and finished state stay as they were.
  EXPECT_EQ(model.status(), completeStatus(pluginsFolder(InstallerSystem::gnuLinux, homeFromEnvironment())));
  EXPECT_TRUE(model.finished());
}

TEST(ProcessLauncherTest, CharacterSplitAcrossTwoWritesArrivesWhole) {
  ScratchFolder folder;
  TestLinuxPlatform platform;
  // First write ends inside a two-byte character; the second waits for the
  // test to have read the first, so the reads are two.
  platform.scriptPath = folder.script(
      "split.sh",
      "#!/bin/bash\ngo=\"$(dirname \"$0\")/go\"\nprintf 'caf\\xc3'\n"
      "while [ ! -e \"$go\" ]; do sleep 0.01; done\nprintf '\\xa9\\n'\n");
  InstallerModel model(platform);
  model.install();
  // One read has happened, and its trailing lead byte is held back, so only "caf" shows.
  ASSERT_TRUE(platform.runUntil([&] { return platform.chunksRead() >= 1 && model.details() == "caf"; }));
  std::ofstream(folder.path() / "go").put('x');
  ASSERT_TRUE(platform.runUntil([&] { return !model.installing() && model.details() == "caf\xC3\xA9\n"; }))
      << testing::PrintToString(model.details());
  // Two reads show the character really was split across reads, not joined within one.
  EXPECT_EQ(platform.chunksRead(), 2);
}

}  // namespace
}  // namespace orvelle::addons
