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
    voicingPad.setBounds (row (curveRow));
    bendValue.setBounds (row (bendRow));
    tailButton.setBounds (row (tailRow));
    spiralValue.setBounds (row (spiralRow));
    tube.setBounds (row (tubeRow));

    const auto knobSlices = sliceRow (row (combKnobRow), 8, 0);
    for (size_t i = 0; i < combKnobs.size(); ++i)
        combKnobs[i]->setBounds (knobSlices[i]);

    wildnessSwitch.setBounds (row (wildnessRow));
    lfoScreen.setBounds (row (modScreenRow));
    lfoJack.setBounds (row (jackRow));
    lfoRateKnob.setBounds (row (lfoRateRow));
    syncButton.setBounds (row (syncRow));
    strButton.setBounds (row (strRow));
    lfoPageButton.setBounds (row (lfoPageRow));
    envPageButton.setBounds (row (envPageRow));
    envScreen.setBounds (row (modScreenRow));
    envJack.setBounds (row (jackRow));

    const auto envSlices = sliceRow (row (envKnobRow), 4, 44);
    for (size_t i = 0; i < envKnobs.size(); ++i)
        envKnobs[i]->setBounds (envSlices[i]);

    launchButton.setBounds (row (launchRow));
    undoButton.setBounds (row (undoRow));
    redoButton.setBounds (row (redoRow));
    savePresetButton.setBounds (row (savePresetRow));
    lcd.setBounds (row (lcdRow));
    clipSelector.setBounds (row (clipRow));
    autoGainButton.setBounds (row (autoGainRow));
    bypassButton.setBounds (row (bypassRow));
    kbdButton.setBounds (row (kbdRow));
    outputKnob.setBounds (row (outputRow));

    hvLed.setBounds (hvLedBounds());
    armedLed.setBounds (armedLedBounds());

    const auto disperserSlots = quarters (row (disperserRow));
    for (size_t i = 0; i < disperserKnobs.size(); ++i)
        disperserKnobs[i]->setBounds (disperserSlots[i]);

    preButton.setBounds (row (preRow));
    postButton.setBounds (row (postRow));
    combPanel.setBounds (row (combPanelRow));
}
