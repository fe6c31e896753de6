/*
 * Exercises the processor's undo history through UndoFixture, whose clock the test moves by hand.
 * Knob gestures, UndoTransaction scopes and side-state setters each add a step, join the previous
 * step or add nothing. The tests pin down the 0.6 s join window keyed by parameter name, the
 * 64-step cap and redo clearing. They also cover the writes that never make a step (automation,
 * other threads, bypass, ignored UI keys), the snapshot comparison rules, and the republishing of
 * LFO tables, voicing and bipolar flags on undo and redo. The defaults read here are freq 110, mix
 * 0.5 and feedback 0.85.
 */
#include "state/UndoTransaction.h"
#include "tests/state/UndoFixture.h"

#include <functional>
#include <thread>

using UndoHistory = UndoFixture;

TEST_F (UndoHistory, SameKnobWithinTheWindowJoinsOneStep)
{
    drag ("freq", 200.0f);
    now += 0.5;
    drag ("freq", 300.0f);
    now += 0.5; // each start restarts the window
    drag ("freq", 400.0f);
    EXPECT_EQ (undoDepth(), 1);

    // The three joined drags form one step, so a single undo takes freq from 400 straight back to
    // its default 110.
    ASSERT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (plain ("freq"), 110.0f);
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (UndoHistory, JoinWindowTable)
{
    struct Case
    {
        const char* second;
        double gap;
        int steps;
    };
    // A gap of 0.59 s joins and a gap of 0.6 s does not, so a gap equal to the window starts a new
    // step; a different name, even freq_2, never joins.
    const Case cases[] = {
        { "freq", 0.59, 1 },
        { "freq", 0.6, 2 },
        { "freq", 5.0, 2 },
        { "feedback", 0.1, 2 }, // another knob is another name
        { "freq_2", 0.1, 2 },
    };
    float value = 0.1f; // normalised; every drag moves to a value not used before
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.second) + " after " + juce::String (c.gap));
        processor.clearUndoHistory();
        value += 0.05f;
        param ("freq").beginChangeGesture();
        param ("freq").setValueNotifyingHost (value);
        param ("freq").endChangeGesture();
        now += c.gap;
        value += 0.05f;
        param (c.second).beginChangeGesture();
        param (c.second).setValueNotifyingHost (value);
        param (c.second).endChangeGesture();
        // Moves the clock far past the window so that this case's drags stay apart from the next
        // case's.
        now += 10.0;
        EXPECT_EQ (undoDepth(), c.steps);
    }
}

TEST_F (UndoHistory, OnlyTheNewest64StepsAreKept)
{
    for (int i = 1; i <= 70; ++i)
    {
        // Seventy drags one second apart make 70 separate steps, setting freq to 101 through 170.
        drag ("freq", 100.0f + (float) i);
        now += 1.0;
    }
    int undone = 0;
    while (processor.undo())
        ++undone;
    // Only 64 steps are kept, so steps 1 to 6 are gone and the oldest state that can be reached is
    // freq 106, left by step 6.
    EXPECT_EQ (undone, 64);
    EXPECT_FLOAT_EQ (plain ("freq"), 106.0f); // the state before step 7

    int redone = 0;
    while (processor.redo())
        ++redone;
    EXPECT_EQ (redone, 64);
    EXPECT_FLOAT_EQ (plain ("freq"), 170.0f);
}

TEST_F (UndoHistory, UndoRedoRoundTrip)
{
    drag ("freq", 200.0f);
    now += 1.0;
    drag ("mix", 0.9f);

    ASSERT_TRUE (processor.undo());
    // Undoing the mix drag restores mix to 0.5 and leaves the earlier freq step applied.
    EXPECT_FLOAT_EQ (plain ("mix"), 0.5f);
    EXPECT_FLOAT_EQ (plain ("freq"), 200.0f);
    EXPECT_TRUE (processor.canRedo());

    ASSERT_TRUE (processor.redo());
    EXPECT_FLOAT_EQ (plain ("mix"), 0.9f);
    EXPECT_FALSE (processor.canRedo());
    EXPECT_FALSE (processor.redo());
}

