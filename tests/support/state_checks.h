#pragma once
// Checks of a bundle's component state through our host that every bundle
// passes alike: its first state, a save and restore into a fresh instance,
// corrupt streams refused whole, and writes that fail part way.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bundle_session.h"

namespace zantrel::test {

struct CorruptState {
    std::string what;
    Bytes bytes;
};

// Streams to refuse whole, made from a good version-1 state's values: cut
// short (empty, inside the version, the version alone, inside the last value,
// the last value missing), another version, and NaN or an infinity in each of
// `slots`.
std::vector<CorruptState> corruptStates(const std::vector<double>& values, const std::vector<size_t>& slots);

// A new processor saves version 1 and `defaults`, and its controller starts
// from the same values.
void expectFreshState(std::string_view bundle, const std::vector<double>& defaults);

// Saved from one instance and restored into a fresh one as hosts do
// (processor setState, then controller setComponentState with the same
// bytes): the same bytes come back, and every stored ID's controller value
// is its value, the meters keeping theirs.
void expectStateSurvivesARestore(std::string_view bundle, const std::vector<double>& values);

// A refused stream (every corrupt one from `values` and `slots`, and a null
// stream) changes neither half of an instance holding `held`: the
// processor's next state and every controller value stay as they were.
void expectCorruptStatesRefused(std::string_view bundle, const std::vector<double>& held,
                                const std::vector<double>& values, const std::vector<size_t>& slots);

// getState into a stream that takes only its first bytes, like a full disk:
// refused, and what was written before the failed write stays.
void expectFailedWritesKeepWhatWasWritten(std::string_view bundle);

}  // namespace zantrel::test
