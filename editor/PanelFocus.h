#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hosts use Return and the space bar for their own transport. A button that kept the
// keyboard focus after a click would click itself again on Return, so no control of the
// panel takes the focus: a click hands it up to the editor, which answers only its own
// shortcuts and passes every other key on. The name dialogs are windows of their own and
// keep their text field's focus.
inline void keepFocusOffControls (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        keepFocusOffControls (*child);
    }
}
