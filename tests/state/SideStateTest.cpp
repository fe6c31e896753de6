/*
 * Tests for the processor's side state in its UI tree: locks, preset name, selected comb, voicing
 * curves, LFO shapes and bipolar flags. Each setter writes a tree property, publishes an
 * engine-side copy (atomics, a rendered LFO table or a voicing curve) and may form an undo step.
 * Steps join when the same gesture name recurs within a short window on the fixture's clock `now`,
 * and a continuous edit folds everything into one step when it ends. Comb indices are zero-based,
 * while keys carry no suffix for the first comb and `_2` or `_3` for the others.
 */
#include "state/VoicingText.h"
#include "tests/state/UndoFixture.h"

#include <cmath>

using SideState = UndoFixture;

namespace
{
    // With two points at one level, the LFO table reads that level at every phase, so
    // readLfoTable(c, 0.5) shows which shape is live.
    qc::LfoShape flatShape (float level)
    {
        qc::LfoShape s;
        s.points = { { 0, level, 0 }, { 1, level, 0 } };
        return s;
    }
} // namespace

TEST_F (SideState, NewInstanceDefaults)
{
    auto ui = processor.getUiState();
    // The mix knob of every comb starts locked, but freq does not.
    EXPECT_TRUE ((bool) ui["lock_mix"]);
    EXPECT_TRUE ((bool) ui["lock_mix_2"]);
    EXPECT_TRUE ((bool) ui["lock_mix_3"]);
    EXPECT_TRUE (processor.isLocked ("mix_3"));
    EXPECT_FALSE (processor.isLocked ("freq"));
    EXPECT_EQ (processor.getPresetName(), "INIT");
    EXPECT_EQ (processor.getSelectedComb(), 0);
    EXPECT_EQ (processor.getGenerationCount(), 0);
    EXPECT_FALSE (processor.isModBipolar (2, "output"));
    EXPECT_EQ (processor.getLfoShape (1).toString(), qc::LfoShape().toString());

    VoicingCurve published {};
    processor.copyPublishedVoicing (2, published);
    // The engine starts from a flat voicing even though no voicing key exists yet.
    EXPECT_EQ (published, makeFlatVoicingCurve());
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (SideState, GettersWithoutUiTreeGiveDefaultsAndCreateNothing)
{
    // Removing the UI child leaves the getters with nothing to read.
    processor.parameters.state.removeChild (processor.parameters.state.getChildWithName ("UI"), nullptr);

    EXPECT_FALSE (processor.isLocked ("mix"));
    EXPECT_EQ (processor.getPresetName(), "INIT");
    EXPECT_EQ (processor.getSelectedComb(), 0);
    EXPECT_EQ (processor.getVoicing (0), makeFlatVoicingCurve());
    // With no UI tree, the default LFO shape has three points.
    EXPECT_EQ (processor.getLfoShape (0).points.size(), 3u);
    // Getters must not recreate the UI child, but a setter does, as the next lines show.
    EXPECT_FALSE (processor.parameters.state.getChildWithName ("UI").isValid());

    processor.setPresetName ("X");
    EXPECT_TRUE (processor.parameters.state.getChildWithName ("UI").isValid());
}

TEST_F (SideState, SelectedCombIsHeldToTheThreeCombs)
{
    auto ui = processor.getUiState();
    // Out-of-range values are held to the three combs (7 gives 2 and -3 gives 0), and the string
    // "2" is read as the number 2.
    const std::pair<juce::var, int> stored[] = { { 7, 2 }, { -3, 0 }, { 1, 1 }, { "2", 2 } };
    for (const auto& [value, expected] : stored)
    {
        ui.setProperty ("comb", value, nullptr);
        EXPECT_EQ (processor.getSelectedComb(), expected) << value.toString();
    }

    processor.setSelectedComb (5);
    EXPECT_EQ ((int) ui["comb"], 2);
    processor.setSelectedComb (-1);
    EXPECT_EQ ((int) ui["comb"], 0);
    // Changing the selected comb creates no undo step.
    EXPECT_FALSE (processor.canUndo()); // showing another comb is no undo step
}

TEST_F (SideState, SetVoicingStoresPublishesAndClampsTheComb)
{
    auto curve = makeFlatVoicingCurve();
    curve[3] = 0.12345f;
    // Comb 5 is held to the third comb, so the key written is voicing_3 and the first comb's key
    // "voicing" stays absent.
    processor.setVoicing (5, curve);

    auto ui = processor.getUiState();
    EXPECT_FALSE (ui.hasProperty ("voicing"));
    EXPECT_EQ (ui["voicing_3"].toString(), qc::voicingToString (curve));

    VoicingCurve published {};
    processor.copyPublishedVoicing (2, published);
    // The curve is stored with three decimals, so 0.12345 reaches the engine as 0.123, while
    // untouched bands stay at 1.0.
    EXPECT_FLOAT_EQ (published[3], 0.123f); // the engine gets the stored three decimals
    EXPECT_EQ (published[4], 1.0f);
    EXPECT_TRUE (processor.canUndo());

    // An index of -1 is held to the first comb, which writes the unsuffixed "voicing" key.
    processor.setVoicing (-1, curve);
    EXPECT_TRUE (ui.hasProperty ("voicing"));

    // Nearly flat: the key goes and the engine gets exactly 1.0 everywhere.
    auto nearlyFlat = makeFlatVoicingCurve();
    // Every band at 0.9991 counts as flat: the key is removed and the engine gets exactly 1.0 in
    // every band.
    nearlyFlat.fill (0.9991f);
    processor.setVoicing (2, nearlyFlat);
    EXPECT_FALSE (ui.hasProperty ("voicing_3"));
    processor.copyPublishedVoicing (2, published);
    EXPECT_EQ (published, makeFlatVoicingCurve());
}

TEST_F (SideState, SetVoicingOnTheSameCombWithinTheWindowIsOneStep)
{
    auto curve = makeFlatVoicingCurve();
    curve[0] = 0.5f;
    processor.setVoicing (7, curve); // gesture "voicing2"
    // The second call comes 0.3 s after the first, within the joining window.
    now += 0.3;
    curve[0] = 0.2f;
    processor.setVoicing (2, curve); // same name: joins
    EXPECT_EQ (undoDepth(), 1);

    now += 0.3;
    // A call on another comb has a different gesture name, so it starts its own step even within
    // the window.
    processor.setVoicing (0, curve); // another comb: its own step
    EXPECT_EQ (undoDepth(), 2);

    // Two undos remove both steps, which returns the third comb's curve to flat.
    ASSERT_TRUE (processor.undo());
    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.getVoicing (2), makeFlatVoicingCurve());
}

