#pragma once
// The installer's one window: sized by its content, Install as the default
// action on Return.

#include <gtkmm.h>

#include "installer/gtk/installer_view.h"

namespace orvelle::addons {

class InstallerWindow : public Gtk::ApplicationWindow {
 public:
  explicit InstallerWindow(InstallerPlatform& platform);

  InstallerView& view() { return view_; }

 private:
  bool onKeyPressed(guint keyval, guint keycode, Gdk::ModifierType state);

  InstallerView view_;
};

// Text styles of the window, installed once per display.
void installInstallerStyles();

}  // namespace orvelle::addons
