/*
 * Builds the installer's widgets once in the constructor, then mirrors InstallerModel into them
 * through refresh, which the model's change handler calls after each change. Toggles and the
 * Install button only write to the model. refresh rewrites the toggles, sensitivity, note, status,
 * log and closing note from the model. The refreshing_ flag marks refresh's own set_active calls
 * so the toggled handler does not feed them back to the model.
 */
#include "installer/gtk/installer_view.h"

#include <glib.h>

#include "installer/core/installer_texts.h"

namespace orvelle::addons {
namespace {

constexpr const char* kTextDomain = "orvelle-control-add-ons";

// Looks each text up in kTextDomain; gettext returns the given text itself when there is no
// translation.
const char* localized(const char* text) { return g_dgettext(kTextDomain, text); }

// Wrapped text fills the width it is given; the small character limit only
// keeps its natural width from pushing the window past its fixed width.
void wrapText(Gtk::Label& label) {
  label.set_use_markup(false);
  label.set_wrap(true);
  label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  label.set_max_width_chars(20);
  label.set_xalign(0.0f);
  label.set_halign(Gtk::Align::FILL);
}

}  // namespace

InstallerView::InstallerView(InstallerPlatform& platform)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 17), model_(platform) {
  // The request leaves out both margins, which set_margin adds on every side, so the box still
  // totals kContentWidth: 540 - 2 * 26 = 488, plus 52 of margin, is 540.
  set_size_request(kContentWidth - 2 * kContentInset, -1);
  set_margin(kContentInset);
  set_halign(Gtk::Align::CENTER);

  heading_.set_text(localized(text::title));
  wrapText(heading_);
  heading_.add_css_class("large-title");
  append(heading_);

  options_.set_halign(Gtk::Align::FILL);
  // Rows 0 to 2 are bound to plugins, voice and stems here, while refresh and the accessors find a
  // row by the option's enum value, so the two orders have to agree.
  option(rows_[0], InstallerOption::plugins, text::pluginsTitle, model_.pluginsDescription());
  option(rows_[1], InstallerOption::voice, text::voiceTitle, text::voiceDescription);
  option(rows_[2], InstallerOption::stems, text::stemsTitle, text::stemsDescription);
  append(options_);

  wrapText(note_);
  note_.add_css_class("callout");
  note_.add_css_class("dim-label");
  append(note_);

  append(divider_);

  statusRow_.set_valign(Gtk::Align::CENTER);
  spinner_.set_size_request(16, 16);
  spinner_.set_valign(Gtk::Align::CENTER);
  statusRow_.append(spinner_);
  status_.set_use_markup(false);
  status_.set_wrap(true);
  status_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  status_.set_max_width_chars(40);  // room for the longest status on one line
  // Ask for one line beside the button; wrap only when the row is too narrow.
  status_.set_natural_wrap_mode(Gtk::NaturalWrapMode::NONE);
  status_.set_xalign(0.0f);
  status_.set_valign(Gtk::Align::CENTER);
  status_.add_css_class("headline");
  statusRow_.append(status_);
  spacer_.set_hexpand(true);
  statusRow_.append(spacer_);
  installButton_.set_label(localized(text::installButton));
  installButton_.add_css_class("suggested-action");
  installButton_.set_valign(Gtk::Align::CENTER);
  // Clicks go through install(), so they are ignored while the model does not allow installing.
  installButton_.signal_clicked().connect([this] { install(); });
  statusRow_.append(installButton_);
  append(statusRow_);

  logText_.set_editable(false);
  logText_.set_cursor_visible(false);
  logText_.set_monospace(true);
  logText_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
  logText_.add_css_class("caption");
  logText_.add_css_class("installer-log");
  // The tag is made once; refresh applies it again after each set_text, which replaces the whole
  // text.
  noHyphens_ = logText_.get_buffer()->create_tag();
  noHyphens_->property_insert_hyphens() = false;
  // No horizontal scrolling, so long lines wrap; equal minimum and maximum content heights keep
  // the pane at kLogHeight.
  logScroll_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  logScroll_.set_min_content_height(kLogHeight);
  logScroll_.set_max_content_height(kLogHeight);
  logScroll_.set_size_request(-1, kLogHeight);
  logScroll_.set_child(logText_);
  logPane_.set_label(localized(text::logLabel));
  logPane_.set_child(logScroll_);
  logPane_.set_expanded(false);
  append(logPane_);

  closingNote_.set_text(localized(text::closingNote));
  wrapText(closingNote_);
  closingNote_.add_css_class("callout");
  closingNote_.add_css_class("dim-label");
  append(closingNote_);

  // The handler is set before the first refresh so that later model changes reach the view; the
  // refresh here fills in the starting state.
  model_.setChangeHandler([this] { refresh(); });
  refresh();
}

