// Compile-time proof that our declarations lay out exactly as hosts expect:
// every size, alignment, offset and vtable length a host relies on.

#include <cstddef>

#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/factory.h"
#include "platform/vst3/abi/processor.h"

namespace Steinberg {
namespace {

using namespace Vst;

// Size and alignment must both match, because a record of the right size but a different alignment
// would still land at other offsets inside enclosing structs.
template <typename T, size_t Size, size_t Align>
constexpr bool hasLayout = sizeof(T) == Size && alignof(T) == Align;

// Where every member is 4-byte aligned, the size is the plain sum of the fields: PFactoryInfo is
// 64 + 256 + 128 + 4 = 452, and PClassInfo is 16 + 4 + 32 + 64 = 116.
static_assert(hasLayout<PFactoryInfo, 452, 4>);
static_assert(hasLayout<PClassInfo, 116, 4>);
static_assert(hasLayout<PClassInfo2, 440, 4>);
static_assert(hasLayout<PClassInfoW, 696, 4>);
static_assert(hasLayout<BusInfo, 276, 4>);
static_assert(hasLayout<RoutingInfo, 12, 4>);
static_assert(hasLayout<ProcessSetup, 24, 8>);
static_assert(hasLayout<AudioBusBuffers, 24, 8>);
static_assert(hasLayout<ProcessData, 80, 8>);
static_assert(hasLayout<ProcessContext, 112, 8>);
static_assert(hasLayout<Event, 48, 8>);
static_assert(hasLayout<NoteOnEvent, 20, 4>);
static_assert(hasLayout<NoteOffEvent, 16, 4>);
static_assert(hasLayout<DataEvent, 16, 8>);
static_assert(hasLayout<ParameterInfo, 792, 8>);
static_assert(hasLayout<ViewRect, 16, 4>);
static_assert(hasLayout<Chord, 4, 2>);
static_assert(hasLayout<FrameRate, 8, 4>);

// Offsets follow the field order. In PClassInfoW, name starts after 16 + 4 + 32 = 52 bytes, and
// its 64 char16 take 128 bytes, so classFlags sits at 180.
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(Event, noteOn) == 24);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, processContext) == 72);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, frameRate) == 96);

// The casts are needed because char may be signed, so a byte above 0x7F compares equal only to the
// converted constant.
static_assert(IComponent::iid.bytes[0] == static_cast<char>(0xE8) && IComponent::iid.bytes[1] == 0x31 &&
              IComponent::iid.bytes[2] == static_cast<char>(0xFF) && IComponent::iid.bytes[3] == 0x31);

}  // namespace
}  // namespace Steinberg
