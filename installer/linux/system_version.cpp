/*
 * Reports the system major version as 0 on every call.
 */
#include "installer/linux/system_version.h"

namespace orvelle::addons {

int systemMajorVersion() { return 0; }

}  // namespace orvelle::addons
