#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand, for driving a widget's handlers without a window.
namespace qctest
{
namespace
{
[[maybe_unused]] juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, now, position, now, 1, false);
}
} // namespace
} // namespace qctest
