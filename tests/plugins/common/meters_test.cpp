#include "plugins/common/meters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "host/parameter_changes.h"

namespace zantrel {
namespace {

TEST(PeakMeter, MapsMinus60To0DbfsOnto0To1) {
    const struct {
        double peak;
        double value;
    } rows[] = {
        {1.0, 1.0},  {2.0, 1.0},  {0.5, (20.0 * std::log10(0.5) + 60.0) / 60.0},
        {std::pow(10.0, -1.5), 0.5},  // -30 dBFS
        {1e-3, 0.0}, {5e-4, 0.0}, {1e-12, 0.0}, {0.0, 0.0}, {INFINITY, 1.0},
    };
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(peakMeterValue(row.peak), row.value) << row.peak;
}

// Each value is first raised to 0.82 of its last one, then sent only when it
// moved by the dead band; the cache moves also without output changes.
TEST(FallingMeters, FallOffComesBeforeTheDeadBand) {
    auto changes = host::make<host::ParameterChanges>();
    std::array<double, 3> last = {1.0, 0.5, 0.0105};
    sendFallingMeters(std::array<double, 3>{0.0, 0.9, 0.0}, last, 20, changes.get());
    const std::vector<host::ParamPoint> sent = changes->points();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 20u);
    EXPECT_EQ(sent[0].value, 0.82);  // falling, not dropping
    EXPECT_EQ(sent[1].id, 21u);
    EXPECT_EQ(sent[1].value, 0.9);  // rising at once
    EXPECT_EQ(sent[0].offset, 0);
    EXPECT_EQ(last, (std::array<double, 3>{0.82, 0.9, 0.0105}));  // 0.82 * 0.0105 is within the dead band

    sendFallingMeters(std::array<double, 3>{0.0, 0.0, 0.0}, last, 20, nullptr);
    EXPECT_EQ(last[0], 0.82 * 0.82);
    EXPECT_EQ(last[1], 0.82 * 0.9);
}

}  // namespace
}  // namespace zantrel
