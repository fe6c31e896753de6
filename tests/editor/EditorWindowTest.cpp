/*
 * Checks the editor window's geometry: how a stored "uiScale" UI property sets the opening size,
 * how the constrainer and setSize rescale the content component, when a live resize shows a
 * stretched snapshot instead, how the panel artwork cache follows the pixel scale, and where each
 * control sits. The design size is 1240 x 723. The content keeps those bounds and is scaled by a
 * transform whose factor is the window width over 1240, and the scale remembered is that same
 * ratio. Each test opens an editor on the fixture's processor and reads its internals through
 * Access.
 */
#include "EditorTestSupport.h"
#include "editor/PanelLayout.h"

using namespace qceditortest;

namespace
{
struct EditorWindow : EditorFixture
{
};

TEST_F (EditorWindow, OpeningSizeFollowsTheStoredScaleAndWritesNone)
{
    struct Case
    {
        juce::var stored;
        int width, height;
    };
    // The scale is held within 0.6 to 1.75. For 0.3 the window opens at 1240 x 0.6 = 744 by 723 x
    // 0.6 = 433.8, rounded to 434. For 2.0 it opens at 1240 x 1.75 = 2170 by 1265. A missing value
    // opens at 1.0, as does one that is not a number.
    const Case cases[] {
        { juce::var(), 1240, 723 }, { 0.3, 744, 434 }, { 0.75, 930, 542 }, { 1.0, 1240, 723 }, { 2.0, 2170, 1265 },
        { "nan", 1240, 723 }, // a damaged project: not a number reads as no scale
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, so a scale stored by an earlier case cannot carry
        // over; the void case leaves the property unset.
        processor = std::make_unique<QuorvelCombProcessor>();
        if (! c.stored.isVoid())
            processor->setUiProperty ("uiScale", c.stored);
        open();

        EXPECT_EQ (editor->getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ (editor->getHeight(), c.height) << c.stored.toString();
        // Both axes use the same factor, width over 1240, so the content keeps its aspect: 930 /
        // 1240 = 0.75 in the 0.75 case.
        EXPECT_FLOAT_EQ (Access::content (*editor).getTransform().mat00, (float) c.width / 1240.0f);
        EXPECT_FLOAT_EQ (Access::content (*editor).getTransform().mat11, (float) c.width / 1240.0f);
        // The constructor stores nothing: an absent scale stays absent, a stored one unchanged.
        EXPECT_TRUE (processor->getUiProperty ("uiScale", {}) == c.stored) << c.stored.toString();
        // This case's editor is destroyed before the next case builds a new processor and opens
        // again.
        editor.reset();
    }
}

TEST_F (EditorWindow, ResizeLimitsAspectAndHiddenResize)
{
    open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are the design size times 0.6 and 1.75, the same clamp the opening size uses, and
    // the aspect stays at 1240 / 723.
    EXPECT_EQ (constrainer->getMinimumWidth(), 744);
    EXPECT_EQ (constrainer->getMinimumHeight(), 434);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2170);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1265);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1240.0 / 723.0);
    EXPECT_TRUE (editor->isResizable());

    // Never on screen yet: a window being set up around the editor sizes it; rescaled at
    // once, but that size is not the user's and is not remembered.
    editor->setSize (1234, 720);
    // A resize before the window has been on screen does not start a live resize. The content is
    // rescaled directly, here by 1234 / 1240, about 0.995.
    EXPECT_FALSE (Access::liveResizing (*editor));
    EXPECT_FLOAT_EQ (Access::content (*editor).getTransform().mat00, 1234.0f / 1240.0f);
    EXPECT_TRUE (processor->getUiProperty ("uiScale", {}).isVoid());

    // Shown once, then hidden (a minimised host window): rescaled at once and remembered,
    // no snapshot involved.
    editor->setSize (1240, 723);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Showing happens through the message loop, so the test pumps messages until the editor
    // reports it has been on screen.
    ASSERT_TRUE (runMessagesUntil ([&] { return Access::wasOnScreen (*editor); }));
    editor->setVisible (false);
    editor->setSize (1550, 904);
    EXPECT_FALSE (Access::liveResizing (*editor));
    EXPECT_FLOAT_EQ (Access::content (*editor).getTransform().mat00, 1.25f);
    // The remembered scale is the float ratio 1550 / 1240 = 1.25, compared as double so both sides
    // go through the same float rounding.
    EXPECT_DOUBLE_EQ ((double) processor->getUiProperty ("uiScale", {}), (double) (1550.0f / 1240.0f));
    // Only the transform changes; at 1.25 the content still has its 1240 x 723 design bounds.
    EXPECT_EQ (Access::content (*editor).getBounds(), juce::Rectangle<int> (0, 0, 1240, 723));
    editor->removeFromDesktop();
}

