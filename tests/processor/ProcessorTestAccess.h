/*
 * Gives tests read and write reach into a QuorvelCombProcessor's private state. Each accessor is a
 * static one-line pass-through, and takes a non-const processor where the returned reference or
 * setter lets a test change the member.
 */
#pragma once

#include "processor/QuorvelCombProcessor.h"

// Reaches the processor's private members from tests. Add accessors as needed.
struct QuorvelCombProcessorTestAccess
{
    static const std::array<CombParameterAccess, 3>& combAccess (const QuorvelCombProcessor& p) { return p.combAccess; }
    static float bypassRamp (const QuorvelCombProcessor& p) { return p.bypassRamp; }
    static bool needsClear (const QuorvelCombProcessor& p) { return p.needsClear; }
    static void setNeedsClear (QuorvelCombProcessor& p, bool value) { p.needsClear = value; }
    static auto& lfoPhases (QuorvelCombProcessor& p) { return p.lfoPhases; }
    static auto& envelopes (QuorvelCombProcessor& p) { return p.envelopes; }
    static const auto& voicingBuffers (const QuorvelCombProcessor& p) { return p.voicingBuffers; }
    static std::atomic<float>* bypassValue (const QuorvelCombProcessor& p) { return p.bypassValue; }

    // Builds a fresh array, so the caller gets the four pointers in this fixed order rather than
    // references to the members.
    static std::array<std::atomic<float>*, 4> outputStageValues (const QuorvelCombProcessor& p)
    {
        return { p.outputValue, p.clipValue, p.autogainValue, p.tailValue };
    }
};