TEST_F (UndoHistory, NewChangeClearsRedo)
{
    drag ("freq", 200.0f);
    processor.undo();
    ASSERT_TRUE (processor.canRedo());
    // A new step on any parameter discards the redo list.
    drag ("feedback", 0.1f);
    EXPECT_FALSE (processor.canRedo());
}

TEST_F (UndoHistory, DragReturningToItsStartMakesNoStepAndKeepsRedo)
{
    drag ("mix", 0.7f);
    now += 1.0;
    processor.undo();
    ASSERT_TRUE (processor.canRedo());

    now += 1.0;
    // The drag ends at the default 110, equal to its start, so no step is made and the redo of the
    // mix step survives.
    drag ("freq", { 300.0f, 500.0f, 110.0f });
    EXPECT_FALSE (processor.canUndo());
    EXPECT_TRUE (processor.canRedo());
}

TEST_F (UndoHistory, SameNameAfterUndoStartsANewStep)
{
    drag ("freq", 200.0f);
    now += 1.0;
    drag ("freq", 300.0f);
    processor.undo();
    now += 0.1; // within the window, but undo forgot the name
    drag ("freq", 400.0f);
    // The two steps set freq to 200 and to 400, so one undo lands on 200.
    EXPECT_EQ (undoDepth(), 2);
    processor.undo();
    EXPECT_FLOAT_EQ (plain ("freq"), 200.0f);
}