TEST_F (SideState, BipolarFlagWritesKeyAtomicAndOneStep)
{
    processor.setModBipolar (1, "output", true);
    EXPECT_TRUE ((bool) processor.getUiState()["modBip_output_2"]);
    EXPECT_TRUE (processor.isModBipolar (1, "output"));
    // Only the second comb's atomic flag changes; the first comb's flag stays off.
    EXPECT_TRUE (QuorvelCombProcessorTestAccess::combAccess (processor)[1].modBipolar[8].load());
    EXPECT_FALSE (QuorvelCombProcessorTestAccess::combAccess (processor)[0].modBipolar[8].load());
    EXPECT_EQ (undoDepth(), 1);

    // Undo resets both the key and the atomic flag.
    ASSERT_TRUE (processor.undo());
    EXPECT_FALSE (processor.isModBipolar (1, "output"));
    EXPECT_FALSE (QuorvelCombProcessorTestAccess::combAccess (processor)[1].modBipolar[8].load());

    // A key written behind the processor's back reaches the atomics on refresh.
    processor.getUiState().setProperty ("modBip_freq_3", true, nullptr);
    processor.refreshBipolarFlags();
    EXPECT_TRUE (QuorvelCombProcessorTestAccess::combAccess (processor)[2].modBipolar[0].load());
}

TEST_F (SideState, LockIsOneStepPerKnob)
{
    processor.setLocked ("freq_2", true);
    EXPECT_TRUE ((bool) processor.getUiState()["lock_freq_2"]);
    EXPECT_TRUE (processor.isLocked ("freq_2"));
    // Locks with different names are separate steps even when set together.
    processor.setLocked ("feedback_2", true); // another name, even within the window
    EXPECT_EQ (undoDepth(), 2);

    processor.undo();
    processor.undo();
    EXPECT_FALSE (processor.isLocked ("freq_2"));
    EXPECT_FALSE (processor.isLocked ("feedback_2"));
    // The mix lock set by the constructor was never an undo step, so two undos leave it in place.
    EXPECT_TRUE (processor.isLocked ("mix")); // the constructor's lock stays
}

TEST_F (SideState, SetLfoShapeStoresRendersAndJoinsWithinTheWindow)
{
    // The table version goes up once for each shape set, so the engine can tell when to pick up
    // the new table.
    const int version = processor.lfoTableVersion.load();
    processor.setLfoShape (1, flatShape (0.2f));
    EXPECT_EQ (processor.lfoTableVersion.load(), version + 1);
    EXPECT_EQ (processor.getUiState()["lfoShape_2"].toString(), flatShape (0.2f).toString());
    EXPECT_NEAR (processor.readLfoTable (1, 0.5f), 0.2f, 1e-6f);

    // A second call 0.5 s later joins the first step, but one a further 0.7 s later starts a new
    // step.
    now += 0.5;
    processor.setLfoShape (1, flatShape (0.3f));
    EXPECT_EQ (undoDepth(), 1);

    now += 0.7;
    processor.setLfoShape (1, flatShape (0.4f));
    EXPECT_EQ (undoDepth(), 2);

    processor.undo();
    EXPECT_NEAR (processor.readLfoTable (1, 0.5f), 0.3f, 1e-6f);
    processor.undo();
    // The default shape reads 1.0 at phase 0.5, and undoing back to it also removes the lfoShape_2
    // key.
    EXPECT_NEAR (processor.readLfoTable (1, 0.5f), 1.0f, 1e-6f); // the default shape again
    EXPECT_FALSE (processor.getUiState().hasProperty ("lfoShape_2"));
}

