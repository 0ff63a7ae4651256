/*
 * Checks the host's parameter-change containers. A queue holds one parameter's points sorted by
 * sample offset, and a later point at an offset already present replaces the earlier one. The
 * container keeps at most one queue per parameter id, lists points queue by queue, and can be told
 * to refuse new queues while still returning existing ones.
 */
#include "host/parameter_changes.h"

#include <gtest/gtest.h>

namespace zantrel::host {
namespace {

TEST(ParamValueQueue, KeepsPointsSortedAndReplacesSameOffset) {
    auto q = make<ParamValueQueue>(7u);
    int32 index = -1;
    // The index reports where a point lands in offset order: 64 goes to 0, then 0 takes index 0
    // and pushes 64 to 1, 32 lands between them at 1, and 64 again is found at 2.
    q->addPoint(64, 0.5, index);
    EXPECT_EQ(index, 0);
    q->addPoint(0, 0.1, index);
    EXPECT_EQ(index, 0);
    q->addPoint(32, 0.3, index);
    EXPECT_EQ(index, 1);
    q->addPoint(64, 0.9, index);  // same offset: the newer value wins
    EXPECT_EQ(index, 2);
    ASSERT_EQ(q->getPointCount(), 3);
    const int32 offsets[] = {0, 32, 64};
    const double values[] = {0.1, 0.3, 0.9};
    for (int32 i = 0; i < 3; ++i) {
        int32 offset = -1;
        double value = -1;
        EXPECT_EQ(q->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, offsets[i]);
        EXPECT_EQ(value, values[i]);
    }
    int32 offset = 0;
    double value = 0;
    // Indexes past either end are refused instead of read.
    EXPECT_EQ(q->getPoint(3, offset, value), kInvalidArgument);
    EXPECT_EQ(q->getPoint(-1, offset, value), kInvalidArgument);
    EXPECT_EQ(q->getParameterId(), 7u);
}

TEST(ParameterChanges, OneQueuePerParameter) {
    auto changes = make<ParameterChanges>();
    int32 a = -1, b = -1, again = -1;
    Vst::IParamValueQueue* qa = changes->addParameterData(3u, a);
    Vst::IParamValueQueue* qb = changes->addParameterData(9u, b);
    // Asking again for id 3 returns its existing queue and writes the same index back.
    EXPECT_EQ(changes->addParameterData(3u, again), qa);
    EXPECT_EQ(again, a);
    EXPECT_NE(qa, qb);
    EXPECT_EQ(changes->getParameterCount(), 2);
    EXPECT_EQ(changes->getParameterData(b), qb);
    EXPECT_EQ(changes->getParameterData(2), nullptr);
    EXPECT_EQ(changes->getParameterData(-1), nullptr);
}

TEST(ParameterChanges, AddsAndListsPoints) {
    auto changes = make<ParameterChanges>();
    changes->add({{1u, 0, 0.25}, {2u, 5, 0.5}, {1u, 10, 0.75}});
    ASSERT_EQ(changes->getParameterCount(), 2);
    // Points come out queue by queue in the order the queues were created, so id 1's offsets 0 and
    // 10 both come before id 2's offset 5.
    const std::vector<ParamPoint> points = changes->points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].id, 1u);
    EXPECT_EQ(points[1].id, 1u);
    EXPECT_EQ(points[1].offset, 10);
    EXPECT_EQ(points[2].id, 2u);
    changes->clear();
    EXPECT_EQ(changes->getParameterCount(), 0);
    EXPECT_TRUE(changes->points().empty());
}

TEST(ParameterChanges, RefusingNewQueuesStillFindsExistingOnes) {
    auto changes = make<ParameterChanges>();
    int32 index = -1;
    Vst::IParamValueQueue* existing = changes->addParameterData(4u, index);
    changes->setRefuseNewQueues(true);
    // A refused new queue gives null and sets the index to -1, and nothing is added.
    EXPECT_EQ(changes->addParameterData(5u, index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(changes->addParameterData(4u, index), existing);
    EXPECT_EQ(changes->getParameterCount(), 1);
}

}  // namespace
}  // namespace zantrel::host