TEST_F (UndoHistory, HostChangesWithoutGestureOrOffTheMessageThreadMakeNoStep)
{
    param ("freq").setValueNotifyingHost (0.7f); // automation: no gesture
    EXPECT_FALSE (processor.canUndo());

    // The same gesture made from another thread changes the value but records no step.
    std::thread host ([this] { drag ("feedback", -0.5f); });
    host.join();
    EXPECT_FLOAT_EQ (plain ("feedback"), -0.5f);
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (UndoHistory, BypassNeverMakesAStepAndUndoLeavesIt)
{
    // Bypass is left out of snapshots altogether, so undo neither records it nor restores it.
    drag ("bypass", 1.0f);
    EXPECT_FALSE (processor.canUndo());

    drag ("freq", 200.0f);
    processor.undo();
    EXPECT_EQ (param ("bypass").getValue(), 1.0f);
    EXPECT_EQ (processor.captureSnapshot().parameters.count ("bypass"), 0u);
}

TEST_F (UndoHistory, IgnoredKeysAreNeitherComparedNorRestored)
{
    drag ("freq", 200.0f);
    auto ui = processor.getUiState();
    // The UI-tree edit is bracketed as a gesture, so it would make a step if any of these keys
    // were compared.
    processor.beginUndoGesture ("editor");
    ui.setProperty ("comb", 2, nullptr);
    ui.setProperty ("uiScale", 1.5, nullptr);
    ui.setProperty ("modPage", 1, nullptr);
    ui.setProperty ("genCount", 9, nullptr);
    processor.endUndoGesture();
    EXPECT_EQ (undoDepth(), 1); // a change to only those keys is no step

    // The ignored keys keep their edited values through the undo of the freq step.
    processor.undo();
    EXPECT_EQ ((int) ui["comb"], 2);
    EXPECT_EQ ((double) ui["uiScale"], 1.5);
    EXPECT_EQ ((int) ui["modPage"], 1);
    EXPECT_EQ ((int) ui["genCount"], 9);
}

TEST_F (UndoHistory, SnapshotComparison)
{
    auto a = processor.captureSnapshot();
    auto b = processor.captureSnapshot();
    EXPECT_TRUE (a.matches (b));

    a.ui.setProperty ("lock_freq", true, nullptr);
    b.ui.setProperty ("lock_freq", "1", nullptr);
    EXPECT_TRUE (a.matches (b)); // compared as text

    b.ui.setProperty ("extra", 0, nullptr);
    // A property present in only one snapshot makes the snapshots differ.
    EXPECT_FALSE (a.matches (b));
    b.ui.removeProperty ("extra", nullptr);

    // NaN never compares equal to NaN, so a parameter holding NaN makes two snapshots differ even
    // when both hold it.
    b.parameters["freq"] = std::nanf ("");
    a.parameters["freq"] = std::nanf ("");
    EXPECT_FALSE (a.matches (b));
}

TEST_F (UndoHistory, UndoWithNothingToUndoChangesNothing)
{
    const auto before = processor.captureSnapshot();
    // Recording the LFO table version shows whether undo republished any table.
    const int version = processor.lfoTableVersion.load();
    EXPECT_FALSE (processor.undo());
    EXPECT_TRUE (before.matches (processor.captureSnapshot()));
    EXPECT_EQ (processor.lfoTableVersion.load(), version);
}

TEST_F (UndoHistory, OpenChangeIsCommittedThenUndoneAtOnce)
{
    auto& freq = param ("freq");
    // The gesture begins but does not end: undo must first commit the open change as a step and
    // then undo it, taking freq back to 110.
    freq.beginChangeGesture();
    freq.setValueNotifyingHost (freq.convertTo0to1 (250.0f));
    // the drag has not ended
    ASSERT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (plain ("freq"), 110.0f);
    EXPECT_FALSE (processor.canUndo());
    // Ending the gesture after the undo leaves the redo step in place.
    freq.endChangeGesture();
    EXPECT_TRUE (processor.canRedo());
}

TEST_F (UndoHistory, UndoAndRedoRepublishTablesVoicingAndFlags)
{
    qc::LfoShape flat;
    flat.points = { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } };
    auto curve = makeFlatVoicingCurve();
    curve[0] = 0.25f;

    {
        // One transaction groups an LFO shape change, a voicing change and a bipolar flag change
        // into a single step.
        UndoTransaction t (processor);
        processor.setLfoShape (2, flat);
        processor.setVoicing (0, curve);
        processor.setModBipolar (1, "mix", true);
    }
    EXPECT_EQ (undoDepth(), 1);

    const int version = processor.lfoTableVersion.load();
    ASSERT_TRUE (processor.undo());
    // Undo republishes everything: the version rises by 3, the table reads the default shape's 1.0
    // at phase 0.5, the published voicing is flat again, and the flag the test reads at slot 7 is
    // cleared.
    EXPECT_EQ (processor.lfoTableVersion.load(), version + 3);
    EXPECT_NEAR (processor.readLfoTable (2, 0.5f), 1.0f, 1e-6f);
    VoicingCurve published {};
    processor.copyPublishedVoicing (0, published);
    EXPECT_EQ (published, makeFlatVoicingCurve());
    EXPECT_FALSE (QuorvelCombProcessorTestAccess::combAccess (processor)[1].modBipolar[7].load());

    ASSERT_TRUE (processor.redo());
    // Redo raises the version by 3 more and brings back the 0.3 flat shape, the 0.25 bin and the
    // flag.
    EXPECT_EQ (processor.lfoTableVersion.load(), version + 6);
    EXPECT_NEAR (processor.readLfoTable (2, 0.5f), 0.3f, 1e-6f);
    processor.copyPublishedVoicing (0, published);
    EXPECT_FLOAT_EQ (published[0], 0.25f);
    EXPECT_TRUE (QuorvelCombProcessorTestAccess::combAccess (processor)[1].modBipolar[7].load());
}

TEST_F (UndoHistory, TransactionIsOneStepOrNone)
{
    {
        UndoTransaction t (processor);
        processor.setCombOn (0, true); // already on: changes nothing
        processor.setParameterValueInGesture ("freq", 300.0f);
        // Two seconds pass inside the transaction, and the changes still form one step whatever
        // the clock says.
        now += 2.0;
        processor.setParameterValueInGesture ("mix", 0.1f);
        processor.setPresetName ("LOADED");
    }
    EXPECT_EQ (undoDepth(), 1);

    {
        UndoTransaction again (processor); // the same values once more
        processor.setParameterValueInGesture ("freq", 300.0f);
        processor.setPresetName ("LOADED");
    }
    // Writing equal values again inside a new transaction adds no second step.
    EXPECT_EQ (undoDepth(), 1);

    processor.undo();
    EXPECT_FLOAT_EQ (plain ("freq"), 110.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.5f);
    EXPECT_EQ (processor.getPresetName(), "INIT");
}

