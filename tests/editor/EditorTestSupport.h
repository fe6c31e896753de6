/*
 * Provides helpers for the editor tests. An access struct reads editor members by name. Synthetic
 * mouse events start and end drags, and a parameter listener tallies gesture begin and end for
 * each parameter. There are also message-loop pumps, a setter that takes plain units, an undo
 * depth probe and a fixture that owns the processor and the editor. A GestureCounter must be
 * destroyed before its processor, and the fixture destroys the editor and pumps messages before
 * the processor goes.
 */
#pragma once

#include "editor/QuorvelCombEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Reaches the editor's members from the tests.
struct QuorvelCombEditorTestAccess
{
    using E = QuorvelCombEditor;
    static auto& content (E& e) { return e.content; }
    static int shownComb (const E& e) { return e.shownComb; }
    static int shownModPage (const E& e) { return e.shownModPage; }
    static auto& combKnob (E& e, int i) { return *e.combKnobs[(size_t) i]; }
    static auto& envKnob (E& e, int i) { return *e.envKnobs[(size_t) i]; }
    static auto& disperserKnob (E& e, int i) { return *e.disperserKnobs[(size_t) i]; }
    static auto& outputKnob (E& e) { return e.outputKnob; }
    static auto& lfoRateKnob (E& e) { return e.lfoRateKnob; }
    static auto& combPanel (E& e) { return e.combPanel; }
    static auto& curveDisplay (E& e) { return e.curveDisplay; }
    static auto& tube (E& e) { return e.tube; }
    static auto& lfoScreen (E& e) { return e.lfoScreen; }
    static auto& envScreen (E& e) { return e.envScreen; }
    static auto& voicingPad (E& e) { return e.voicingPad; }
    static auto& launchButton (E& e) { return e.launchButton; }
    static auto& lcd (E& e) { return e.lcd; }
    static auto& hvLed (E& e) { return e.hvLed; }
    static auto& armedLed (E& e) { return e.armedLed; }
    static auto& bendValue (E& e) { return e.bendValue; }
    static auto& spiralValue (E& e) { return e.spiralValue; }
    static auto& drawButton (E& e) { return e.drawButton; }
    static auto& flatButton (E& e) { return e.flatButton; }
    static auto& tailButton (E& e) { return e.tailButton; }
    static auto& saveCombButton (E& e) { return e.saveCombButton; }
    static auto& loadCombButton (E& e) { return e.loadCombButton; }
    static auto& wildnessSwitch (E& e) { return e.wildnessSwitch; }
    static auto& clipSelector (E& e) { return e.clipSelector; }
    static auto& lfoJack (E& e) { return e.lfoJack; }
    static auto& envJack (E& e) { return e.envJack; }
    static auto& syncButton (E& e) { return e.syncButton; }
    static auto& strButton (E& e) { return e.strButton; }
    static auto& lfoPageButton (E& e) { return e.lfoPageButton; }
    static auto& envPageButton (E& e) { return e.envPageButton; }
    static auto& undoButton (E& e) { return e.undoButton; }
    static auto& redoButton (E& e) { return e.redoButton; }
    static auto& savePresetButton (E& e) { return e.savePresetButton; }
    static auto& preButton (E& e) { return e.preButton; }
    static auto& postButton (E& e) { return e.postButton; }
    static auto& autoGainButton (E& e) { return e.autoGainButton; }
    static auto& bypassButton (E& e) { return e.bypassButton; }
    static auto& kbdButton (E& e) { return e.kbdButton; }
    static juce::AlertWindow* pendingDialog (E& e) { return e.pendingDialog.get(); }
    static bool liveResizing (const E& e) { return e.liveResizing; }
    static const juce::Image& snapshot (const E& e) { return e.snapshot; }
    static auto& settleTimer (E& e) { return e.settleTimer; }
    static auto& snapshotTimer (E& e) { return e.snapshotTimer; }
    // Interval and running state come from the editor's own timer.
    static int refreshInterval (const E& e) { return e.getTimerInterval(); }
    static bool refreshRunning (const E& e) { return e.isTimerRunning(); }
    static void timerCallback (E& e) { e.timerCallback(); }
    static double lastGenerateTime (const E& e) { return e.lastGenerateTime; }
    static void setLastGenerateTime (E& e, double t) { e.lastGenerateTime = t; }
    static bool wasOnScreen (const E& e) { return e.wasOnScreen; }
    static bool drawMode (const E& e) { return e.drawMode; }
    static const juce::Image& panelCache (const E& e) { return e.panelCache; }
    static float panelCacheScale (const E& e) { return e.panelCacheScale; }
};

