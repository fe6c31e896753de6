/*
 * Editor tests of how the comb panel binds to the processor. Each knob, modulation ring and button
 * follows the per-comb parameter of the comb shown and ignores the other combs' values. Each panel
 * action makes one undo step inside one closed gesture. The tests also cover the mod page and draw
 * mode, the generate kick, the locks and the LFO rate knob. Parameters are set with setPlain or
 * markedValue, and the controls are read back directly through Access.
 */
#include <cstring>
#include <thread>
#include "EditorTestSupport.h"

using namespace qceditortest;

namespace
{
// markedValue sets normalised 0.37 through the host path and returns the plain value the parameter
// then holds.
struct CombBinding : EditorFixture
{
    // A distinct plain value for a parameter: 37 % of its range.
    float markedValue (const juce::String& id)
    {
        auto& p = param (*processor, id);
        p.setValueNotifyingHost (0.37f);
        // Read back through getValue rather than computed from 0.37, so a stepped range still
        // yields the value actually held.
        return p.convertFrom0to1 (p.getValue());
    }
};

TEST_F (CombBinding, EveryControlFollowsTheShownCombsParameters)
{
    open();
    auto& e = *editor;
    for (int comb = 0; comb < 3; ++comb)
    {
        SCOPED_TRACE (comb);
        // Both the processor's selected comb and the panel's shown comb are set before any control
        // is checked.
        processor->setSelectedComb (comb);
        Access::combPanel (e).onSelectComb (comb);
        ASSERT_EQ (Access::shownComb (e), comb);

        struct SliderCase
        {
            juce::Slider* slider;
            const char* base;
        };
        std::vector<SliderCase> sliders;
        // Sixteen cases: eight main knobs, four envelope knobs and four disperser knobs, each
        // paired with its base parameter name.
        for (int i = 0; i < 8; ++i)
            sliders.push_back ({ &Access::combKnob (e, i).slider, mainKnobIds[(size_t) i] });
        for (int i = 0; i < 4; ++i)
            sliders.push_back ({ &Access::envKnob (e, i).slider, envelopeIds[(size_t) i] });
        for (int i = 0; i < 4; ++i)
            sliders.push_back ({ &Access::disperserKnob (e, i).slider, disperserIds[(size_t) i] });

        for (const auto& s : sliders)
        {
            // The later tests name ids directly: comb 0 uses the bare name, comb 1 ends in _2 and
            // comb 2 in _3.
            const auto id = perCombParameterId (comb, s.base);
            const float value = markedValue (id);
            // The tolerance grows with the value: for a plain 200 it is about 0.02, and near zero
            // it keeps a floor of 1e-4.
            EXPECT_NEAR (s.slider->getValue(), value, 1e-4 * (1.0 + std::abs (value))) << id;
            // Another comb's parameter of the same name does not reach the knob.
            auto& other = param (*processor, perCombParameterId ((comb + 1) % 3, s.base));
            // (comb + 1) % 3 picks the next comb, wrapping 2 to 0, and 0.81 differs from 0.37, so
            // a knob bound to the wrong comb would move.
            other.setValueNotifyingHost (0.81f);
            EXPECT_NEAR (s.slider->getValue(), value, 1e-4 * (1.0 + std::abs (value))) << id;
        }

        // The modulation rings: LFO in slot 0, ENV in slot 1, per comb, OUTPUT included.
        for (int t = 0; t < 9; ++t)
        {
            auto& knob = t < 8 ? Access::combKnob (e, t) : Access::outputKnob (e);
            const juce::String target (modTargetIds[(size_t) t]);
            for (int slot = 0; slot < 2; ++slot)
            {
                // Slot 0 is the LFO ring, read from the mod_ depth, and slot 1 the ENV ring, from
                // env_. Target 8 belongs to the OUTPUT knob.
                const auto depthId = perCombParameterId (comb, (slot == 0 ? "mod_" : "env_") + target);
                // Each ring is checked off, then on at 0.5, then off again, so the next check
                // starts from zero.
                setPlain (*processor, depthId, 0.0f);
                EXPECT_FALSE (knob.isModSlotActive (slot)) << depthId;
                setPlain (*processor, depthId, 0.5f);
                EXPECT_TRUE (knob.isModSlotActive (slot)) << depthId;
                setPlain (*processor, depthId, 0.0f);
                // (comb + 2) % 3 is the previous comb, the other direction from the slider check,
                // and its depth must not light this comb's ring.
                setPlain (*processor, perCombParameterId ((comb + 2) % 3, (slot == 0 ? "mod_" : "env_") + target), 0.5f);
                EXPECT_FALSE (knob.isModSlotActive (slot)) << depthId;
                // Set back to zero so this depth does not show when that comb's own turn comes.
                setPlain (*processor, perCombParameterId ((comb + 2) % 3, (slot == 0 ? "mod_" : "env_") + target), 0.0f);
            }
        }

        // OUTPUT itself stays on the global "output".
        const float output = markedValue ("output");
        // Checked on every comb round: the OUTPUT slider stays on the global id even though its
        // rings are per comb.
        EXPECT_NEAR (Access::outputKnob (e).slider.getValue(), output, 1e-4);

        struct ButtonCase
        {
            juce::Button* button;
            const char* base;
        };
        for (const auto& b : { ButtonCase { &Access::kbdButton (e), "keytrack" }, ButtonCase { &Access::syncButton (e), "lfoSync" } })
        {
            const auto id = perCombParameterId (comb, b.base);
            // Driven by plain 1 and 0 with no click, so the button must follow the parameter both
            // ways.
            setPlain (*processor, id, 1.0f);
            EXPECT_TRUE (b.button->getToggleState()) << id;
            setPlain (*processor, id, 0.0f);
            EXPECT_FALSE (b.button->getToggleState()) << id;
        }

        const auto postId = perCombParameterId (comb, "dispPost");
        // PRE and POST are one parameter shown as two exclusive buttons: 1 lights only POST and 0
        // lights only PRE.
        setPlain (*processor, postId, 1.0f);
        EXPECT_TRUE (Access::postButton (e).getToggleState());
        EXPECT_FALSE (Access::preButton (e).getToggleState());
        setPlain (*processor, postId, 0.0f);
        EXPECT_TRUE (Access::preButton (e).getToggleState());
        EXPECT_FALSE (Access::postButton (e).getToggleState());

        // BEND and SPIRAL show the shown comb's mutations.
        for (int other = 0; other < 3; ++other)
        {
            // The other combs get values of opposite sign, so the texts match only if the display
            // reads the shown comb.
            setPlain (*processor, perCombParameterId (other, "bend"), other == comb ? 0.35f : -0.2f);
            setPlain (*processor, perCombParameterId (other, "shift"), other == comb ? -0.5f : 0.9f);
        }
        // The texts show a hundred times the plain value with its sign: 0.35 as +35 and -0.5 as
        // -50.
        EXPECT_EQ (Access::bendValue (e).getDisplayText(), "BEND +35");
        EXPECT_EQ (Access::spiralValue (e).getDisplayText(), "SPIRAL -50");
    }
}

TEST_F (CombBinding, ShowingACombWithPostLightsPostAtOnce)
{
    // Set before the editor opens, so POST must light from the comb switch itself rather than from
    // a later parameter change.
    setPlain (*processor, "dispPost_2", 1.0f);
    open();
    Access::combPanel (*editor).onSelectComb (1);
    EXPECT_TRUE (Access::postButton (*editor).getToggleState());
    EXPECT_FALSE (Access::preButton (*editor).getToggleState());
    EXPECT_EQ (processor->getSelectedComb(), 1);
}

TEST_F (CombBinding, PanelActionsMakeOneUndoStepEach)
{
    double clock = 100.0;
    // Each case runs ten seconds after the last on this clock, and fresh() also clears the
    // history, so every case starts at depth 0.
    processor->setUndoClock ([&clock] { return clock; });
    open();
    auto& e = *editor;
    const auto fresh = [&] {
        clock += 10.0;
        processor->clearUndoHistory();
    };

    // A comb key shows another comb; which comb is shown is no undo step.
    fresh();
    // selectedComb is among the keys UndoSnapshot ignores, which is why switching the shown comb
    // leaves the depth at 0.
    Access::combPanel (e).onSelectComb (2);
    EXPECT_EQ (Access::shownComb (e), 2);
    EXPECT_EQ (undoDepth (*processor), 0);
    // Comb 0 is shown again, so the cases below act on the bare ids such as dispPost and lfoType.
    Access::combPanel (e).onSelectComb (0);

    struct Case
    {
        const char* name;
        std::function<void()> act;
        std::function<bool()> changed;
    };
    // The cases run in order, each from the state the previous one left: comb 2 on, then comb 1
    // off, POST then PRE, and three STR and three TAIL clicks stepping lfoType and tail through 1,
    // 2 and 0.
    const Case cases[] {
        { "comb 2 on", [&] { Access::combPanel (e).onToggleComb (1); }, [&] { return processor->isCombOn (1); } },
        { "comb 1 off", [&] { Access::combPanel (e).onToggleComb (0); }, [&] { return ! processor->isCombOn (0); } },
        { "POST", [&] { Access::postButton (e).onClick(); }, [&] { return processor->parameters.getRawParameterValue ("dispPost")->load() > 0.5f; } },
        { "PRE", [&] { Access::preButton (e).onClick(); }, [&] { return processor->parameters.getRawParameterValue ("dispPost")->load() < 0.5f; } },
        { "STR", [&] { Access::strButton (e).onClick(); }, [&] { return (int) processor->parameters.getRawParameterValue ("lfoType")->load() == 1; } },
        { "STR", [&] { Access::strButton (e).onClick(); }, [&] { return (int) processor->parameters.getRawParameterValue ("lfoType")->load() == 2; } },
        { "STR", [&] { Access::strButton (e).onClick(); }, [&] { return (int) processor->parameters.getRawParameterValue ("lfoType")->load() == 0; } },
        { "TAIL", [&] { Access::tailButton (e).onClick(); }, [&] { return juce::roundToInt (processor->parameters.getRawParameterValue ("tail")->load()) == 1; } },
        { "TAIL", [&] { Access::tailButton (e).onClick(); }, [&] { return juce::roundToInt (processor->parameters.getRawParameterValue ("tail")->load()) == 2; } },
        { "TAIL", [&] { Access::tailButton (e).onClick(); }, [&] { return juce::roundToInt (processor->parameters.getRawParameterValue ("tail")->load()) == 0; } },
    };
    for (const auto& c : cases)
    {
        fresh();
        // Made after fresh(), so it counts only this case's gestures. One begun and none open
        // means each action wraps its writes in a single closed gesture.
        GestureCounter gestures (*processor);
        c.act();
        EXPECT_TRUE (c.changed()) << c.name;
        EXPECT_EQ (undoDepth (*processor), 1) << c.name;
        EXPECT_EQ (gestures.begun, 1) << c.name;
        EXPECT_EQ (gestures.openGestures(), 0) << c.name;
    }

    // PRE when already PRE writes nothing: no gesture, no step.
    fresh();
    GestureCounter gestures (*processor);
    // dispPost is still at PRE from the cases above, so this click has nothing to write.
    Access::preButton (e).onClick();
    EXPECT_EQ (gestures.begun, 0);
    EXPECT_EQ (undoDepth (*processor), 0);
}

TEST_F (CombBinding, ModPageShowsItsSetAndIsStored)
{
    open();
    auto& e = *editor;
    const auto lfoSet = [&] {
        return std::vector<juce::Component*> { &Access::lfoScreen (e), &Access::lfoJack (e), &Access::lfoRateKnob (e),
                                               &Access::syncButton (e), &Access::strButton (e) };
    };
    const auto envSet = [&] {
        return std::vector<juce::Component*> { &Access::envScreen (e), &Access::envJack (e), &Access::envKnob (e, 0),
                                               &Access::envKnob (e, 1), &Access::envKnob (e, 2), &Access::envKnob (e, 3) };
    };
    for (int page : { 1, 0, 1 })
    {
        // Pages 1, 0, 1 test both directions and end on ENV, the page the reopened editor must
        // restore.
        editor->setModPage (page);
        EXPECT_EQ ((int) processor->getUiProperty ("modPage", -1), page);
        for (auto* c : lfoSet())
            EXPECT_EQ (c->isVisible(), page == 0);
        for (auto* c : envSet())
            EXPECT_EQ (c->isVisible(), page == 1);
        EXPECT_EQ (Access::lfoPageButton (e).getToggleState(), page == 0);
        EXPECT_EQ (Access::envPageButton (e).getToggleState(), page == 1);
    }
    // Switching pages is stored as the UI property modPage but adds no undo step.
    EXPECT_EQ (undoDepth (*processor), 0);

    // A new window opens on the stored page.
    editor.reset();
    // The loop ended on page 1, so the new window must open on ENV.
    open();
    EXPECT_EQ (Access::shownModPage (*editor), 1);
    EXPECT_TRUE (Access::envScreen (*editor).isVisible());
}

TEST_F (CombBinding, DrawModeShowsThePadAndFlat)
{
    open();
    auto& e = *editor;
    EXPECT_FALSE (Access::voicingPad (e).isVisible());
    // The frequency line begins right of the last header key shown: DRAW, then FLAT.
    const auto lineLeft = [&e] { return Access::curveDisplay (e).infoLeftInset + (float) Access::curveDisplay (e).getX(); };
    // The line starts at the display's x plus infoLeftInset, 6 pixels right of DRAW, then right of
    // FLAT while FLAT shows, and back at DRAW once draw mode is left.
    EXPECT_FLOAT_EQ (lineLeft(), (float) Access::drawButton (e).getRight() + 6.0f);
    Access::drawButton (e).onClick();
    EXPECT_FLOAT_EQ (lineLeft(), (float) Access::flatButton (e).getRight() + 6.0f);
    EXPECT_TRUE (Access::drawMode (e));
    EXPECT_TRUE (Access::drawButton (e).lit);
    EXPECT_TRUE (Access::voicingPad (e).isVisible());
    EXPECT_TRUE (Access::flatButton (e).isVisible());
    EXPECT_TRUE (Access::curveDisplay (e).showVoicing);
    Access::drawButton (e).onClick();
    EXPECT_FALSE (Access::flatButton (e).isVisible());
    EXPECT_FALSE (Access::curveDisplay (e).showVoicing);
    EXPECT_FLOAT_EQ (lineLeft(), (float) Access::drawButton (e).getRight() + 6.0f);
}

TEST_F (CombBinding, GenerateRaisesTheRefreshRateForOneKick)
{
    // A fixed seed makes the generated settings the same on every run.
    processor->setGeneratorSeed (7);
    open();
    auto& e = *editor;
    processor->clearUndoHistory();
    // Comb 0's settings are compared bytewise after generating, to show the generator changed
    // them.
    const auto before = processor->getCombSettings (0);

    Access::launchButton (e).onLaunch();
    // 16 ms is the 60 Hz interval of a kick, and the kick's time equals the generate time from the
    // editor's clock.
    EXPECT_EQ (Access::refreshInterval (e), 16);
    EXPECT_EQ (Access::tube (e).kickTime, Access::lastGenerateTime (e));
    EXPECT_NEAR (Access::lastGenerateTime (e), QuorvelCombEditor::clockNow(), 1.0);
    EXPECT_EQ (undoDepth (*processor), 1);
    const auto after = processor->getCombSettings (0);
    EXPECT_NE (std::memcmp (&before, &after, sizeof (CombSettings)), 0);

    Access::timerCallback (e); // the kick is young: still 60 Hz
    EXPECT_EQ (Access::refreshInterval (e), 16);
    // Moving the kick 1.2 seconds into the past makes it old, so the next tick drops to 33 ms.
    Access::tube (e).kickTime = QuorvelCombEditor::clockNow() - 1.2;
    Access::timerCallback (e);
    EXPECT_EQ (Access::refreshInterval (e), 33);
}

TEST_F (CombBinding, LockButtonsFollowAndSetTheShownCombsLocks)
{
    open();
    auto& e = *editor;
    Access::combPanel (e).onSelectComb (1);
    EXPECT_TRUE (Access::combKnob (e, 7).lockButton.getToggleState()); // mix starts locked
    auto& freqLock = Access::combKnob (e, 0).lockButton;
    // The toggle is set silently and onClick is then called, as a click would, so the handler
    // locks freq_2 (comb 1's id) and not the bare freq.
    freqLock.setToggleState (true, juce::dontSendNotification);
    freqLock.onClick();
    EXPECT_TRUE (processor->isLocked ("freq_2"));
    EXPECT_FALSE (processor->isLocked ("freq"));
}
} // namespace

