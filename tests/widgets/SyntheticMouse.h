#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events made by hand and handed straight to a component's handlers, as the
// framework would after a press at `down` and a move to `position`.
namespace qctest
{
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods, juce::Point<float> down, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, down, now, clicks, position != down);
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = leftButton)
{
    return mouseAt (component, position, mods, position);
}

// Press at `from`, drag through `path`, release at the last position.
inline void dragThrough (juce::Component& component, juce::Point<float> from,
                         std::initializer_list<juce::Point<float>> path, juce::ModifierKeys mods = leftButton)
{
    component.mouseDown (mouseAt (component, from, mods, from));
    auto last = from;
    for (auto p : path)
    {
        component.mouseDrag (mouseAt (component, p, mods, from));
        last = p;
    }
    component.mouseUp (mouseAt (component, last, mods.withoutMouseButtons(), from));
}

// The second press of a double-click, in the framework's order: the double-click comes after its release.
inline void doubleClick (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods = leftButton)
{
    component.mouseDown (mouseAt (component, at, mods, at, 2));
    component.mouseUp (mouseAt (component, at, mods.withoutMouseButtons(), at, 2));
    component.mouseDoubleClick (mouseAt (component, at, mods.withoutMouseButtons(), at, 2));
}

// A plain press at one point (no drag start of its own).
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
