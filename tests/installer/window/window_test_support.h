#pragma once
// Driving a real GTK window from a test: running the main loop until a
// condition holds, waiting for painted frames, screenshots, and synthetic
// keys through the X server.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <string>

namespace orvelle::addons::test {

// Runs the GLib main loop until `done` holds; false on timeout.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main loop, calling `onPaint` after each frame the window paints,
// until it returns true; false on timeout. The caller queues the first frame.
bool pumpFrames(Gtk::Window& window, const std::function<bool()>& onPaint,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until the window has painted twice at the size its content asks for,
// with the X window at that size too: no layout or resize is left pending.
testing::AssertionResult waitUntilSettled(Gtk::Window& window);

// Writes a PNG of the window as it is painted next.
bool saveScreenshot(Gtk::Window& window, const std::string& path);

// Gives the window the X input focus, presses a key through the XTEST
// extension (xdotool), as a user at the keyboard would, and waits until the
// window has handled it.
testing::AssertionResult pressKey(Gtk::Window& window, const std::string& key);

}  // namespace orvelle::addons::test
