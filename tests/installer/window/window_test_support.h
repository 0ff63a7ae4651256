#pragma once
// Driving a real GTK window from a test: running the main loop until a
// condition holds, screenshots, and synthetic keys through the X server.

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <string>

namespace orvelle::addons::test {

// Runs the GLib main loop until `done` holds; false on timeout.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Writes a PNG of the window as it is painted next.
bool saveScreenshot(Gtk::Window& window, const std::string& path);

// Gives the window the X input focus and presses a key through the XTEST
// extension (xdotool), as a user at the keyboard would.
bool pressKey(Gtk::Window& window, const std::string& key);

}  // namespace orvelle::addons::test
