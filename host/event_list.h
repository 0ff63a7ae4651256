#pragma once
// The events of one block as the host hands them to process().

#include <vector>

#include "host/ref.h"
#include "platform/vst3/abi/processor.h"

namespace zantrel::host {

class EventList : public RefCounted<Vst::IEventList> {
public:
    int32 getEventCount() override { return static_cast<int32>(events_.size()); }
    tresult getEvent(int32 index, Vst::Event& e) override;
    tresult addEvent(Vst::Event& e) override;

    void clear() { events_.clear(); }
    // Adds a note-on on the given bus and channel (no note ID).
    void addNoteOn(int32 sampleOffset, int16 pitch, float velocity, int16 channel = 0, int32 busIndex = 0);
    const std::vector<Vst::Event>& events() const { return events_; }

private:
    std::vector<Vst::Event> events_;
};

}  // namespace zantrel::host