namespace qceditortest
{
using Access = QuorvelCombEditorTestAccess;

// Held for the press and the drag; endDrag passes no modifiers, so the release carries no button.
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

// Builds a single-click event on the main mouse source, with the component as both event and
// origin component. It counts as dragged whenever the position differs from the press point.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                 juce::Point<float> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, down, now, 1, position != down);
}

// A press on a component (at its centre unless told) that moves a little and stays down.
inline void beginDrag (juce::Component& component, juce::Point<float> at)
{
    component.mouseDown (mouseAt (component, at, leftButton, at));
    // The move of 3 to the right and 30 up is taken relative to the press point.
    component.mouseDrag (mouseAt (component, at.translated (3.0f, -30.0f), leftButton, at));
}

inline void beginDrag (juce::Component& component)
{
    beginDrag (component, component.getLocalBounds().getCentre().toFloat());
}

inline void endDrag (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    // The release is always placed 30 above the centre, relative to a press at the centre,
    // wherever beginDrag actually pressed.
    component.mouseUp (mouseAt (component, centre.translated (0.0f, -30.0f), {}, centre));
}

// Counts the host gestures that every parameter opens and closes.
class GestureCounter final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
    {
        // The counter listens on every parameter of the processor; the destructor removes it from
        // the same list.
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Sums begin minus end across all parameters, so the result is 0 once every begun gesture has
    // ended.
    int openGestures() const
    {
        int open = 0;
        for (const auto& entry : balance)
            open += entry.second;
        return open;
    }

    // Counts starts only and is never decremented.
    int begun = 0;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        balance[index] += starting ? 1 : -1;
        if (starting)
            ++begun;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> balance;
};

// Lets queued messages (modal callbacks, async updates) run.
inline void runMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until `done` holds or the limit passes: window-system round trips
// (focus, mapping) take longer on a loaded machine than any fixed wait allows for.
template <typename Condition>
bool runMessagesUntil (Condition done, int limitMilliseconds = 5000)
{
    // The deadline comes from the millisecond counter. The condition is checked before each 20 ms
    // slice, and the function returns true at once if it already holds, or false after the limit.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        runMessages (20);
    }
    return true;
}

inline juce::RangedAudioParameter& param (QuorvelCombProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameters.getParameter (id);
    // EXPECT rather than ASSERT, so the missing id is reported along with its name.
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

inline void setPlain (QuorvelCombProcessor& p, const juce::String& id, float plain)
{
    auto& parameter = param (p, id);
    // The plain value goes through the parameter's own range into 0..1, so the host is notified as
    // it would be for a user change.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}

// Undo steps on the stack, counted by undoing them all and redoing them back.
inline int undoDepth (QuorvelCombProcessor& p)
{
    int depth = 0;
    // Undoes until undo fails, then redoes the same number of steps, so the stack is left as it
    // was found.
    while (p.undo())
        ++depth;
    for (int i = 0; i < depth; ++i)
        p.redo();
    return depth;
}

struct EditorFixture : ::testing::Test
{
    // A processor is made for every test; an editor exists only after open().
    std::unique_ptr<QuorvelCombProcessor> processor = std::make_unique<QuorvelCombProcessor>();
    std::unique_ptr<QuorvelCombEditor> editor;

    void open() { editor = std::make_unique<QuorvelCombEditor> (*processor); }

    void TearDown() override
    {
        editor.reset();
        // The editor is destroyed before the processor, and messages then run so that callbacks
        // queued during teardown still find the processor alive.
        runMessages (10);
    }
};
} // namespace qceditortest