TEST_F (UndoHistory, NestedTransactionDoesNotSplitTheStep)
{
    {
        UndoTransaction outer (processor);
        processor.setParameterValueInGesture ("freq", 300.0f);
        {
            // Closing the inner scope commits nothing; only the outer scope does, so all three
            // changes undo together and feedback returns to 0.85.
            UndoTransaction inner (processor);
            processor.setParameterValueInGesture ("mix", 0.1f);
        }
        processor.setParameterValueInGesture ("feedback", 0.2f);
    }
    EXPECT_EQ (undoDepth(), 1);
    processor.undo();
    EXPECT_FLOAT_EQ (plain ("feedback"), 0.85f);
}

TEST_F (UndoHistory, ClearingTheHistoryEndsAnOpenEdit)
{
    drag ("freq", 200.0f);
    processor.beginContinuousEdit(); // an editor closed mid-drag never ends it
    qc::LfoShape flat;
    flat.points = { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } };
    processor.setLfoShape (0, flat);

    // Clearing also closes the continuous edit left open above.
    processor.clearUndoHistory();
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());
    EXPECT_FALSE (processor.isInContinuousEdit());

    // Shape changes make their own steps again.
    flat.points[0].y = 0.6f;
    processor.setLfoShape (0, flat);
    EXPECT_EQ (undoDepth(), 1);
}

TEST_F (UndoHistory, ClearWorksFromAnotherThread)
{
    drag ("freq", 200.0f);
    // The history is cleared from a second thread, and the message thread sees it empty after the
    // join.
    std::thread restore ([this] { processor.clearUndoHistory(); });
    restore.join();
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (UndoHistory, GestureAfterOneThatChangedNothingWithinTheWindowIsAStep)
{
    qc::LfoShape flat;
    flat.points = { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } };

    struct Case
    {
        const char* name;
        std::function<void()> noChange, change, check;
    };
    const Case cases[] = {
        { "knob click, then drag",
          [this] { param ("freq").beginChangeGesture(); param ("freq").endChangeGesture(); },
          [this] { drag ("freq", 300.0f); },
          [this] { EXPECT_FLOAT_EQ (plain ("freq"), 110.0f); } },
        { "same shape, then another",
          [this] {
              // The stored text first (no gesture), so that storing it again changes nothing.
              processor.getUiState().setProperty ("lfoShape_2", qc::LfoShape().toString(), nullptr);
              // Comb index 1 is stored under lfoShape_2, so this call finds its text already in
              // place and changes nothing.
              processor.setLfoShape (1, qc::LfoShape());
          },
          [this, flat] { processor.setLfoShape (1, flat); },
          [this] { EXPECT_NEAR (processor.readLfoTable (1, 0.5f), 1.0f, 1e-6f); } },
        { "voicing unchanged, then changed",
          [this] { processor.setVoicing (0, makeFlatVoicingCurve()); },
          [this] { auto c = makeFlatVoicingCurve(); c[4] = 0.2f; processor.setVoicing (0, c); },
          [this] { EXPECT_EQ (processor.getVoicing (0), makeFlatVoicingCurve()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case runs an action that must leave no step and must not open a join window. The
        // real change 0.2 s later must then make exactly one step, which undo reverses.
        c.noChange();
        EXPECT_FALSE (processor.canUndo());
        now += 0.2;
        c.change();
        EXPECT_EQ (undoDepth(), 1);
        EXPECT_TRUE (processor.undo());
        c.check();
        // Clearing the history and moving the clock 10 s keeps each case's history to itself.
        processor.clearUndoHistory();
        now += 10.0;
    }
}
