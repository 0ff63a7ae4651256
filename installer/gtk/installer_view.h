#pragma once
// The installer window's content: a GTK view of InstallerModel that rebuilds
// its visible state from the model after every change.

#include <gtkmm.h>

#include <array>

#include "installer/core/installer_model.h"

namespace orvelle::addons {

// Total width of the content, insets included.
inline constexpr int kContentWidth = 540;
inline constexpr int kContentInset = 26;
inline constexpr int kLogHeight = 125;

class InstallerView : public Gtk::Box {
 public:
  explicit InstallerView(InstallerPlatform& platform);

  InstallerModel& model() { return model_; }
  Gtk::Button& installButton() { return installButton_; }
  Gtk::Expander& logPane() { return logPane_; }
  Gtk::TextView& logText() { return logText_; }
  Gtk::Label& statusLabel() { return status_; }
  Gtk::CheckButton& optionToggle(InstallerOption which) { return rows_[static_cast<int>(which)].toggle; }
  Gtk::Label& optionDescription(InstallerOption which) { return rows_[static_cast<int>(which)].description; }
  Gtk::Label& noteLabel() { return note_; }

  // The Install button's action, also bound to Return.
  void install();

 private:
  struct OptionRow {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 3};
    Gtk::CheckButton toggle;
    Gtk::Label description;
  };

  void option(OptionRow& row, InstallerOption which, const char* title, const char* description);
  void refresh();

  InstallerModel model_;
  Gtk::Label heading_;
  Gtk::Box options_{Gtk::Orientation::VERTICAL, 12};
  std::array<OptionRow, 3> rows_;
  Gtk::Label note_;
  Gtk::Separator divider_{Gtk::Orientation::HORIZONTAL};
  Gtk::Box statusRow_{Gtk::Orientation::HORIZONTAL, 12};
  Gtk::Spinner spinner_;
  Gtk::Label status_;
  Gtk::Box spacer_;
  Gtk::Button installButton_;
  Gtk::Expander logPane_;
  Gtk::ScrolledWindow logScroll_;
  Gtk::TextView logText_;
  Glib::RefPtr<Gtk::TextTag> noHyphens_;
  Gtk::Label closingNote_;
  bool refreshing_ = false;
  bool logShown_ = false;
  std::string logDetails_;  // what the log view holds now
};

}  // namespace orvelle::addons
