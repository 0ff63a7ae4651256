/*
 * Holds one block's events in a vector in the order they were added. getEvent copies one out by
 * index, and addNoteOn builds a note-on event for the host's own use.
 */
#include "host/event_list.h"

#include <cstring>

namespace zantrel::host {

tresult EventList::getEvent(int32 index, Vst::Event& e) {
    // Indices outside 0..count-1 are refused, leaving e untouched.
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    e = events_[static_cast<size_t>(index)];
    return kResultOk;
}

tresult EventList::addEvent(Vst::Event& e) {
    events_.push_back(e);
    return kResultOk;
}

void EventList::addNoteOn(int32 sampleOffset, int16 pitch, float velocity, int16 channel, int32 busIndex) {
    Vst::Event e;
    // Zeroing first leaves every field not set below, such as tuning and length, at zero.
    std::memset(&e, 0, sizeof e);
    e.busIndex = busIndex;
    e.sampleOffset = sampleOffset;
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    events_.push_back(e);
}

}  // namespace zantrel::host
