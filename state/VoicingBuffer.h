#pragma once

#include "engine/AtomicDoubleBuffer.h"
#include "engine/VoicingCurve.h"

// A comb's voicing curve as the audio thread reads it; flat until first published.
struct VoicingBuffer : qc::AtomicDoubleBuffer<voicingBandCount>
{
    VoicingBuffer() noexcept : qc::AtomicDoubleBuffer<voicingBandCount> (1.0f) {}
};
