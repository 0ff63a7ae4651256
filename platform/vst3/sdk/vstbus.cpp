/*
 * Bus keeps what every bus reports and fills the host's BusInfo, asking the subclass for the
 * channel count. An audio bus derives that count from its speaker arrangement, and an event bus
 * returns the count it was given.
 */
#include "platform/vst3/sdk/vstbus.h"

#include <bit>
#include <cstring>

#include "platform/vst3/sdk/ustring.h"

namespace Steinberg::Vst {

// One channel per set bit: an arrangement with bits 0 and 1 set counts 2.
int32 speakerCount(SpeakerArrangement arrangement) { return std::popcount(arrangement); }

Bus::Bus(const TChar* busName, BusType type, int32 busFlags) : busType(type), flags(busFlags) {
    copyString16(name, 128, busName);
    active = (flags & BusInfo::kDefaultActive) != 0;
}

void Bus::getInfo(BusInfo& info) const {
    std::memset(&info, 0, sizeof info);
    info.channelCount = channelCount();
    std::memcpy(info.name, name, sizeof name);
    info.busType = busType;
    info.flags = static_cast<uint32>(flags);
}

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement arr)
    : Bus(busName, type, busFlags), arrangement(arr) {}

int32 AudioBus::channelCount() const { return speakerCount(arrangement); }

EventBus::EventBus(const TChar* busName, BusType type, int32 busFlags, int32 channelCount)
    : Bus(busName, type, busFlags), channels(channelCount) {}

}  // namespace Steinberg::Vst