TEST_F (EditorWindow, LiveResizeShowsOneSnapshotAndSettles)
{
    open();
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // The snapshot path applies only once the editor is showing; the previous test shows that a
    // never-shown editor rescales at once instead.
    ASSERT_TRUE (editor->isShowing());
    Access::snapshotTimer (*editor).timerCallback(); // the picture a resize will stretch

    editor->setSize (930, 542);
    // During a live resize the content is hidden and its refresh stopped, and the window stretches
    // the single snapshot. The scale change waits for the settle timer, so neither the transform
    // nor the stored scale moves yet.
    EXPECT_TRUE (Access::liveResizing (*editor));
    EXPECT_FALSE (Access::content (*editor).isVisible());
    EXPECT_FALSE (Access::refreshRunning (*editor));
    ASSERT_TRUE (Access::snapshot (*editor).isValid());
    EXPECT_TRUE (Access::settleTimer (*editor).isTimerRunning());
    EXPECT_EQ (Access::settleTimer (*editor).getTimerInterval(), 150);
    EXPECT_FLOAT_EQ (Access::content (*editor).getTransform().mat00, 1.0f); // unchanged until the end
    EXPECT_TRUE (processor->getUiProperty ("uiScale", {}).isVoid());

    const auto* picture = Access::snapshot (*editor).getPixelData();
    editor->setSize (1085, 633);
    // The unchanged pixel data pointer shows that the second resize reused the first picture
    // instead of rendering again.
    EXPECT_EQ (Access::snapshot (*editor).getPixelData(), picture); // no second snapshot
    EXPECT_TRUE (Access::settleTimer (*editor).isTimerRunning());

    // The settle timer's 150 ms, driven by hand: no mouse button is down, so the resize ends.
    Access::settleTimer (*editor).timerCallback();
    // Settling applies the last size, 1085 / 1240 = 0.875, to both the transform and the stored
    // scale. It also shows the content again and drops the snapshot.
    EXPECT_FALSE (Access::liveResizing (*editor));
    EXPECT_TRUE (Access::content (*editor).isVisible());
    EXPECT_FLOAT_EQ (Access::content (*editor).getTransform().mat00, 1085.0f / 1240.0f);
    EXPECT_DOUBLE_EQ ((double) processor->getUiProperty ("uiScale", {}), (double) (1085.0f / 1240.0f));
    EXPECT_FALSE (Access::snapshot (*editor).isValid());
    // The snapshot timer restarts at 600 ms so a fresh picture is ready for the next resize, and
    // the content refresh returns to 33 ms.
    EXPECT_TRUE (Access::snapshotTimer (*editor).isTimerRunning());
    EXPECT_EQ (Access::snapshotTimer (*editor).getTimerInterval(), 600);
    EXPECT_EQ (Access::refreshInterval (*editor), 33);
    editor->removeFromDesktop();
}

// A resize that finds no picture yet takes it at the scale still shown, not the new one.
TEST_F (EditorWindow, FirstSnapshotOfAResizeKeepsTheScaleShown)
{
    processor->setUiProperty ("uiScale", 0.75);
    open();
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    ASSERT_TRUE (editor->isShowing());
    // With no picture taken yet, the resize itself must render one.
    ASSERT_FALSE (Access::snapshot (*editor).isValid());

    // The scale shown is the display's pixel scale, at least 1, times the stored 0.75. On a
    // display of scale 1 the picture is 1240 x 0.75 = 930 pixels wide, not the 2170 of the new
    // size.
    const float shown = juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (editor.get())) * 0.75f;
    editor->setSize (2170, 1265);
    ASSERT_TRUE (Access::liveResizing (*editor));
    EXPECT_EQ (Access::snapshot (*editor).getWidth(), juce::roundToInt (1240.0f * shown));
    editor->removeFromDesktop();
}