// The rate knob edits the free rate or, under SYNC, the note division of the comb shown:
// it follows a SYNC flipped anywhere (the panel, the host's automation from its audio
// thread) and a comb chosen, without waiting for the display refresh.
TEST_F (CombBinding, TheLfoRateKnobFollowsSyncAndTheComb)
{
    // Comb 0 starts free and comb 2 (lfoSync_3) synced, so choosing a comb must also switch the
    // knob's binding.
    setPlain (*processor, "lfoSync", 0.0f);
    setPlain (*processor, "lfoSync_3", 1.0f);
    open();
    auto& rate = Access::lfoRateKnob (*editor).slider;
    // boundTo sets a plain value and reports whether the knob now shows it; false means the knob
    // is bound elsewhere.
    const auto boundTo = [&] (const juce::String& id, float plain)
    {
        setPlain (*processor, id, plain);
        return std::abs (rate.getValue() - plain) < 1e-4;
    };

    EXPECT_TRUE (boundTo ("lfoRate", 2.5f));
    setPlain (*processor, "lfoSync", 1.0f);
    // Syncing comb 0 moves the knob from lfoRate to lfoDiv at once.
    EXPECT_TRUE (boundTo ("lfoDiv", 6.0f));

    Access::combPanel (*editor).onSelectComb (2);
    EXPECT_TRUE (boundTo ("lfoDiv_3", 2.0f));
    // After the switch, comb 0's division changes to 5 while the knob keeps showing comb 2's 2.
    EXPECT_FALSE (boundTo ("lfoDiv", 5.0f)) << "another comb's division does not reach the knob";

    // The sync is cleared from another thread, as host automation would do, and runMessages runs
    // before the knob is read.
    std::thread automation ([this] { setPlain (*processor, "lfoSync_3", 0.0f); });
    automation.join();
    runMessages();
    EXPECT_TRUE (boundTo ("lfoRate_3", 7.0f));
}
