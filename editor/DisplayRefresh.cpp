/*
 * Each timer tick brings the editor up to date with the processor. refresh compares every widget's
 * shown value with the new one and repaints only what differs, using small thresholds for the
 * animated levels. It also follows a comb or modulation page chosen elsewhere, rebinds the LFO
 * rate knob when SYNC flips, and reloads the LFO shape when the processor's table version moves.
 * The timer runs at 60 Hz after a generate and slows to 30 Hz once the tube's kick has aged.
 */
#include "editor/LaunchAnimation.h"
#include "editor/QuorvelCombEditor.h"
#include "editor/RefreshTexts.h"

#include <algorithm>
#include <cmath>

void QuorvelCombEditor::timerCallback()
{
    refresh (clockNow());
    // At 60 Hz the interval is about 16 ms, so the "29 or less" test catches it. Once the timer is
    // at 30 Hz (about 33 ms), the test fails and the timer is not restarted on every tick.
    if (tube.now - tube.kickTime >= 1.1 && getTimerInterval() <= 29)
        startTimerHz (30);
}

void QuorvelCombEditor::refresh (double now)
{
    auto& p = processorRef;

    const double sinceGenerate = now - lastGenerateTime;
    // The cover amount steps on from its previous value, using the time since the last generate.
    coverAmount = LaunchAnimation::stepCover (coverAmount, sinceGenerate);
    const float push = LaunchAnimation::keyPush (sinceGenerate);
    // A change smaller than 0.001 in either amount skips the repaint.
    if (std::abs (launchButton.openAmount - coverAmount) > 0.001f || std::abs (launchButton.pressAmount - push) > 0.001f)
    {
        launchButton.openAmount = coverAmount;
        launchButton.pressAmount = push;
        launchButton.repaint();
    }

    // A lamp repaints only when its level moves by more than 0.01.
    const auto setLamp = [] (qcui::Led& led, float level)
    {
        if (std::abs (led.level - level) > 0.01f)
        {
            led.level = level;
            led.repaint();
        }
    };
    setLamp (hvLed, LaunchAnimation::hvLevel (now, tube.now - tube.kickTime));
    setLamp (armedLed, LaunchAnimation::armedLevel ((int) rawValue ("wildness"), now));

    // A comb or page chosen elsewhere (a state restore, another window) is followed, but never
    // under a drag: rebinding then would orphan the gesture the drag holds open.
    if (! isDragInProgress())
    {
        showComb (p.getSelectedComb());
        const int storedPage = isEnvPageStored() ? 1 : 0;
        if (storedPage != shownModPage)
            showModPage (storedPage);
    }
    // The comb panel always receives the on states of combs 0, 1 and 2.
    combPanel.setState (shownComb, p.isCombOn (0), p.isCombOn (1), p.isCombOn (2));

    const auto s = p.getLiveCombSettings (shownComb);
    curveDisplay.setSettings (s, curveSampleRate());

    const auto keytrack = RefreshTexts::keytrackText (combParameterValue (shownComb, "keytrack") > 0.5f,
                                                      p.currentNote.load());
    curveDisplay.setInfo (RefreshTexts::frequencyLine (s, keytrack),
                          RefreshTexts::combLine (shownComb, p.isCombOn (shownComb), s.genome),
                          RefreshTexts::mutationSummary (s));
    curveDisplay.bypassed = rawValue ("bypass") > 0.5f;

    // DRAWN appears outside draw mode when any voicing point sits below 0.999, meaning the curve
    // is not flat at 1.
    const bool drawn = std::any_of (s.voicing.begin(), s.voicing.end(), [] (float v) { return v < 0.999f; });
    const juce::String drawText = (! drawMode && drawn) ? "DRAWN" : "DRAW";
    if (drawButton.text != drawText)
    {
        drawButton.text = drawText;
        drawButton.repaint();
    }

    // tail is rounded to a whole step. Any value other than 0 lights the key.
    const int tail = juce::roundToInt (rawValue ("tail"));
    const auto tailText = RefreshTexts::tailText (tail);
    if (tailButton.text != tailText || tailButton.lit != (tail != 0))
    {
        tailButton.text = tailText;
        tailButton.lit = tail != 0;
        tailButton.repaint();
    }

    curveDisplay.setTime (now);

    // tube.tick runs only once 0.25 s have passed since tube.lastVBlankTime.
    if (clockNow() - tube.lastVBlankTime >= 0.25)
        tube.tick (now);

    lcd.setText (p.getPresetName(), RefreshTexts::generatorLine (p.getGenerationCount(), s.genome));

    undoButton.setEnabled (p.canUndo());
    redoButton.setEnabled (p.canRedo());

    updateLockStates();

    const int sync = combParameterValue (shownComb, "lfoSync") > 0.5f ? 1 : 0;
    // The rate knob follows the same rules as bindLfoRateKnob: it is rebound only when SYNC
    // changed and the knob is not being dragged.
    if (sync != lastLfoSync && ! sliderGuard.isDragging (lfoRateKnob.slider))
    {
        lastLfoSync = sync;
        lfoRateAttachment.reset();
        const auto id = perCombParameterId (shownComb, sync == 1 ? "lfoDiv" : "lfoRate");
        lfoRateAttachment = std::make_unique<SliderAttachment> (p.parameters, id, lfoRateKnob.slider);
        sliderGuard.rebind (lfoRateKnob.slider, parameter (id));
        lfoRateKnob.repaint();
    }

    const float type = combParameterValue (shownComb, "lfoType");
    strButton.setButtonText (RefreshTexts::lfoTypeText (type));
    // The STR key works only under SYNC.
    strButton.setEnabled (sync == 1);

    const auto title = RefreshTexts::lfoTitle (sync == 1, combParameterValue (shownComb, "lfoDiv"), type,
                                               combParameterValue (shownComb, "lfoRate"));
    if (lfoScreen.title != title)
    {
        lfoScreen.title = title;
        lfoScreen.repaint();
    }

    // A new table version means the shape changed somewhere, so the screen reloads it.
    const int tableVersion = p.lfoTableVersion.load();
    if (tableVersion != lastLfoTableVersion)
    {
        lastLfoTableVersion = tableVersion;
        // A drag on the screen owns its shape; the change it caused is consumed silently.
        if (! lfoScreen.isMouseButtonDown (false))
            lfoScreen.reloadShape();
    }

    // Only what moved: the phase dot and level marker, or the envelope after automation.
    if (lfoScreen.isVisible())
        lfoScreen.repaintPlayhead();
    // Each screen repaints only while its page is showing.
    if (envScreen.isVisible())
        envScreen.repaintChanges();
    // Knobs with an active modulation ring repaint on every tick so the ring follows the live
    // value.
    for (auto& knob : combKnobs)
        if (knob->isModSlotActive (0) || knob->isModSlotActive (1))
            knob->repaint();
    if (outputKnob.isModSlotActive (0) || outputKnob.isModSlotActive (1))
        outputKnob.repaint();
}
