#pragma once
// Hands work from any thread to the GLib main loop, which is the UI thread.

#include <functional>

#include "installer/linux/linux_platform.h"

namespace orvelle::addons {

// Pieces run on the main loop in the order they were queued.
void runOnMainLoop(std::function<void()> work);

class GtkPlatform : public LinuxPlatform {
 public:
  void runOnUiThread(std::function<void()> work) override { runOnMainLoop(std::move(work)); }
};

}  // namespace orvelle::addons
