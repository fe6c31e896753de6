#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "clap/ClapAbi.h"

namespace qclap
{

// Turns one host note or MIDI event into MIDI 1.0 messages at samplePosition in `midi`.
// Note on/off/choke, raw channel messages (pitch bend, controllers, all-notes-off) are taken;
// everything else is ignored. Returns the number of messages added.
// Never allocates as long as `midi` has room (the caller reserves it).
int appendNoteEvent (const clap_event_header& event, juce::MidiBuffer& midi, int samplePosition);

} // namespace qclap
