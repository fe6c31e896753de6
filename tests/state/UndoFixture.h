#pragma once

#include "processor/QuorvelCombProcessor.h"
#include "tests/processor/ProcessorTestAccess.h"

#include <gtest/gtest.h>

// A processor whose undo clock the test moves by hand, so the 0.6 s join window
// is tested without sleeping.
class UndoFixture : public ::testing::Test
{
protected:
    UndoFixture()
    {
        processor.setUndoClock ([this] { return now; });
    }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    // One knob drag as the editor's attachment makes it: a gesture around the writes.
    void drag (const juce::String& id, std::initializer_list<float> plainValues)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        for (float v : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }

    void drag (const juce::String& id, float plainValue) { drag (id, { plainValue }); }

    int undoDepth()
    {
        int n = 0;
        while (processor.undo())
            ++n;
        for (int i = 0; i < n; ++i)
            processor.redo();
        return n;
    }

    double now = 1000.0;
    QuorvelCombProcessor processor;
};
