#pragma once
// The single-build bundles by name, as their tests open them (the effect
// builds are listed in tests/plugins/fx_support/fx_bundle.h, the pitch
// corrector in tests/plugins/pitch_support/pitch_bundle.h).

namespace zantrel::test {

inline constexpr const char* kDoublerBundle = "ZantrelDoubler";
inline constexpr const char* kVoiceChainBundle = "ZantrelVoiceChain";

}  // namespace zantrel::test
