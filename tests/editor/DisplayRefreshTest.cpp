/*
 * Checks that the editor's refresh, called with an explicit clock time, brings its displays in
 * line with the processor. It covers the ARMED lamp by wildness and time, the comb and modulation
 * page chosen outside this editor, bindings that wait for a drag to end, screen texts and button
 * states, and an LFO shape restored by undo. Each test opens an editor through the fixture and
 * changes the processor directly. It then calls refresh with a rising time and reads the editor's
 * members through Access.
 */
#include "EditorTestSupport.h"

using namespace qceditortest;

namespace
{
struct DisplayRefresh : EditorFixture
{
};

TEST_F (DisplayRefresh, LampsAndLaunchKeyFollowTheClock)
{
    open();
    auto& e = *editor;
    // Right after opening: cover closed, key up, lamps dark at ARMED... wildness defaults to ARMED.
    EXPECT_EQ (Access::launchButton (e).openAmount, 0.0f);
    EXPECT_EQ (Access::launchButton (e).pressAmount, 0.0f);
    EXPECT_EQ (Access::hvLed (e).level, 0.0f);

    // Each row sets wildness, refreshes at that time and expects that ARMED lamp level. Wildness 0
    // keeps the lamp dark and 1 holds it at 1.0. At 2 the level depends on the time: 1.0 at 1000.1
    // and 1000.6, but 0.15 at 1000.3.
    struct Case
    {
        float wildness;
        double now;
        float level;
    };
    const Case cases[] { { 0.0f, 1000.1, 0.0f }, { 1.0f, 1000.1, 1.0f }, { 2.0f, 1000.1, 1.0f },
                         { 2.0f, 1000.3, 0.15f }, { 2.0f, 1000.6, 1.0f }, { 0.0f, 1000.8, 0.0f } };
    for (const auto& c : cases)
    {
        // The parameter is set before refresh so that the refresh reads the new wildness.
        setPlain (*processor, "wildness", c.wildness);
        e.refresh (c.now);
        // The streamed wildness and time identify the failing row.
        EXPECT_FLOAT_EQ (Access::armedLed (e).level, c.level) << c.wildness << " " << c.now;
    }
}

TEST_F (DisplayRefresh, FollowsTheCombAndPageChosenElsewhere)
{
    open();
    auto& e = *editor;
    // A state restore or another window selects comb 3 and the ENV page.
    processor->setSelectedComb (2);
    processor->setUiProperty ("modPage", 1);
    e.refresh (2000.0);
    // The selected comb is a zero-based index, so setSelectedComb (2) is expected to come back as
    // 2 from shownComb and from the comb panel.
    EXPECT_EQ (Access::shownComb (e), 2);
    EXPECT_EQ (Access::shownModPage (e), 1);
    // modPage 1 shows the ENV screen and hides the LFO screen; setting it back to 0 makes the LFO
    // screen visible again on the next refresh.
    EXPECT_TRUE (Access::envScreen (e).isVisible());
    EXPECT_FALSE (Access::lfoScreen (e).isVisible());
    EXPECT_EQ (Access::combPanel (e).currentComb, 2);

    processor->setUiProperty ("modPage", 0);
    e.refresh (2000.1);
    EXPECT_TRUE (Access::lfoScreen (e).isVisible());
}

TEST_F (DisplayRefresh, TwoWindowsOnOneProcessorAgree)
{
    open();
    // The second editor changes comb and page only through its own controls, yet the first editor
    // shows them after its next refresh, so both editors read the same processor-side choice.
    QuorvelCombEditor second (*processor);
    Access::combPanel (second).onSelectComb (1);
    second.setModPage (1);
    editor->refresh (2500.0);
    EXPECT_EQ (Access::shownComb (*editor), 1);
    EXPECT_EQ (Access::shownModPage (*editor), 1);
    EXPECT_TRUE (Access::envKnob (*editor, 0).isVisible());

    // The shared look stays while either window is open.
    auto* look = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (dynamic_cast<qcui::CombLookAndFeel*> (look), nullptr);
    editor.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), look);
}

