/*
 * Exercises InstallerModel against FakePlatform, which records each launch request and keeps the
 * output and end handlers instead of running anything. The test stands in for the launcher's
 * threads: write() and exitWith() call the stored handlers and then drain the queued UI work. As a
 * result, every state change the model makes through runOnUiThread lands before the next
 * assertion. The cases cover which rows the OS version enables, the exact command and environment
 * built for the script, and the status transitions. They also cover how the log is decoded and
 * trimmed, and what happens to work queued for a model that is gone.
 */
#include "installer/core/installer_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <tuple>

#include "installer/core/installer_texts.h"
#include "installer_test_support.h"

namespace orvelle::addons {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// An empty handle returned by a successful fake launch; the model holds it from install() until
// the end handler runs, as hasProcess() shows.
class FakeProcess : public InstallerProcess {};

// Records launches; the test plays the background threads by calling the handlers.
class FakePlatform : public InstallerPlatform {
 public:
  // The default 0 is below the gate at 26 that VersionGateDecidesEngineRows finds, so tests that
  // leave it alone have the engine rows disabled and unticked.
  int version = 0;
  InstallerSystem os = InstallerSystem::macOS;
  // Passed as the first argument after /bin/bash; resetting it makes install() set
  // statusResourcesMissing and launch nothing.
  std::optional<std::string> script = "/opt/addons/share/install.sh";
  // Becomes HOME in the launch environment and the base of the plug-ins folder named in the
  // complete status; an empty value makes install() fail with noHomeFolder before any launch.
  std::string home = "/home/tester";
  // When non-empty, launch() returns no process and this text, which the model puts in details().
  std::string launchError;
  std::vector<LaunchRequest> launches;
  // Kept from the latest successful launch; calling either before one exists calls an empty
  // std::function, which throws std::bad_function_call.
  OutputHandler output;
  EndHandler end;
  // Work the model handed to runOnUiThread, kept in arrival order until runQueued().
  std::deque<std::function<void()>> queued;

  std::optional<std::string> installScriptPath() override { return script; }
  std::string homeFolder() override { return home; }
  InstallerSystem system() override { return os; }
  int systemMajorVersion() override { return version; }
  // The request is recorded even when the launch fails, so tests can count attempts; on failure
  // the handlers are not stored.
  LaunchResult launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) override {
    launches.push_back(request);
    if (!launchError.empty()) return {nullptr, launchError};
    output = std::move(onOutput);
    end = std::move(onEnd);
    return {std::make_shared<FakeProcess>(), {}};
  }
  // Only queues, so nothing the model posts takes effect until the test drains the queue, as with
  // a UI thread that runs later.
  void runOnUiThread(std::function<void()> work) override { queued.push_back(std::move(work)); }

  // Pops each item before running it, so work that queues more work is picked up by the same loop.
  void runQueued() {
    while (!queued.empty()) {
      auto work = std::move(queued.front());
      queued.pop_front();
      work();
    }
  }
  // One chunk from the reader thread, followed by the UI thread catching up.
  void write(std::string_view bytes) {
    output(bytes);
    runQueued();
  }
  // A normal exit with the given code; the signal keeps its default value.
  void exitWith(int code) {
    ProcessExit exit;
    exit.exitedNormally = true;
    exit.exitCode = code;
    end(exit);
    runQueued();
  }
};

// Every state value at once, to show what a step changed and what it left alone.
auto snapshot(const InstallerModel& m) {
  // Tuples compare element by element, so a test can overwrite one element of an earlier snapshot
  // and check that nothing else moved.
  return std::make_tuple(m.plugins(), m.voice(), m.stems(), m.installing(), m.finished(), m.status(), m.details(),
                         m.hasProcess());
}

// Versions 25, 26 and 27 bracket the gate: the voice and stems rows are ticked and enabled from 26
// upward, while plugins is always ticked and enabled.
TEST(InstallerModelTest, VersionGateDecidesEngineRows) {
  struct Case {
    int version;
    bool engines;
  };
  for (const Case c : {Case{25, false}, Case{26, true}, Case{27, true}}) {
    SCOPED_TRACE(c.version);
    FakePlatform platform;
    platform.version = c.version;
    InstallerModel model(platform);
    EXPECT_TRUE(model.plugins());
    EXPECT_EQ(model.voice(), c.engines);
    EXPECT_EQ(model.stems(), c.engines);
    EXPECT_TRUE(model.optionEnabled(InstallerOption::plugins));
    EXPECT_EQ(model.optionEnabled(InstallerOption::voice), c.engines);
    EXPECT_EQ(model.optionEnabled(InstallerOption::stems), c.engines);
    EXPECT_STREQ(model.note(), c.engines ? text::noteEngines : text::noteNoEngines);
    EXPECT_STREQ(model.pluginsDescription(), text::pluginsDescription);
    EXPECT_EQ(model.status(), text::statusInitial);
    EXPECT_TRUE(model.details().empty());
    EXPECT_FALSE(model.installing());
    EXPECT_FALSE(model.finished());

    // A disabled row cannot be ticked by the user.
    model.setOption(InstallerOption::voice, true);
    model.setOption(InstallerOption::stems, true);
    EXPECT_EQ(model.voice(), c.engines);
    EXPECT_EQ(model.stems(), c.engines);
  }
}

