// Orvelle Control Add-ons: installs the Zantrel plug-ins and engine groups.

#include <gtkmm.h>

#include "installer/gtk/glib_ui_queue.h"
#include "installer/gtk/installer_window.h"

int main(int argc, char** argv) {
  using namespace orvelle::addons;
  // Lives until the process ends: reading threads of a run may still use it.
  static auto* platform = new GtkPlatform;
  auto app = Gtk::Application::create("com.orvellemedia.ControlAddOns", Gio::Application::Flags::NON_UNIQUE);
  app->signal_activate().connect([&app] {
    installInstallerStyles();
    // Each window holds its own view and state.
    auto* window = new InstallerWindow(*platform);
    app->add_window(*window);
    window->signal_hide().connect([window] { delete window; });
    window->present();
  });
  return app->run(argc, argv);
}
