#include "window_test_support.h"

#include <gdk/x11/gdkx.h>

#include <cstdlib>
#include <thread>

namespace orvelle::addons::test {

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

namespace {

struct Shot {
  GtkWidget* window;
  std::string path;
  bool taken = false;
  bool saved = false;
  gulong handler = 0;
};

// Taken in the frame clock's after-paint, when the render nodes are fresh.
void afterPaint(GdkFrameClock* clock, gpointer data) {
  auto* shot = static_cast<Shot*>(data);
  if (shot->taken) return;
  shot->taken = true;
  g_signal_handler_disconnect(clock, shot->handler);
  const int width = gtk_widget_get_width(shot->window);
  const int height = gtk_widget_get_height(shot->window);
  GdkPaintable* paintable = gtk_widget_paintable_new(shot->window);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(shot->window));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    shot->saved = gdk_texture_save_to_png(texture, shot->path.c_str());
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
}

}  // namespace

bool saveScreenshot(Gtk::Window& window, const std::string& path) {
  Shot shot{GTK_WIDGET(window.gobj()), path};
  GdkFrameClock* clock = gtk_widget_get_frame_clock(shot.window);
  if (!clock) return false;
  shot.handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), &shot);
  window.queue_draw();
  const bool ok = pumpUntil([&] { return shot.taken; }, std::chrono::seconds(5));
  if (!shot.taken) g_signal_handler_disconnect(clock, shot.handler);
  return ok && shot.saved;
}

bool pressKey(Gtk::Window& window, const std::string& key) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return false;
  const unsigned long id = gdk_x11_surface_get_xid(surface);
  const std::string command = "xdotool windowfocus --sync " + std::to_string(id) + " key --clearmodifiers " + key;
  if (std::system(command.c_str()) != 0) return false;
  // Let the key event reach the window.
  pumpUntil([] { return false; }, std::chrono::milliseconds(150));
  return true;
}

}  // namespace orvelle::addons::test
