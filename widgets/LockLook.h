#pragma once

#include "widgets/CombLookAndFeel.h"

namespace qcui
{
// The small padlock key beside every comb knob: lit and shut while locked.
class LockLook : public CombLookAndFeel
{
public:
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};

// The process's one lock look, built on the first call (a knob's construction)
// and kept until exit; every knob's lock button draws with it.
LockLook& lockLook();
} // namespace qcui
