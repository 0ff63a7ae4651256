/*
 * Takes work from any thread into one shared queue and runs it on the GLib main loop in queue
 * order. The drainScheduled flag, read and set under the mutex, means only the first push after a
 * drain adds an idle callback.
 */
#include "installer/gtk/glib_ui_queue.h"

#include <glib.h>

#include <deque>
#include <mutex>

namespace orvelle::addons {
namespace {

struct Queue {
  std::mutex mutex;
  std::deque<std::function<void()>> pending;
  bool drainScheduled = false;
};

// Never destroyed: reading threads may still queue output while the program exits.
Queue& queue() {
  static Queue* instance = new Queue;
  return *instance;
}

gboolean drain(gpointer) {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue().mutex);
    // Swapping under the lock empties the queue, and clearing the flag before the batch runs lets
    // work queued during the batch schedule a fresh drain.
    batch.swap(queue().pending);
    queue().drainScheduled = false;
  }
  for (auto& work : batch) work();
  return G_SOURCE_REMOVE;
}

}  // namespace

void runOnMainLoop(std::function<void()> work) {
  bool schedule = false;
  {
    std::lock_guard lock(queue().mutex);
    queue().pending.push_back(std::move(work));
    schedule = !queue().drainScheduled;
    queue().drainScheduled = true;
  }
  if (schedule) g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
}

}  // namespace orvelle::addons