TEST_F (EditorWindow, PanelArtworkIsRenderedOncePerPixelScale)
{
    open();
    struct Case
    {
        float scale;
        float cacheScale;
        int cacheWidth;
    };
    // A scale of 1.005 is close enough to keep the 1.0 artwork. 2.0 and then 1.5 each rebuild it
    // at 1240 times their scale, so the cache also rebuilds when the scale drops.
    const Case cases[] { { 1.0f, 1.0f, 1240 }, { 1.005f, 1.0f, 1240 }, { 2.0f, 2.0f, 2480 }, { 1.5f, 1.5f, 1860 } };
    for (const auto& c : cases)
    {
        // Rendering a snapshot at a given scale paints the panel, which fills the cache at that
        // scale.
        editor->createComponentSnapshot (editor->getLocalBounds(), true, c.scale);
        EXPECT_NEAR (Access::panelCacheScale (*editor), c.cacheScale, 0.002f) << c.scale;
        EXPECT_EQ (Access::panelCache (*editor).getWidth(), c.cacheWidth) << c.scale;
        EXPECT_EQ (Access::panelCache (*editor).getFormat(), juce::Image::RGB);
    }
}

// A key's bounds reach one pixel past its area, to hold a lit key's glow.
juce::Rectangle<int> keyBounds (juce::Rectangle<int> area)
{
    return area.expanded (qcui::KeyButton::glowMargin);
}

