/*
 * Places every control at rectangles taken from PanelLayout's rows, in design-space pixels. Some
 * controls share space and are never shown together. The voicing pad overlays the curve display's
 * row, and the LFO and envelope screens and jacks share rows, with showModPage deciding which are
 * visible. Key-style buttons get a key area instead of bounds.
 */
#include "editor/PanelLayout.h"
#include "editor/QuorvelCombEditor.h"

void QuorvelCombEditor::layoutChildren()
{
    using namespace PanelLayout;

    curveDisplay.setBounds (row (curveRow));
    saveCombButton.setBounds (row (saveCombRow));
    loadCombButton.setBounds (row (loadCombRow));
    drawButton.setBounds (row (drawRow));
    flatButton.setBounds (row (flatRow));
    // The pad shares the curve display's row and appears only in draw mode.
    voicingPad.setBounds (row (curveRow));
    bendValue.setBounds (row (bendRow));
    tailButton.setBounds (row (tailRow));
    spiralValue.setBounds (row (spiralRow));
    tube.setBounds (row (tubeRow));

    // The comb knob row is cut into eight slices. Knob i takes slice i.
    const auto knobSlices = sliceRow (row (combKnobRow), 8, 0);
    for (size_t i = 0; i < combKnobs.size(); ++i)
        combKnobs[i]->setBounds (knobSlices[i]);

    wildnessSwitch.setBounds (row (wildnessRow));
    lfoScreen.setBounds (row (modScreenRow));
    lfoJack.setBounds (row (jackRow));
    lfoRateKnob.setBounds (row (lfoRateRow));
    syncButton.setKeyArea (row (syncRow));
    strButton.setKeyArea (row (strRow));
    lfoPageButton.setKeyArea (row (lfoPageRow));
    envPageButton.setKeyArea (row (envPageRow));
    // The envelope screen and jack share the LFO page's rows, since only one page is visible at a
    // time.
    envScreen.setBounds (row (modScreenRow));
    envJack.setBounds (row (jackRow));

    const auto envSlices = sliceRow (row (envKnobRow), 4, 44);
    for (size_t i = 0; i < envKnobs.size(); ++i)
        envKnobs[i]->setBounds (envSlices[i]);

    launchButton.setBounds (row (launchRow));
    undoButton.setKeyArea (row (undoRow));
    redoButton.setKeyArea (row (redoRow));
    savePresetButton.setKeyArea (row (savePresetRow));
    lcd.setBounds (row (lcdRow));
    clipSelector.setBounds (row (clipRow));
    autoGainButton.setKeyArea (row (autoGainRow));
    bypassButton.setKeyArea (row (bypassRow));
    kbdButton.setKeyArea (row (kbdRow));
    outputKnob.setBounds (row (outputRow));

    hvLed.setLampArea (hvLedBounds());
    armedLed.setLampArea (armedLedBounds());

    // The disperser row is split into quarters, one for each of the four disperser knobs.
    const auto disperserSlots = quarters (row (disperserRow));
    for (size_t i = 0; i < disperserKnobs.size(); ++i)
        disperserKnobs[i]->setBounds (disperserSlots[i]);

    preButton.setKeyArea (row (preRow));
    postButton.setKeyArea (row (postRow));
    combPanel.setPanelArea (row (combPanelRow));
}
