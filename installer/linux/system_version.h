#pragma once

namespace orvelle::addons {

// The one place that decides whether the engine groups can be offered: the
// running macOS major version there, and a value below 26 elsewhere, since
// the engines exist only for macOS 26 or later.
int systemMajorVersion();

}  // namespace orvelle::addons