TEST_F (EditorWindow, EveryControlSitsWhereTheInventorySays)
{
    open();
    auto& e = *editor;
    struct Case
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // Bounds are in the content's 1240 x 723 design coordinates. FLAT, the voicing pad and the ENV
    // screen, jack and knobs are hidden at opening. The pad shares the curve display's area, and
    // the ENV controls share the LFO's.
    std::vector<Case> cases {
        { "comb panel", &Access::combPanel (e), juce::Rectangle<int> { 52, 158, 74, 138 }.expanded (6), true },
        { "curve display", &Access::curveDisplay (e), { 180, 110, 565, 200 }, true },
        { "SAVE COMB", &Access::saveCombButton (e), { 318, 116, 78, 17 }, true },
        { "LOAD COMB", &Access::loadCombButton (e), { 402, 116, 78, 17 }, true },
        { "BEND", &Access::bendValue (e), { 593, 136, 66, 16 }, true },
        { "SPIRAL", &Access::spiralValue (e), { 663, 136, 70, 16 }, true },
        { "DRAW", &Access::drawButton (e), { 486, 116, 52, 17 }, true },
        { "FLAT", &Access::flatButton (e), { 542, 116, 46, 17 }, false },
        { "TAIL", &Access::tailButton (e), { 663, 156, 70, 16 }, true },
        { "voicing pad", &Access::voicingPad (e), { 180, 110, 565, 200 }, false },
        { "tube", &Access::tube (e), { 925, 92, 200, 362 }, true },
        { "OUTPUT", &Access::outputKnob (e), { 1082, 534, 96, 116 }, true },
        { "wildness", &Access::wildnessSwitch (e), { 64, 519, 132, 132 }, true },
        { "LFO screen", &Access::lfoScreen (e), { 220, 538, 200, 66 }, true },
        { "LFO jack", &Access::lfoJack (e), { 221, 625, 22, 22 }, true },
        { "LFO rate", &Access::lfoRateKnob (e), { 244, 614, 60, 44 }, true },
        { "SYNC", &Access::syncButton (e), keyBounds ({ 306, 619, 54, 34 }), true },
        { "STR", &Access::strButton (e), keyBounds ({ 366, 619, 54, 34 }), true },
        { "LFO page", &Access::lfoPageButton (e), keyBounds ({ 218, 515, 46, 21 }), true },
        { "ENV page", &Access::envPageButton (e), keyBounds ({ 268, 515, 46, 21 }), true },
        { "ENV screen", &Access::envScreen (e), { 220, 538, 200, 66 }, false },
        { "ENV jack", &Access::envJack (e), { 221, 625, 22, 22 }, false },
        { "CLIP", &Access::clipSelector (e), { 958, 520, 108, 113 }, true },
        { "launch", &Access::launchButton (e), { 443, 505, 202, 160 }, true },
        { "UNDO", &Access::undoButton (e), keyBounds ({ 684, 530, 60, 36 }), true },
        { "REDO", &Access::redoButton (e), keyBounds ({ 684, 572, 60, 36 }), true },
        { "SAVE", &Access::savePresetButton (e), keyBounds ({ 684, 614, 60, 36 }), true },
        { "LCD", &Access::lcd (e), { 782, 557, 172, 67 }, true },
        // The lamps reach past their spots to hold their halos.
        { "HV", &Access::hvLed (e), juce::Rectangle<int> { 803, 88, 32, 32 }.expanded (7), true },
        { "ARMED", &Access::armedLed (e), juce::Rectangle<int> { 849, 88, 32, 32 }.expanded (7), true },
        { "PRE", &Access::preButton (e), keyBounds ({ 796, 300, 44, 26 }), true },
        { "POST", &Access::postButton (e), keyBounds ({ 844, 300, 44, 26 }), true },
        { "AUTO GAIN", &Access::autoGainButton (e), keyBounds ({ 966, 636, 92, 27 }), true },
        { "BYPASS", &Access::bypassButton (e), keyBounds ({ 50, 308, 78, 28 }), true },
        { "KBD", &Access::kbdButton (e), keyBounds ({ 60, 104, 58, 24 }), true },
    };
    // Comb knobs stand in a row 96 px apart from x = 86, so knob 7 starts at 86 + 672 = 758. ENV
    // knobs follow the same pattern, 44 px apart from 246.
    for (int i = 0; i < 8; ++i)
        cases.push_back ({ "comb knob", &Access::combKnob (e, i), { 86 + 96 * i, 347, 96, 146 }, true });
    for (int i = 0; i < 4; ++i)
        cases.push_back ({ "ENV knob", &Access::envKnob (e, i), { 246 + 44 * i, 618, 44, 46 }, false });
    const juce::Rectangle<int> disperser[] { { 794, 152, 48, 70 }, { 842, 152, 48, 70 }, { 794, 222, 48, 70 }, { 842, 222, 48, 70 } };
    for (int i = 0; i < 4; ++i)
        cases.push_back ({ "disperser knob", &Access::disperserKnob (e, i), disperser[i], true });

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;
        EXPECT_EQ (c.component->isVisible(), c.visible) << c.name;
        // Every control is a direct child of the scaled content, so it rescales with it.
        EXPECT_EQ (c.component->getParentComponent(), &Access::content (e)) << c.name;
    }

    // Clicks land on a key's own area, not on the margin that holds its glow.
    for (qcui::KeyButton* key : { &Access::bypassButton (e), &Access::undoButton (e), &Access::lfoPageButton (e) })
    {
        // With a one-pixel margin, column r and row b are the far margin and (1, 1) is the first
        // pixel of the key's own area; (r - 1, b - 1) is its last.
        const int r = key->getWidth() - 1, b = key->getHeight() - 1;
        EXPECT_FALSE (key->hitTest (0, 0) || key->hitTest (r, b) || key->hitTest (r, 5)) << key->getButtonText();
        EXPECT_TRUE (key->hitTest (1, 1) && key->hitTest (r - 1, b - 1)) << key->getButtonText();
    }
    // The lamp area is the 32 px spot without its 7 px halo margin.
    EXPECT_EQ (Access::hvLed (e).getLampArea(), juce::Rectangle<int> (803, 88, 32, 32));
    EXPECT_EQ (Access::armedLed (e).getLampArea(), juce::Rectangle<int> (849, 88, 32, 32));
    EXPECT_EQ (Access::tube (e).glassArea, juce::Rectangle<float> (955, 125, 140, 295));
    EXPECT_EQ (Access::launchButton (e).keyArea, juce::Rectangle<float> (34, 35, 137, 98));
    EXPECT_FLOAT_EQ (Access::curveDisplay (e).infoRightInset, 148.0f);

    // The screen's buttons and fields lie above the display and the pad.
    auto& content = Access::content (e);
    // In JUCE the child index is the z-order: higher indices are drawn on top and reached first by
    // the mouse. The screen's controls must sit above the pad so they still take clicks while it
    // is shown.
    const int displayZ = content.getIndexOfChildComponent (&Access::curveDisplay (e));
    const int padZ = content.getIndexOfChildComponent (&Access::voicingPad (e));
    EXPECT_LT (displayZ, padZ);
    for (auto* above : std::initializer_list<juce::Component*> { &Access::drawButton (e), &Access::flatButton (e),
                                                                 &Access::saveCombButton (e), &Access::bendValue (e),
                                                                 &Access::tailButton (e) })
        EXPECT_GT (content.getIndexOfChildComponent (above), padZ);
}
} // namespace
