#pragma once
// Starts a program with an exact argument vector and environment, its standard
// output and error on one pipe, and follows it on two background threads: one
// reads the pipe until every writer has closed it, one waits for the exit.

#include <string>

#include "installer/core/installer_platform.h"

namespace orvelle::addons {

// The handlers must stay callable until they have run; they may run after the
// returned object is gone.
LaunchResult launchWithPipe(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd);

// Reads a wait status as the installer sees it: success only for a normal exit with 0.
ProcessExit processExitFromWaitStatus(int waitStatus);

}  // namespace orvelle::addons