void InstallerView::option(OptionRow& row, InstallerOption which, const char* title, const char* description) {
  row.box.set_halign(Gtk::Align::FILL);
  row.toggle.set_label(title);
  row.toggle.set_use_underline(false);
  row.toggle.set_halign(Gtk::Align::START);
  row.toggle.add_css_class("headline");
  row.toggle.signal_toggled().connect([this, &row, which] {
    // set_active inside refresh also fires toggled; returning here keeps those echoes out of the
    // model.
    if (refreshing_) return;
    model_.setOption(which, row.toggle.get_active());
    // A refused toggle snaps back to the model's value.
    if (row.toggle.get_active() != model_.option(which)) refresh();
  });
  row.description.set_text(description);
  wrapText(row.description);
  row.description.set_margin_start(21);
  row.description.add_css_class("callout");
  row.description.add_css_class("dim-label");
  row.box.append(row.toggle);
  row.box.append(row.description);
  options_.append(row.box);
}

void InstallerView::install() {
  // Checks installEnabled again, so an install is ignored whenever the model does not allow one.
  if (model_.installEnabled()) model_.install();
}

void InstallerView::refresh() {
  refreshing_ = true;
  options_.set_sensitive(!model_.installing());
  for (InstallerOption which : {InstallerOption::plugins, InstallerOption::voice, InstallerOption::stems}) {
    OptionRow& row = rows_[static_cast<int>(which)];
    row.toggle.set_active(model_.option(which));
    // The voice and stems rows are disabled unless the model reports engines available; the
    // plugins row is never disabled by this line.
    row.box.set_sensitive(which == InstallerOption::plugins || model_.enginesAvailable());
  }
  note_.set_text(localized(model_.note()));

  spinner_.set_visible(model_.installing());
  spinner_.property_spinning() = model_.installing();
  // The label is set only when the text differs, so refreshes with an unchanged status leave it
  // alone.
  if (status_.get_text().raw() != model_.status()) status_.set_text(model_.status());
  installButton_.set_sensitive(model_.installEnabled());

  const std::string& details = model_.details();
  const bool showLog = !details.empty();
  if (showLog && !logShown_) logPane_.set_expanded(false);  // collapsed each time it appears
  logShown_ = showLog;
  logPane_.set_visible(showLog);
  // The buffer is rebuilt only when the details changed, and each rebuild replaces the whole text.
  if (details != logDetails_) {
    logDetails_ = details;
    // The view stays where the user left it while text arrives.
    auto adjustment = logScroll_.get_vadjustment();
    const double position = adjustment->get_value();
    // A NUL would cut the text short inside GTK; show it as U+2400 instead.
    std::string shown = details;
    for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at)) {
      // Each replace turns 1 byte into 3; the next search starts at the replaced spot, which now
      // holds the sign's first byte rather than a NUL, so the loop moves on.
      shown.replace(at, 1, "\xE2\x90\x80");
    }
    auto buffer = logText_.get_buffer();
    buffer->set_text(shown);
    // A log line broken for width must not look as if the script wrote a hyphen.
    buffer->apply_tag(noHyphens_, buffer->begin(), buffer->end());
    // Puts back the scroll value read before set_text.
    adjustment->set_value(position);
  }

  closingNote_.set_visible(model_.finished());
  // Cleared only after every set_active above, so toggles the user makes from here on reach the
  // model.
  refreshing_ = false;
}

}  // namespace orvelle::addons
