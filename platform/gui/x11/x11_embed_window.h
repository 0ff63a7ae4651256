#pragma once
// The editor's window on X11: a child of the host's window (XEmbed client,
// created unmapped-flagged and mapped by itself), painted with cairo from an
// image back buffer. It opens its own X connection, and takes both its idle timer
// and its connection's events from the host's run loop; every tick drains
// the events without blocking, runs the editor's idle, paints what is dirty
// and flushes. Destroying it unregisters everything before the connection
// closes.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/vst3/vst3editor.h"

namespace VSTGUI {

// Null with a reason in `error` when the display, the parent or the run loop
// fail us.
std::unique_ptr<EditorWindow> createX11EmbedWindow(uint32_t parentWindow, VST3Editor& editor,
                                                   Steinberg::Linux::IRunLoop* runLoop, std::string& error);

}  // namespace VSTGUI
