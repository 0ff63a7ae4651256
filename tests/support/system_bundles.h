#pragma once
// Others' bundles from Debian packages that the host's tests load.

#include <string>

namespace zantrel::test {

inline const std::string kEq = "/usr/lib/vst3/ZamEQ2.vst3";
inline const std::string kComp = "/usr/lib/vst3/ZamComp.vst3";

}  // namespace zantrel::test