TEST_F (SideState, ContinuousEditMakesOneStepWhenItEnds)
{
    const int version = processor.lfoTableVersion.load();
    processor.beginContinuousEdit();
    EXPECT_TRUE (processor.isInContinuousEdit());
    for (int i = 0; i < 100; ++i)
    {
        // A hundred steps of 0.02 s make two seconds, far beyond the joining window, yet the
        // continuous edit still records one step.
        now += 0.02; // two seconds of dragging
        processor.setLfoShape (0, flatShape ((float) i / 100.0f));
    }
    // Each call inside the edit still renders a new table, so the engine follows the drag live.
    EXPECT_EQ (processor.lfoTableVersion.load(), version + 100);
    // No step can be undone until the edit ends.
    EXPECT_FALSE (processor.canUndo()); // still only the edit's pending snapshot

    processor.endContinuousEdit();
    EXPECT_FALSE (processor.isInContinuousEdit());
    EXPECT_EQ (undoDepth(), 1);
    processor.undo();
    EXPECT_EQ (processor.getLfoShape (0).toString(), qc::LfoShape().toString());
}

TEST_F (SideState, VoicingStrokeIsOneContinuousEdit)
{
    processor.beginContinuousEdit();
    auto curve = makeFlatVoicingCurve();
    for (int i = 0; i < 20; ++i)
    {
        curve[(size_t) i] = 0.1f;
        processor.setVoicing (1, curve);
    }
    processor.endContinuousEdit();
    // Twenty voicing calls inside one edit make a single step.
    EXPECT_EQ (undoDepth(), 1);
}

TEST_F (SideState, CombOnAndParameterWritesGoThroughGestures)
{
    processor.setCombOn (1, true);
    EXPECT_EQ (plain ("on_2"), 1.0f);
    // Comb 9 is held to the third comb, so it is on_3 that switches on.
    processor.setCombOn (9, true); // comb 3
    EXPECT_EQ (plain ("on_3"), 1.0f);
    EXPECT_EQ (undoDepth(), 2);

    // Out-of-range values are clamped: 50000 becomes 10000, the top of freq's range.
    processor.setParameterValueInGesture ("freq", 50000.0f); // snapped into the range
    EXPECT_FLOAT_EQ (plain ("freq"), 10000.0f);
    EXPECT_EQ (undoDepth(), 3);

    // NaN and infinity are ignored, so feedback keeps its default of 0.85 and no step is added.
    for (float bad : { std::nanf (""), INFINITY })
    {
        processor.setParameterValueInGesture ("feedback", bad);
        EXPECT_FLOAT_EQ (plain ("feedback"), 0.85f);
    }
    // An unknown parameter name is ignored and adds no undo step, so the depth stays at three.
    processor.setParameterValueInGesture ("noSuchParameter", 1.0f);
    EXPECT_EQ (undoDepth(), 3);
}

TEST_F (SideState, PresetNameChangeIsNoStepOfItsOwn)
{
    processor.setPresetName ("DRONE");
    EXPECT_EQ (processor.getPresetName(), "DRONE");
    // A new preset name adds no undo step of its own.
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (SideState, RestoredStateWithNotANumberTextsGivesOnlyFiniteTablesAndCurves)
{
    auto ui = processor.getUiState();
    // The first comb's shape has a NaN level, an infinite curve and two fully finite points.
    ui.setProperty ("lfoShape", "0,nan,0;0.3,0.5,inf;0.6,0.2,0;1,0.8,-0.5", nullptr);
    ui.setProperty ("lfoShape_3", "nan,nan,nan;0.5,nan,1", nullptr);
    juce::StringArray voicing;
    // There are 48 band values alternating between NaN and infinity.
    for (int i = 0; i < 48; ++i)
        voicing.add (i % 2 == 0 ? "nan" : "inf");
    ui.setProperty ("voicing_2", voicing.joinIntoString (","), nullptr);

    juce::MemoryBlock state;
    // The NaN texts are saved and restored, so the check covers a real state load.
    processor.getStateInformation (state);

    QuorvelCombProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The stored text survives unchanged, so non-finite values are dealt with when read, not when
    // restored.
    ASSERT_EQ (restored.getUiState()["voicing_2"].toString(), voicing.joinIntoString (","));

    for (int c = 0; c < 3; ++c)
    {
        for (const auto& p : restored.getLfoShape (c).points)
            EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y) && std::isfinite (p.curve));
        // The table is read at 2049 phases from 0 to 1 inclusive.
        for (int i = 0; i <= 2048; ++i)
            ASSERT_TRUE (std::isfinite (restored.readLfoTable (c, (float) i / 2048.0f))) << c << " " << i;

        VoicingCurve curve {};
        restored.copyPublishedVoicing (c, curve);
        // Published voicing values must be finite and between 0 and 1.
        for (float v : curve)
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
        for (float v : restored.getVoicing (c))
            ASSERT_TRUE (std::isfinite (v));
    }
    // Comb 1 keeps its two finite points: 0.2 at the start, 0.8 at the end.
    EXPECT_NEAR (restored.readLfoTable (0, 0.0f), 0.2f, 1e-6f);
}
