/*
 * Implements the installer test helpers. ScratchFolder makes a uniquely named folder with an
 * awkward path and writes executable scripts into it. LaunchCapture records one launch's output
 * and exit under a mutex, with a condition variable the test thread waits on. TestLinuxPlatform
 * wraps the real Linux launch with counters and keeps UI work in a queue that the test thread
 * drains in runUntil(). Its destructor then waits for every counted launch to finish calling back.
 */
#include "installer_test_support.h"

#include <unistd.h>

#include <fstream>
#include <random>

#include "installer/linux/process_launcher.h"

namespace orvelle::addons::test {

ScratchFolder::ScratchFolder() {
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path() /
                    ("zantrel installer " + std::to_string(getpid()) + "-" + std::to_string(seed()));
  // The awkward name sits one level below the unique base, so the destructor can remove the whole
  // base.
  path_ = base / "odd $(touch pwned) ;&|*?'\"`<x> [y]";
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Removes the base folder; the error code form keeps a failed cleanup from throwing out of a
  // destructor.
  std::filesystem::remove_all(path_.parent_path(), ignored);
}

std::string ScratchFolder::script(const std::string& name, const std::string& body) const {
  const auto file = path_ / name;
  // The temporary stream is flushed and closed at the end of this statement, before the
  // permissions change.
  std::ofstream(file) << body;
  // owner_all sets read, write and execute for the owner only, replacing the existing bits.
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file.string();
}

OutputHandler LaunchCapture::outputHandler() {
  return [this](std::string_view chunk) {
    std::lock_guard lock(mutex_);
    // An empty chunk is the end of the stream and is not counted as a chunk.
    if (chunk.empty()) {
      streamEnded_ = true;
    } else {
      output_.append(chunk);
      ++chunks_;
    }
    changed_.notify_all();
  };
}

EndHandler LaunchCapture::endHandler() {
  return [this](ProcessExit exit) {
    std::lock_guard lock(mutex_);
    exit_ = exit;
    exited_ = true;
    changed_.notify_all();
  };
}

bool LaunchCapture::waitDone(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // With a predicate, wait_for returns the predicate's value at timeout, so false means the wait
  // timed out.
  return changed_.wait_for(lock, timeout, [this] { return streamEnded_ && exited_; });
}

bool LaunchCapture::waitChunks(int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return chunks_ >= count; });
}

std::string LaunchCapture::output() {
  std::lock_guard lock(mutex_);
  return output_;
}

ProcessExit LaunchCapture::exit() {
  std::lock_guard lock(mutex_);
  return exit_;
}

int LaunchCapture::chunks() {
  std::lock_guard lock(mutex_);
  return chunks_;
}

TestLinuxPlatform::~TestLinuxPlatform() {
  std::unique_lock lock(mutex_);
  // The launch threads call lambdas that capture this object, so destruction waits up to ten
  // seconds for each successful launch to end its stream and report its exit.
  queued_.wait_for(lock, std::chrono::seconds(10),
                   [this] { return streamsEnded_ == launched_ && exits_ == launched_; });
}

LaunchResult TestLinuxPlatform::launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) {
  OutputHandler counted = [this, onOutput = std::move(onOutput)](std::string_view chunk) {
    // A chunk is counted before it is handed on: the UI work it queues may
    // run, and a test see its text, before this thread runs again.
    if (!chunk.empty()) {
      std::lock_guard lock(mutex_);
      ++chunks_;
    }
    onOutput(chunk);
    std::lock_guard lock(mutex_);
    // The stream end is counted only after onOutput returns, so the destructor cannot finish while
    // that call is still running.
    if (chunk.empty()) ++streamsEnded_;
    queued_.notify_all();
  };
  EndHandler countedEnd = [this, onEnd = std::move(onEnd)](ProcessExit exit) {
    onEnd(exit);
    std::lock_guard lock(mutex_);
    ++exits_;
    queued_.notify_all();
  };
  LaunchResult result = LinuxPlatform::launch(request, std::move(counted), std::move(countedEnd));
  // Only launches that produced a process are counted, since only those are waited for.
  if (result.process) {
    std::lock_guard lock(mutex_);
    ++launched_;
  }
  return result;
}

void TestLinuxPlatform::runOnUiThread(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  work_.push_back(std::move(work));
  queued_.notify_all();
}

bool TestLinuxPlatform::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::unique_lock lock(mutex_);
      // The batch is taken under the lock and run without it, so queued work can post more work
      // without deadlocking.
      batch.swap(work_);
    }
    for (auto& w : batch) w();
    if (done()) return true;  // checked without the lock: it may ask this object things
    std::unique_lock lock(mutex_);
    // Waits only when nothing is queued; if the deadline passes with the queue still empty, done()
    // gets one last check.
    if (work_.empty() && queued_.wait_until(lock, deadline) == std::cv_status::timeout && work_.empty()) {
      lock.unlock();
      return done();
    }
  }
}

int TestLinuxPlatform::chunksRead() {
  std::lock_guard lock(mutex_);
  return chunks_;
}

}  // namespace orvelle::addons::test