// Install is enabled only when at least one row is ticked and no run is going; for example,
// version 27 with nothing ticked gives installEnabled false but every row enabled. A running
// install disables every row.
TEST(InstallerModelTest, EnableRules) {
  struct Case {
    int version;
    bool plugins, voice, stems;
    bool running;
    bool installEnabled, pluginsRow, engineRows;
  };
  const Case cases[] = {
      {27, true, true, true, false, true, true, true},     {27, false, false, false, false, false, true, true},
      {27, false, false, true, false, true, true, true},   {27, false, true, false, false, true, true, true},
      {27, true, true, true, true, false, false, false},   {25, true, false, false, false, true, true, false},
      {25, false, false, false, false, false, true, false}, {25, true, false, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " ticks " << c.plugins << c.voice << c.stems
                                    << " running " << c.running);
    FakePlatform platform;
    platform.version = c.version;
    InstallerModel model(platform);
    model.setOption(InstallerOption::plugins, c.plugins);
    model.setOption(InstallerOption::voice, c.voice);
    model.setOption(InstallerOption::stems, c.stems);
    // With the default script and home this launches, and the fake never ends the run, so it stays
    // running.
    if (c.running) model.install();
    EXPECT_EQ(model.installing(), c.running);
    EXPECT_EQ(model.installEnabled(), c.installEnabled);
    EXPECT_EQ(model.optionEnabled(InstallerOption::plugins), c.pluginsRow);
    EXPECT_EQ(model.optionEnabled(InstallerOption::voice), c.engineRows);
    EXPECT_EQ(model.optionEnabled(InstallerOption::stems), c.engineRows);
  }
}

TEST(InstallerModelTest, RunPassesTickedFlagsInFixedOrderAndExactEnvironment) {
  for (const test::TickCase& c : test::tickCases()) {
    FakePlatform platform;
    // Version 26 enables every row, so each tick set in tickCases() can be set.
    platform.version = 26;
    InstallerModel model(platform);
    // Tick in reverse order; the arguments keep their own order.
    model.setOption(InstallerOption::stems, c.stems);
    model.setOption(InstallerOption::voice, c.voice);
    model.setOption(InstallerOption::plugins, c.plugins);
    model.install();
    ASSERT_EQ(platform.launches.size(), 1u);
    const LaunchRequest& r = platform.launches[0];
    EXPECT_EQ(r.executable, "/bin/bash");
    std::vector<std::string> expected{"/opt/addons/share/install.sh"};
    expected.insert(expected.end(), c.flags.begin(), c.flags.end());
    // The flags follow the script path in the fixed plugins, voice, stems order, whatever order
    // the rows were ticked in.
    EXPECT_EQ(r.arguments, expected);
    // Exactly three variables in this order, so nothing else from the test's own environment is
    // passed on.
    EXPECT_EQ(r.environment,
              (Env{{"HOME", "/home/tester"}, {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}, {"LANG", "en_US.UTF-8"}}));
  }
}

TEST(InstallerModelTest, RunMovesThroughItsStates) {
  FakePlatform platform;
  InstallerModel model(platform);
  int changes = 0;
  model.setChangeHandler([&] { ++changes; });

  model.install();
  EXPECT_TRUE(model.installing());
  EXPECT_FALSE(model.finished());
  EXPECT_EQ(model.status(), text::statusInstalling);
  EXPECT_TRUE(model.hasProcess());
  // Nothing has been drained from the queue yet, so this one change notification came from
  // install() itself.
  EXPECT_EQ(changes, 1);

  platform.write("Installing ZantrelHarmony.vst3\n");
  platform.write("done\n");
  // Chunks are appended as they arrive, with no line splitting.
  EXPECT_EQ(model.details(), "Installing ZantrelHarmony.vst3\ndone\n");
  EXPECT_TRUE(model.installing());

  platform.exitWith(0);
  EXPECT_FALSE(model.installing());
  EXPECT_TRUE(model.finished());
  // The default system is macOS and plugins starts ticked, so the status names the folder under
  // HOME's Library path.
  const std::string complete = "Installation complete\nVST3 plugins are in /home/tester/Library/Audio/Plug-Ins/VST3";
  EXPECT_EQ(model.status(), complete);
  EXPECT_FALSE(model.hasProcess());

  // Output still on its way after the end is appended all the same.
  platform.write("late\n");
  EXPECT_EQ(model.details(), "Installing ZantrelHarmony.vst3\ndone\nlate\n");
  EXPECT_EQ(model.status(), complete);
  // An empty chunk marks the end of the stream; with no partial character held back, it queues no
  // UI work.
  platform.output({});
  EXPECT_TRUE(platform.queued.empty());
}

