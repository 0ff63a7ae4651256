/*
 * Checks that nested ModuleEntry calls keep the first handle until the matching outermost
 * ModuleExit clears it, that an unmatched exit returns false, and that a later entry then sets a
 * new handle.
 */
#include <gtest/gtest.h>

#include "platform/vst3/sdk/module.h"

namespace {

TEST(ModuleEntry, OnlyTheOutermostEntryAndExitCount) {
    int first = 0;
    int second = 0;
    EXPECT_TRUE(ModuleEntry(&first));
    EXPECT_TRUE(ModuleEntry(&second));
    EXPECT_EQ(Steinberg::getModuleHandle(), &first);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(Steinberg::getModuleHandle(), &first);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(Steinberg::getModuleHandle(), nullptr);
    EXPECT_FALSE(ModuleExit());  // an exit without an entry
    EXPECT_TRUE(ModuleEntry(&second));
    EXPECT_EQ(Steinberg::getModuleHandle(), &second);
    EXPECT_TRUE(ModuleExit());
}

}  // namespace
