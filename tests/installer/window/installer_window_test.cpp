/*
 * Drives a real InstallerWindow on a live display, launching bash scripts that the tests write
 * into a per-process scratch directory. A single process-wide WindowTestPlatform supplies the
 * script path and counts launches, and SetUp resets it for each test. Each test presents a fresh
 * window and waits for it to settle. It then acts through the install button or a synthetic Return
 * key and pumps the main loop until the model or the view reaches the expected state. main
 * initialises GoogleTest, GTK, gtkmm and the installer styles before any window exists, and it
 * removes the scratch directory after all tests.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "installer/core/installer_texts.h"
#include "installer/gtk/glib_ui_queue.h"
#include "installer/gtk/installer_window.h"
#include "window_test_support.h"

namespace orvelle::addons {
namespace {

namespace fs = std::filesystem;
using test::pumpUntil;

// Real launcher and main-loop hand-off, with a script of the test's choosing.
class WindowTestPlatform : public GtkPlatform {
 public:
  // When empty, installScriptPath reports no script; MissingScriptChangesOnlyTheStatus relies on
  // SetUp having reset it.
  std::optional<std::string> scriptPath;
  std::atomic<int> launches{0};
  std::optional<std::string> installScriptPath() override { return scriptPath; }
  // Counted on every call before delegating, so tests can assert whether a run was attempted at
  // all.
  LaunchResult launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) override {
    ++launches;
    return GtkPlatform::launch(request, std::move(onOutput), std::move(onEnd));
  }
};

// Lives as long as the process: the reading threads of a run may outlast a test.
WindowTestPlatform& platform() {
  // Created with new and never deleted, so it also outlives static destruction at exit.
  static auto* instance = new WindowTestPlatform;
  return *instance;
}

fs::path scratch() {
  static const fs::path dir = [] {
    // The process id keeps parallel test processes apart. The space in the name means scripts have
    // to quote their own path, as wait.sh does.
    fs::path d = fs::temp_directory_path() / ("zantrel window " + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string writeScript(const std::string& name, const std::string& body) {
  const fs::path file = scratch() / name;
  // The temporary stream is flushed and closed at the end of this statement, so the script is
  // complete before any run can start.
  std::ofstream(file) << body;
  return file.string();
}

// What the status line reads after a run that installed the plug-ins into
// the HOME this test runs with.
std::string completeStatusWithFolder() {
  const char* home = std::getenv("HOME");
  // With HOME=/tmp/h this gives "Installation complete\nVST3 plugins are in /tmp/h/.vst3". With
  // HOME unset the folder part becomes "/.vst3".
  return "Installation complete\nVST3 plugins are in " + std::string(home ? home : "") + "/.vst3";
}

std::string logText(InstallerWindow& window) {
  return window.view().logText().get_buffer()->get_text(true);
}

class InstallerWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The platform is shared by every test, so script and counter go back to their defaults before
    // each window is built.
    platform().scriptPath.reset();
    platform().launches = 0;
    window_ = std::make_unique<InstallerWindow>(platform());
    window_->present();
    // A failed ASSERT here ends the test before its body runs.
    ASSERT_TRUE(pumpUntil([&] { return window_->get_mapped() && window_->get_width() > 0; }));
    ASSERT_TRUE(settle());
  }
  void TearDown() override {
    window_->hide();
    window_.reset();
    // The X server has unmapped and destroyed the window and its last events
    // are handled before the next test's window appears.
    gdk_display_sync(gdk_display_get_default());
    // A condition that is true at once drains the events already pending and returns after one
    // pass.
    pumpUntil([] { return true; });
  }
  // Returns an AssertionResult, so a failed settle reports the painted, X window and wanted sizes.
  testing::AssertionResult settle() { return test::waitUntilSettled(*window_); }

  InstallerView& view() { return window_->view(); }
  InstallerModel& model() { return window_->view().model(); }

  std::unique_ptr<InstallerWindow> window_;
};

TEST_F(InstallerWindowTest, StartShowsTheChoicesAt540Wide) {
  fs::create_directories(ZANTREL_SCREENSHOT_DIR);
  EXPECT_TRUE(test::saveScreenshot(*window_, ZANTREL_SCREENSHOT_DIR "/installer-start.png"));
  EXPECT_EQ(window_->get_title().raw(), text::title);
  // The view is inset by kContentInset on both sides and fills the rest of the fixed content
  // width.
  EXPECT_EQ(view().get_width() + 2 * kContentInset, kContentWidth);
  EXPECT_EQ(window_->get_width(), kContentWidth);

  EXPECT_TRUE(view().optionToggle(InstallerOption::plugins).get_active());
  EXPECT_FALSE(view().optionToggle(InstallerOption::voice).get_active());
  EXPECT_FALSE(view().optionToggle(InstallerOption::stems).get_active());
  // Only the plug-in option can be toggled, so unchecking it later leaves nothing selected.
  EXPECT_TRUE(view().optionToggle(InstallerOption::plugins).is_sensitive());
  EXPECT_FALSE(view().optionToggle(InstallerOption::voice).is_sensitive());
  EXPECT_FALSE(view().optionToggle(InstallerOption::stems).is_sensitive());
  EXPECT_EQ(view().statusLabel().get_text().raw(), text::statusInitial);
  EXPECT_TRUE(view().installButton().is_sensitive());
  EXPECT_FALSE(view().logPane().get_visible());
  EXPECT_EQ(view().optionDescription(InstallerOption::plugins).get_text().raw(), text::pluginsDescriptionLinux);
  EXPECT_EQ(view().optionDescription(InstallerOption::voice).get_text().raw(), text::voiceDescription);
  EXPECT_EQ(view().noteLabel().get_text().raw(), text::noteNoEnginesLinux);
}

TEST_F(InstallerWindowTest, FinishedRunShowsLiteralLogAndClosingNote) {
  // Pango-like markup, Markdown and an unclosed tag: the log must show them verbatim, not
  // interpret them.
  const std::string markup = "<b>bold</b> *stars* _under_ [link](x) &amp; <span>";
  // The script writes to stdout and stderr. printf 'x%.0s' {1..300} prints one x per argument,
  // because %.0s prints none of each argument, and echo then ends that line of 300 characters.
  platform().scriptPath = writeScript("ok.sh", "#!/bin/bash\necho 'Installing ZantrelHarmony.vst3'\necho '" +
                                                   markup + "' >&2\nprintf 'x%.0s' {1..300}; echo\n"
                                                   "echo 'Installed 14 VST3 plugins.'\n");
  const int heightBefore = window_->get_height();
  view().installButton().activate();
  // Both conditions together mean the run is over and its last line has reached the log.
  ASSERT_TRUE(pumpUntil([&] {
    return !model().installing() && logText(*window_).find("Installed 14") != std::string::npos;
  }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(logText(*window_),
            "Installing ZantrelHarmony.vst3\n" + markup + "\n" + std::string(300, 'x') + "\nInstalled 14 VST3 plugins.\n");
  EXPECT_FALSE(view().logText().get_editable());
  EXPECT_TRUE(view().logPane().get_visible());
  EXPECT_FALSE(view().logPane().get_expanded());  // collapsed when it appears
  EXPECT_EQ(view().statusLabel().get_text().raw(), completeStatusWithFolder());
  EXPECT_TRUE(view().installButton().is_sensitive());
  EXPECT_EQ(window_->get_width(), kContentWidth);
  const int heightWithLog = window_->get_height();
  EXPECT_GT(heightWithLog, heightBefore);

  view().logPane().set_expanded(true);
  ASSERT_TRUE(settle());
  // Expanding the pane grows the window by at least 125 pixels and leaves its width fixed.
  EXPECT_GE(window_->get_height(), heightWithLog + 125);
  EXPECT_EQ(window_->get_width(), kContentWidth);
  EXPECT_TRUE(test::saveScreenshot(*window_, ZANTREL_SCREENSHOT_DIR "/installer-finished.png"));

  // The next run empties the log at launch and the pane comes back collapsed.
  view().installButton().activate();
  // Waiting for the second launch first means the next condition cannot be met by the status and
  // log that the first run left behind.
  ASSERT_TRUE(pumpUntil([&] { return platform().launches == 2; }));
  ASSERT_TRUE(pumpUntil([&] {
    return model().status() == completeStatusWithFolder() &&
           logText(*window_).find("Installed 14") != std::string::npos;
  }));
  // The pane was expanded before this run and is collapsed again after it.
  EXPECT_FALSE(view().logPane().get_expanded());
}

TEST_F(InstallerWindowTest, RunningDisablesRowsAndButton) {
  // The script polls every 10 ms for a go-running file beside itself, which lets the test decide
  // when the run ends. It then exits with status 1.
  platform().scriptPath = writeScript("wait.sh",
                                      "#!/bin/bash\necho waiting\n"
                                      "while [ ! -e \"$(dirname \"$0\")/go-running\" ]; do sleep 0.01; done\nexit 1\n");
  view().installButton().activate();
  // An exact match means the first line has arrived and the script is still blocked.
  ASSERT_TRUE(pumpUntil([&] { return logText(*window_) == "waiting\n"; }));
  EXPECT_FALSE(view().optionToggle(InstallerOption::plugins).is_sensitive());
  EXPECT_FALSE(view().installButton().is_sensitive());
  EXPECT_EQ(view().statusLabel().get_text().raw(), text::statusInstalling);
  EXPECT_TRUE(test::saveScreenshot(*window_, ZANTREL_SCREENSHOT_DIR "/installer-running.png"));
  // Return does not start a second run while one is in progress.
  EXPECT_TRUE(test::pressKey(*window_, "Return"));
  // pressKey has already confirmed the key reached the window, so this count shows that Return was
  // ignored.
  EXPECT_EQ(platform().launches, 1);

  std::ofstream(scratch() / "go-running").put('x');
  // A non-zero exit status leads to the stopped status, not the complete one.
  ASSERT_TRUE(pumpUntil([&] { return model().status() == text::statusStopped; }));
  EXPECT_TRUE(view().optionToggle(InstallerOption::plugins).is_sensitive());
  EXPECT_TRUE(view().installButton().is_sensitive());
}

TEST_F(InstallerWindowTest, ReturnStartsARunOnlyWhileInstallIsEnabled) {
  platform().scriptPath = writeScript("quiet.sh", "#!/bin/bash\nexit 0\n");
  // Focus on the check box, which would otherwise take Return for itself.
  view().optionToggle(InstallerOption::plugins).grab_focus();
  // With the only enabled option unchecked, the install button turns insensitive.
  view().optionToggle(InstallerOption::plugins).set_active(false);
  ASSERT_TRUE(settle());
  ASSERT_FALSE(view().installButton().is_sensitive());
  ASSERT_TRUE(test::pressKey(*window_, "Return"));
  EXPECT_EQ(platform().launches, 0);
  // The box keeps its state, so Return did not toggle it either.
  EXPECT_FALSE(view().optionToggle(InstallerOption::plugins).get_active());
  EXPECT_EQ(view().statusLabel().get_text().raw(), text::statusInitial);

  view().optionToggle(InstallerOption::plugins).set_active(true);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(view().installButton().is_sensitive());
  ASSERT_TRUE(test::pressKey(*window_, "Return"));
  // The script exits 0 with no output, so this status is the only sign that the run happened.
  ASSERT_TRUE(pumpUntil([&] { return model().status() == completeStatusWithFolder(); }));
  EXPECT_EQ(platform().launches, 1);
  // A quiet successful run shows no log pane, only the closing note.
  EXPECT_FALSE(view().logPane().get_visible());
}

TEST_F(InstallerWindowTest, MissingScriptChangesOnlyTheStatus) {
  // SetUp left scriptPath empty, so no script is available and launch is never called.
  view().installButton().activate();
  EXPECT_TRUE(pumpUntil([&] { return view().statusLabel().get_text().raw() == text::statusResourcesMissing; }));
  EXPECT_FALSE(view().logPane().get_visible());
  EXPECT_TRUE(view().installButton().is_sensitive());
  EXPECT_EQ(platform().launches, 0);
}

}  // namespace
}  // namespace orvelle::addons

int main(int argc, char** argv) {
  // GoogleTest parses its own flags from argv before GTK starts.
  testing::InitGoogleTest(&argc, argv);
  gtk_init();
  Gtk::init_gtkmm_internals();
  // Styles are installed once, before SetUp creates any window.
  orvelle::addons::installInstallerStyles();
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  // The error_code overload keeps a failed cleanup from throwing or from changing the exit status.
  std::filesystem::remove_all(orvelle::addons::scratch(), ignored);
  return result;
}
