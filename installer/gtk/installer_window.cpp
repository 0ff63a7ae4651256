/*
 * Builds the installer window around one InstallerView and makes its Install button the default
 * widget. A capture-phase key controller sends Return keys to that default. A separate function
 * loads the text styles named by the view's CSS classes, once per process through a static flag.
 */
#include "installer/gtk/installer_window.h"

#include <glib.h>

#include "installer/core/installer_texts.h"

namespace orvelle::addons {

InstallerWindow::InstallerWindow(InstallerPlatform& platform) : view_(platform) {
  set_title(g_dgettext("orvelle-control-add-ons", text::title));
  set_resizable(false);  // the content decides the size
  set_child(view_);
  set_default_widget(view_.installButton());

  // A focused check box would take Return for itself; the default action wins.
  auto keys = Gtk::EventControllerKey::create();
  // The capture phase runs this handler before the focused widget sees the key.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(sigc::mem_fun(*this, &InstallerWindow::onKeyPressed), false);
  add_controller(keys);
}

bool InstallerWindow::onKeyPressed(guint keyval, guint, Gdk::ModifierType) {
  // Other keys return false and go on to the focused widget. Return is always consumed, even while
  // Install is disabled, so a focused check box never toggles on it.
  if (keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter && keyval != GDK_KEY_ISO_Enter) return false;
  if (view_.installButton().get_sensitive()) activate_default();
  return true;
}

void installInstallerStyles() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      ".large-title { font-size: 26px; font-weight: 600; }\n"
      ".headline, .headline label { font-size: 13px; font-weight: 700; }\n"
      ".callout { font-size: 12px; }\n"
      ".caption { font-size: 10px; }\n"
      ".installer-log { font-family: monospace; padding: 4px; }\n");
  Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), css,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace orvelle::addons