// The closing status names the folder the plug-ins went to, from the HOME the
// script was given, so the user need not find it in the log.
TEST(InstallerModelTest, CompleteStatusNamesThePluginsFolder) {
  struct Case {
    InstallerSystem os;
    int version;
    bool plugins;
    const char* home;
    int exitCode;
    const char* status;
  };
  // Linux uses HOME/.vst3, a HOME with a space is kept as given, an unticked plugins row leaves
  // only the first line, and a non-zero exit gives the stopped text.
  const Case cases[] = {
      {InstallerSystem::gnuLinux, 0, true, "/home/tester", 0,
       "Installation complete\nVST3 plugins are in /home/tester/.vst3"},
      {InstallerSystem::gnuLinux, 0, true, "/srv/a b", 0, "Installation complete\nVST3 plugins are in /srv/a b/.vst3"},
      {InstallerSystem::macOS, 26, true, "/Users/tester", 0,
       "Installation complete\nVST3 plugins are in /Users/tester/Library/Audio/Plug-Ins/VST3"},
      {InstallerSystem::macOS, 26, false, "/Users/tester", 0, "Installation complete"},
      {InstallerSystem::gnuLinux, 0, true, "/home/tester", 1, "Installation stopped. See the log."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    FakePlatform platform;
    platform.os = c.os;
    platform.version = c.version;
    platform.home = c.home;
    InstallerModel model(platform);
    model.setOption(InstallerOption::plugins, c.plugins);
    model.install();
    EXPECT_EQ(model.status(), text::statusInstalling);
    platform.exitWith(c.exitCode);
    EXPECT_EQ(model.status(), c.status);
    // rfind with position 0 matches only at the start, so this checks the status begins with the
    // complete or stopped text.
    EXPECT_EQ(model.status().rfind(c.exitCode == 0 ? text::statusComplete : text::statusStopped, 0), 0u);
  }
}

// On Linux the first row says what Linux needs and the note says the engines
// are not there; no text speaks of macOS. Every other text stays as it is.
TEST(InstallerModelTest, LinuxTextsSpeakOfLinux) {
  FakePlatform platform;
  platform.os = InstallerSystem::gnuLinux;
  InstallerModel model(platform);
  EXPECT_STREQ(model.pluginsDescription(), "14 effects for a compatible DAW. Requires Linux on x86-64.");
  EXPECT_STREQ(model.note(), "These engines are not available on Linux. You can still install the VST3 plugins.");
  EXPECT_FALSE(model.optionEnabled(InstallerOption::voice));
  EXPECT_FALSE(model.optionEnabled(InstallerOption::stems));
}

TEST(InstallerModelTest, NonZeroExitOrSignalStops) {
  // Exit codes 1 and 3, and an exit by signal 9 that is not normal, are all treated as failure
  // rather than a finished run.
  for (const ProcessExit exit : {ProcessExit{true, 1, 0}, ProcessExit{true, 3, 0}, ProcessExit{false, -1, 9}}) {
    FakePlatform platform;
    InstallerModel model(platform);
    model.install();
    // end is called directly because exitWith() only builds normal exits.
    platform.end(exit);
    platform.runQueued();
    EXPECT_FALSE(model.installing());
    EXPECT_FALSE(model.finished());
    EXPECT_EQ(model.status(), text::statusStopped);
  }
}

TEST(InstallerModelTest, MissingResourceChangesOnlyTheStatus) {
  FakePlatform platform;
  InstallerModel model(platform);
  model.install();
  platform.write("old log\n");
  // The first run leaves a log and the finished state, so the snapshot below has non-default
  // values to preserve.
  platform.exitWith(0);

  platform.script.reset();
  auto before = snapshot(model);
  model.install();
  // Element 5 of the snapshot is status(), the only value allowed to change.
  std::get<5>(before) = text::statusResourcesMissing;
  EXPECT_EQ(snapshot(model), before);
  // The count is still one, from the first run: no launch was attempted without a script.
  EXPECT_EQ(platform.launches.size(), 1u);
}

TEST(InstallerModelTest, LaunchErrorShowsItsText) {
  FakePlatform platform;
  platform.launchError = "Could not run /bin/bash: Permission denied";
  InstallerModel model(platform);
  model.install();
  EXPECT_FALSE(model.installing());
  EXPECT_FALSE(model.finished());
  EXPECT_EQ(model.status(), text::statusLaunchFailed);
  // The launcher's error text becomes the whole log.
  EXPECT_EQ(model.details(), platform.launchError);
  EXPECT_FALSE(model.hasProcess());
  // After a failed launch the window is usable again: Install and the rows are enabled.
  EXPECT_TRUE(model.installEnabled());
  EXPECT_TRUE(model.optionEnabled(InstallerOption::plugins));
}

TEST(InstallerModelTest, UnknownHomeIsALaunchError) {
  FakePlatform platform;
  platform.home.clear();
  InstallerModel model(platform);
  model.install();
  // An empty home stops install() before launch() is called at all.
  EXPECT_TRUE(platform.launches.empty());
  EXPECT_EQ(model.status(), text::statusLaunchFailed);
  EXPECT_EQ(model.details(), text::noHomeFolder);
}

TEST(InstallerModelTest, SecondRunEmptiesLogAndClearsFinished) {
  FakePlatform platform;
  InstallerModel model(platform);
  model.install();
  platform.write("first run\n");
  platform.exitWith(0);
  ASSERT_TRUE(model.finished());

  model.install();
  // A new run empties the log and clears finished before any output arrives.
  EXPECT_TRUE(model.details().empty());
  EXPECT_FALSE(model.finished());
  EXPECT_EQ(model.status(), text::statusInstalling);
}

TEST(InstallerModelTest, CharacterSplitBetweenReadsIsKeptWhole) {
  FakePlatform platform;
  InstallerModel model(platform);
  model.install();
  platform.write("caf\xC3");
  // The last byte starts a multi-byte sequence, so it is held back and only the complete text
  // shows.
  EXPECT_EQ(model.details(), "caf");
  platform.write("\xA9 \xF0\x9F");
  // A four-byte sequence cut two and two across writes is also joined before it is shown.
  platform.write("\x8E\xB5\n");
  EXPECT_EQ(model.details(), "caf\xC3\xA9 \xF0\x9F\x8E\xB5\n");
  // A character cut off by the end of the stream becomes one replacement.
  platform.write("\xE2\x82");
  // End of stream: the held bytes are flushed as a single replacement, which goes through the UI
  // queue and so needs runQueued().
  platform.output({});
  platform.runQueued();
  EXPECT_EQ(model.details(), "caf\xC3\xA9 \xF0\x9F\x8E\xB5\n\xEF\xBF\xBD");
}

TEST(InstallerModelTest, IllFormedBytesShowAsReplacement) {
  FakePlatform platform;
  InstallerModel model(platform);
  model.install();
  platform.write("a\xFF" "b\xC0\xAF" "c\n");
  // The pair after "b" yields two replacements, so each rejected byte is replaced on its own, and
  // the valid text around them is kept.
  EXPECT_EQ(model.details(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\n");
}

TEST(InstallerModelTest, LogKeepsLastTenThousandCharacters) {
  FakePlatform platform;
  InstallerModel model(platform);
  model.install();
  // 25000 characters, each an "e" with a combining acute (two code points, three bytes).
  std::string all;
  // Every hundredth character is a one-byte newline, and the others are three bytes each, which
  // gives 250 newlines in all.
  for (int i = 0; i < 25000; ++i) all += (i % 100 == 99) ? std::string("\n") : std::string("e\xCC\x81");
  // 4096 is not a multiple of three, so many chunk edges fall inside a character.
  for (std::size_t at = 0; at < all.size(); at += 4096) platform.write(std::string_view(all).substr(at, 4096));
  // Each kept character is whole: 10000 characters from the end of the byte string.
  std::size_t bytes = 0;
  // Characters 15000 to 24999 hold 100 newlines and 9900 three-byte characters: 100 + 29700 =
  // 29800 bytes. A letter with its combining mark counts as one character.
  for (int i = 24999; i >= 15000; --i) bytes += (i % 100 == 99) ? 1 : 3;
  EXPECT_EQ(model.details(), all.substr(all.size() - bytes));
}

TEST(InstallerModelTest, WorkQueuedForAGoneModelIsDropped) {
  FakePlatform platform;
  {
    InstallerModel model(platform);
    model.install();
    platform.output("text");
    platform.exitWith(0);  // runs the queue while the model is alive
    platform.output("more");
  }
  // By this point "more" has been queued for a model that no longer exists; the test passes only
  // if draining the queue does not reach it.
  platform.runQueued();  // must not touch the destroyed model
  SUCCEED();
}

}  // namespace
}  // namespace orvelle::addons
