/*
 * Checks that EventList returns events in the order they were added, whether built by addNoteOn or
 * passed whole to addEvent, fills the note-on fields from addNoteOn's arguments, rejects an index
 * past the end and empties on clear().
 */
#include "host/event_list.h"

#include <gtest/gtest.h>

namespace zantrel::host {
namespace {

TEST(EventList, HandsOutNoteOnsInOrder) {
    auto list = make<EventList>();
    // Per the checks below, the arguments become sample offset 12, pitch 60, velocity 0.8, channel
    // 3 and bus 1; no note id is given, so it reads back as -1.
    list->addNoteOn(12, 60, 0.8f, 3, 1);
    Vst::Event added{};
    added.type = Vst::Event::kNoteOffEvent;
    added.sampleOffset = 40;
    added.noteOff.pitch = 60;
    EXPECT_EQ(list->addEvent(added), kResultOk);
    ASSERT_EQ(list->getEventCount(), 2);

    Vst::Event e{};
    ASSERT_EQ(list->getEvent(0, e), kResultOk);
    EXPECT_EQ(e.type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(e.sampleOffset, 12);
    EXPECT_EQ(e.busIndex, 1);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_EQ(e.noteOn.channel, 3);
    EXPECT_FLOAT_EQ(e.noteOn.velocity, 0.8f);
    EXPECT_EQ(e.noteOn.noteId, -1);
    ASSERT_EQ(list->getEvent(1, e), kResultOk);
    EXPECT_EQ(e.type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(e.sampleOffset, 40);
    EXPECT_EQ(list->getEvent(2, e), kInvalidArgument);
    list->clear();
    EXPECT_EQ(list->getEventCount(), 0);
}

}  // namespace
}  // namespace zantrel::host
