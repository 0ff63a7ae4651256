#pragma once
// The buses a processor declares: their names, types, flags and, for audio,
// the speaker arrangement that fixes the channel count.

#include <memory>
#include <vector>

#include "platform/vst3/abi/processor.h"

namespace Steinberg::Vst {

class Bus {
public:
    Bus(const TChar* name, BusType busType, int32 flags);
    virtual ~Bus() = default;

    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }
    BusType getBusType() const { return busType; }
    int32 getFlags() const { return flags; }
    const TChar* getName() const { return name; }

    // Fills every byte of `info` (name zero-padded) so repeated queries match.
    virtual void getInfo(BusInfo& info) const;

protected:
    virtual int32 channelCount() const = 0;

    String128 name;
    BusType busType;
    int32 flags;
    bool active = false;
};

class AudioBus : public Bus {
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arrangement);

    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement arr) { arrangement = arr; }

protected:
    int32 channelCount() const override;

private:
    SpeakerArrangement arrangement;
};

class EventBus : public Bus {
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount);

protected:
    int32 channelCount() const override { return channels; }

private:
    int32 channels;
};

// One direction of one media type; the position in the list is the bus index.
template <typename BusKind>
class BusList {
public:
    BusList(MediaType type, BusDirection dir) : mediaType(type), direction(dir) {}

    BusKind* add(std::unique_ptr<BusKind> bus) {
        buses.push_back(std::move(bus));
        return buses.back().get();
    }
    BusKind* at(int32 index) const {
        return index >= 0 && index < size() ? buses[static_cast<size_t>(index)].get() : nullptr;
    }
    int32 size() const { return static_cast<int32>(buses.size()); }
    void clear() { buses.clear(); }
    MediaType getType() const { return mediaType; }
    BusDirection getDirection() const { return direction; }

private:
    MediaType mediaType;
    BusDirection direction;
    std::vector<std::unique_ptr<BusKind>> buses;
};

int32 speakerCount(SpeakerArrangement arrangement);

}  // namespace Steinberg::Vst