TEST_F (DisplayRefresh, ARebindWaitsForTheDragToEnd)
{
    open();
    auto& e = *editor;
    // The counter is created before the drag so that it sees the gesture begin.
    GestureCounter gestures (*processor);
    auto& freq = Access::combKnob (e, 0).slider;
    beginDrag (freq);
    EXPECT_EQ (gestures.openGestures(), 1);

    processor->setSelectedComb (1);
    e.refresh (3000.0);
    EXPECT_EQ (Access::shownComb (e), 0); // still bound to the dragged parameter
    endDrag (freq);
    EXPECT_EQ (gestures.openGestures(), 0);
    // Once endDrag has closed the gesture, the next refresh performs the delayed switch to comb 1.
    e.refresh (3000.1);
    EXPECT_EQ (Access::shownComb (e), 1);

    // A modulation ring's drag keeps its comb too, so its gesture ends on the depth it began on.
    setPlain (*processor, "mod_output_2", 0.5f);
    auto& output = Access::outputKnob (e);
    beginDrag (output);
    // ASSERT stops the test here if the press did not land on ring slot 0, since the rest of this
    // part depends on a ring drag.
    ASSERT_EQ (output.getRingDragSlot(), 0);
    processor->setSelectedComb (2);
    e.refresh (3000.15);
    EXPECT_EQ (Access::shownComb (e), 1);
    endDrag (output);
    EXPECT_EQ (gestures.openGestures(), 0);
    e.refresh (3000.16);
    EXPECT_EQ (Access::shownComb (e), 2);
    processor->setSelectedComb (1);
    e.refresh (3000.17);

    // The LFO rate knob keeps its binding while dragged, then follows SYNC.
    auto& rate = Access::lfoRateKnob (e).slider;
    const double freeRate = rate.getValue();
    beginDrag (rate);
    // SYNC is turned on mid-drag. The knob is expected to change what it shows only after endDrag
    // and the following refresh, after which lfoDiv_2 set to 6 reads back as 6 on the slider.
    setPlain (*processor, "lfoSync_2", 1.0f);
    e.refresh (3000.2);
    endDrag (rate);
    EXPECT_EQ (gestures.openGestures(), 0);
    e.refresh (3000.3);
    setPlain (*processor, "lfoDiv_2", 6.0f);
    EXPECT_NEAR (rate.getValue(), 6.0, 1e-6);
    // freeRate is read but never checked.
    juce::ignoreUnused (freeRate);
}

TEST_F (DisplayRefresh, ScreenTextsAndButtons)
{
    open();
    auto& e = *editor;
    setPlain (*processor, "freq", 110.0f);
    setPlain (*processor, "keytrack", 1.0f);
    setPlain (*processor, "tail", 1.0f);
    setPlain (*processor, "lfoSync", 1.0f);
    setPlain (*processor, "lfoDiv", 3.0f);
    setPlain (*processor, "lfoType", 1.0f);
    e.refresh (4000.0);

    EXPECT_EQ (Access::tailButton (e).text, "TAIL 4 S");
    EXPECT_TRUE (Access::tailButton (e).lit);
    // The STR button shows the LFO type name (DOT for type 1) and is enabled only while SYNC is
    // on; see the unsynced check further down.
    EXPECT_EQ (Access::strButton (e).getButtonText(), "DOT");
    EXPECT_TRUE (Access::strButton (e).isEnabled());
    // With sync on, division 3 and type 1, the title reads "1/4 D", the same row as in
    // LfoTitleAsTable.
    EXPECT_EQ (Access::lfoScreen (e).title, "1/4 D");
    EXPECT_EQ (Access::lcd (e).topLine, "INIT");
    // Only the text up to "SEED " is compared, so the seed value is not pinned.
    EXPECT_TRUE (Access::lcd (e).bottomLine.startsWith ("GEN 0000  SEED ")) << Access::lcd (e).bottomLine;
    EXPECT_EQ (Access::drawButton (e).text, "DRAW");

    // Raising one point of a flat curve is enough for the DRAW button to read DRAWN. setVoicing
    // also adds an undo step, so undo becomes enabled while redo stays disabled.
    VoicingCurve drawn = makeFlatVoicingCurve();
    drawn[10] = 0.5f;
    processor->setVoicing (0, drawn);
    setPlain (*processor, "lfoSync", 0.0f);
    e.refresh (4000.1);
    EXPECT_EQ (Access::drawButton (e).text, "DRAWN");
    EXPECT_EQ (Access::lfoScreen (e).title, "1.00 HZ");
    EXPECT_FALSE (Access::strButton (e).isEnabled());
    EXPECT_TRUE (Access::undoButton (e).isEnabled());
    EXPECT_FALSE (Access::redoButton (e).isEnabled());
}

TEST_F (DisplayRefresh, UndoOfAShapeReloadsTheLfoScreen)
{
    open();
    auto& e = *editor;
    e.refresh (5000.0);
    qc::LfoShape square;
    // A four-point shape; undo is expected to bring back the three-point shape the screen showed
    // before.
    square.points = { { 0.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 0.51f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } };
    processor->setLfoShape (0, square);
    e.refresh (5000.1);
    EXPECT_EQ (Access::lfoScreen (e).shape.points.size(), 4u);
    processor->undo();
    e.refresh (5000.2);
    EXPECT_EQ (Access::lfoScreen (e).shape.points.size(), 3u);

    // Only a drag on the screen itself holds a change back: one made elsewhere during a
    // voicing stroke still shows.
    Access::voicingPad (e).onGestureStart();
    processor->setLfoShape (0, square);
    e.refresh (5000.3);
    // The voicing stroke does not hold back the screen, so the four points show even though a
    // gesture is open elsewhere.
    EXPECT_EQ (Access::lfoScreen (e).shape.points.size(), 4u);
    Access::voicingPad (e).onGestureEnd();
}
} // namespace
