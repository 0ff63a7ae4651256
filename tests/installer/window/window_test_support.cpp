/*
 * Helpers that let tests drive a real GTK window by turning the default GLib main context from the
 * test's own thread. pumpUntil drains pending events, checks a condition, and sleeps briefly
 * between rounds until the condition holds or its deadline passes. pumpFrames hooks a callback
 * into the window frame clock's after-paint signal and pumps until that callback returns true.
 * waitUntilSettled and saveScreenshot both build on pumpFrames. pressKey counts key presses with a
 * temporary capture controller while xdotool delivers the key through the X server.
 */
#include "window_test_support.h"

#include <gdk/x11/gdkx.h>

#include <cstdlib>
#include <thread>

namespace orvelle::addons::test {

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // The condition is checked before the deadline, so one that already holds succeeds even if the
    // timeout has passed.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Sleeping avoids a busy spin while no events are pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

namespace {

struct FrameWatch {
  // Points at the caller's function; it stays valid only during pumpFrames, whose stack holds the
  // watch.
  const std::function<bool()>* onPaint;
  bool done = false;
};

void afterPaint(GdkFrameClock*, gpointer data) {
  auto* watch = static_cast<FrameWatch*>(data);
  // Once the callback has returned true, later paints before the handler is disconnected do not
  // call it again.
  if (!watch->done) watch->done = (*watch->onPaint)();
}

struct Size {
  int width = -1;
  int height = -1;
  bool operator==(const Size&) const = default;
};

std::string describe(const Size& size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

// The size a non-resizable window takes: its natural width, and its natural
// height at that width.
Size wantedSize(Gtk::Window& window) {
  int minimum = 0, natural = 0, ignored = 0;
  window.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  const int width = natural;
  // Height is measured at that width, because wrapped text needs more height when the width is
  // narrower.
  window.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
  return {width, natural};
}

Size surfaceSize(Gtk::Window& window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
  // With no surface the result is {-1, -1}, which no measured size equals, so settling keeps
  // waiting.
  return surface ? Size{gdk_surface_get_width(surface), gdk_surface_get_height(surface)} : Size{};
}

}  // namespace

bool pumpFrames(Gtk::Window& window, const std::function<bool()>& onPaint, std::chrono::milliseconds timeout) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  // An unrealized window has no frame clock and therefore cannot paint.
  if (!clock) return false;
  FrameWatch watch{&onPaint};
  const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), &watch);
  const bool done = pumpUntil([&] { return watch.done; }, timeout);
  // Disconnected before `watch` goes out of scope, so a later paint cannot write into a finished
  // stack frame.
  g_signal_handler_disconnect(clock, handler);
  return done;
}

testing::AssertionResult waitUntilSettled(Gtk::Window& window) {
  // `painted` starts at {-1, -1}, so the first frame never matches `last`. For example, paints at
  // 540 x 300 followed by 540 x 300 succeed on the second paint, provided the surface and wanted
  // sizes agree.
  Size previous, painted, surface, wanted;
  int paints = 0;
  // Queues the first frame that pumpFrames needs.
  window.queue_resize();
  const bool settled = pumpFrames(window, [&] {
    ++paints;
    const Size last = painted;
    painted = {window.get_width(), window.get_height()};
    surface = surfaceSize(window);
    wanted = wantedSize(window);
    if (painted == last && painted == surface && painted == wanted) return true;
    // A resize may still be on its way through the X server: look again at
    // the next frame.
    window.queue_draw();
    return false;
  });
  if (settled) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the window did not settle within 10 s (" << paints
                                     << " frames painted): painted at " << describe(painted) << ", X window "
                                     << describe(surface) << ", content asks for " << describe(wanted);
}

bool saveScreenshot(Gtk::Window& window, const std::string& path) {
  bool saved = false;
  // Queues the frame whose after-paint takes the picture.
  window.queue_draw();
  // Taken in the frame clock's after-paint, when the render nodes are fresh.
  const bool taken = pumpFrames(
      window,
      [&] {
        GtkWidget* widget = GTK_WIDGET(window.gobj());
        GdkPaintable* paintable = gtk_widget_paintable_new(widget);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, window.get_width(), window.get_height());
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        if (node) {
          GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(widget));
          // A null viewport renders the whole node, using the window's own renderer.
          GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
          saved = gdk_texture_save_to_png(texture, path.c_str());
          g_object_unref(texture);
          gsk_render_node_unref(node);
        }
        g_object_unref(paintable);
        // True even without a node, so only one frame is used; `saved` then stays false.
        return true;
      },
      std::chrono::seconds(5));
  return taken && saved;
}

testing::AssertionResult pressKey(Gtk::Window& window, const std::string& key) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
  // xdotool addresses an X window id, so other GDK backends cannot be driven this way.
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return testing::AssertionFailure() << "the window has no X window";
  // GTK runs a widget's last-added controller first, so this one counts the
  // key even when the window's own handler stops it.
  int presses = 0;
  auto counter = Gtk::EventControllerKey::create();
  counter->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  counter->signal_key_pressed().connect(
      [&](guint, guint, Gdk::ModifierType) {
        ++presses;
        return false;
      },
      false);
  window.add_controller(counter);

  const unsigned long id = gdk_x11_surface_get_xid(surface);
  // --sync waits until the focus change is done, and --clearmodifiers releases held modifiers so
  // the key arrives alone.
  const std::string command = "xdotool windowfocus --sync " + std::to_string(id) + " key --clearmodifiers " + key;
  const bool sent = std::system(command.c_str()) == 0;
  const bool delivered = sent && pumpUntil([&] { return presses > 0; });
  // Removed on every path once the command has run, because the lambda refers to the local
  // `presses`.
  window.remove_controller(counter);
  if (!sent) return testing::AssertionFailure() << "\"" << command << "\" failed";
  if (!delivered) return testing::AssertionFailure() << "the key " << key << " did not reach the window within 10 s";
  // Runs what the key's handler queued on the main loop.
  pumpUntil([] { return true; });
  return testing::AssertionSuccess();
}

}  // namespace orvelle::addons::test
