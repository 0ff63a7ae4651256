/*
 * Checks that ComponentHandler records beginEdit, performEdit and endEdit in call order with their
 * id and value, keeps restartComponent flags in a list of their own, and that clear() empties the
 * edit record.
 */
#include "host/component_handler.h"

#include <gtest/gtest.h>

namespace zantrel::host {
namespace {

TEST(ComponentHandler, RecordsEditsAndRestartsInOrder) {
    auto handler = make<ComponentHandler>();
    using K = ComponentHandler::EditKind;
    EXPECT_EQ(handler->beginEdit(5), kResultOk);
    EXPECT_EQ(handler->performEdit(5, 0.25), kResultOk);
    EXPECT_EQ(handler->performEdit(5, 0.5), kResultOk);
    EXPECT_EQ(handler->endEdit(5), kResultOk);
    // Restarts are kept apart from edits, so edits holds four entries, not five.
    EXPECT_EQ(handler->restartComponent(Vst::kLatencyChanged), kResultOk);

    const auto& edits = handler->edits();
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[0].kind, K::begin);
    EXPECT_EQ(edits[1].kind, K::perform);
    EXPECT_EQ(edits[2].value, 0.5);
    EXPECT_EQ(edits[3].kind, K::end);
    for (const auto& e : edits) EXPECT_EQ(e.id, 5u);
    EXPECT_EQ(handler->restarts(), std::vector<int32>{Vst::kLatencyChanged});
    handler->clear();
    EXPECT_TRUE(handler->edits().empty());
}

}  // namespace
}  // namespace zantrel::host
