// Vtable lengths cannot be asserted at compile time, so they are measured:
// a probe method declared after an interface's own lands in the next slot.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/factory.h"
#include "platform/vst3/abi/processor.h"

namespace Steinberg {
namespace {

template <typename Interface>
struct SlotProbe : Interface {
    // With single inheritance the added virtual gets the slot after all inherited slots, so its
    // index equals the interface's total slot count.
    virtual void probe() {}
};

template <typename Interface>
size_t slotsOf() {
    void (SlotProbe<Interface>::*member)() = &SlotProbe<Interface>::probe;
    // Itanium C++ ABI: a virtual member pointer holds 1 + the byte offset into the vtable.
    ptrdiff_t repr[2];
    // An Itanium member function pointer is two words: the pointer or vtable offset, then the
    // this-adjustment.
    static_assert(sizeof member == sizeof repr);
    std::memcpy(repr, &member, sizeof repr);
    // For FUnknown with 3 slots on a 64-bit target, probe sits at byte offset 24, so repr[0] is 25
    // and (25 - 1) / 8 gives 3.
    return static_cast<size_t>((repr[0] - 1) / static_cast<ptrdiff_t>(sizeof(void*)));
}

TEST(AbiSlots, EveryInterfaceHasTheSlotCountHostsCall) {
    // Counts include inherited slots; for example IPluginBase's 5 contain FUnknown's 3.
    EXPECT_EQ(slotsOf<FUnknown>(), 3u);
    EXPECT_EQ(slotsOf<IPluginBase>(), 5u);
    EXPECT_EQ(slotsOf<IPluginFactory3>(), 10u);
    EXPECT_EQ(slotsOf<IBStream>(), 7u);
    EXPECT_EQ(slotsOf<Vst::IComponent>(), 14u);
    EXPECT_EQ(slotsOf<Vst::IAudioProcessor>(), 11u);
    EXPECT_EQ(slotsOf<Vst::IEditController>(), 18u);
    EXPECT_EQ(slotsOf<Vst::IEditController2>(), 6u);
    EXPECT_EQ(slotsOf<Vst::IComponentHandler>(), 7u);
    EXPECT_EQ(slotsOf<Vst::IParameterChanges>(), 6u);
    EXPECT_EQ(slotsOf<Vst::IParamValueQueue>(), 7u);
    EXPECT_EQ(slotsOf<Vst::IEventList>(), 6u);
    EXPECT_EQ(slotsOf<IPlugView>(), 15u);
    EXPECT_EQ(slotsOf<IPlugFrame>(), 4u);
    EXPECT_EQ(slotsOf<IPlugViewContentScaleSupport>(), 4u);
    EXPECT_EQ(slotsOf<Linux::IRunLoop>(), 7u);
    EXPECT_EQ(slotsOf<Linux::IEventHandler>(), 4u);
    EXPECT_EQ(slotsOf<Linux::ITimerHandler>(), 4u);
    EXPECT_EQ(slotsOf<Vst::IConnectionPoint>(), 6u);
    EXPECT_EQ(slotsOf<Vst::IHostApplication>(), 5u);
}

TEST(AbiIds, LinuxByteOrderIsEachWordMostSignificantByteFirst) {
    const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    // Compares the bytes as they lie in memory, not as a formatted identifier.
    EXPECT_EQ(std::memcmp(Vst::IComponent::iid.bytes, component, 16), 0);
    const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(FUnknown::iid.bytes, unknown, 16), 0);
}

}  // namespace
}  // namespace Steinberg
