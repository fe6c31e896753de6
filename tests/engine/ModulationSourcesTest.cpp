/*
 * Tests the processor's modulation sources end to end through the Harness. Each run passes a
 * block, with optional MIDI events at sample positions, and the test then reads the published
 * atomics lfoPhase, lfoValue, envLevel, envStage, currentNote and keytrackOffset. The cases show
 * that modulation advances once per 64-sample sub-block and publishes the values from the block's
 * last sub-block. Events act in the sub-block that holds their position. The note stack and the
 * all-notes and all-sound controllers set the current note and release envelopes. Synced LFOs
 * follow host tempo and position, and a missing or bad host falls back to 120 bpm and position 0.
 */
#include <gtest/gtest.h>

#include "tests/processor/ProcessorHarness.h"

#include <cmath>
#include <limits>

using namespace qctest;

namespace
{
constexpr double rate = 48000.0;
// 64 / 48000 × 1000 / 5 = 0.266667 of full level per sub-block.
constexpr float attackStep = (float) (64.0 / 48000.0 * 1000.0 / 5.0); // default 5 ms attack per sub-block

std::vector<MidiEvent> pressRange (int first, int howMany)
{
    std::vector<MidiEvent> events;
    for (int i = 0; i < howMany; ++i)
        events.push_back (noteOn (first + i));
    return events;
}

// Joins two event lists so a case can be built as presses followed by releases.
std::vector<MidiEvent> operator+ (std::vector<MidiEvent> a, const std::vector<MidiEvent>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST (ModulationSources, SubBlocksSeenThroughLfoPhase)
{
    // A free LFO at 1 Hz: the published phase is the one at the start of the block's last sub-block.
    struct Case { int blockSize; int lastSubBlockOffset; };
    // Sub-blocks start every 64 samples, so a block of 150 has its last at 128, a block of 65 at
    // 64, and blocks of 64 or 1 at 0. At 1 Hz the phase equals that offset in seconds, and the
    // second run adds one block length.
    const Case cases[] { { 150, 128 }, { 64, 0 }, { 65, 64 }, { 128, 64 }, { 1, 0 }, { 200, 192 } };

    for (const auto& c : cases)
    {
        Harness h (rate, c.blockSize);
        h.set ("lfoSync", 0.0f);
        h.set ("lfoRate", 1.0f);

        h.run();
        EXPECT_NEAR (h->lfoPhase[0].load(), c.lastSubBlockOffset / rate, 1e-6) << c.blockSize;
        h.run();
        EXPECT_NEAR (h->lfoPhase[0].load(), (c.blockSize + c.lastSubBlockOffset) / rate, 1e-6) << c.blockSize;
    }
}

TEST (ModulationSources, NoteOnStartsEnvelopeInItsSubBlock)
{
    // A 128-sample block is two sub-blocks; the envelope attacks once per sub-block from the note on.
    struct Case { int position; int attackSteps; };
    // Positions 0..63 fall in the first sub-block and get two attack steps. Positions 64..127 get
    // one.
    const Case cases[] {
        { 0, 2 }, { 63, 2 }, { 64, 1 }, { 70, 1 }, { 127, 1 },
        { 128, 1 }, { 5000, 1 }, // stamped past the end: still handled, in the last sub-block
    };

    for (const auto& c : cases)
    {
        Harness h (rate, 128);
        h.run ({ noteOn (60, c.position) });
        EXPECT_NEAR (h->envLevel[0].load(), c.attackSteps * attackStep, 1e-5f) << c.position;
        EXPECT_EQ (h->envStage[1].load(), 1) << c.position; // every comb's envelope answers
        EXPECT_EQ (h->currentNote.load(), 60);
    }
}

TEST (ModulationSources, NoteStack)
{
    struct Case
    {
        const char* name;
        std::vector<MidiEvent> events;
        int currentNote;
        bool anyHeld;
    };

    // Releases 56 down to 41. Note 40 was already dropped by the seventeenth press, so nothing is
    // held afterwards and 41, the last to become newest, stays the current note.
    std::vector<MidiEvent> releaseDown;
    for (int n = 56; n >= 41; --n)
        releaseDown.push_back (noteOff (n));

    // Controllers 123 and 120 leave no note held but keep the current note. Controller 64 is one
    // of the other controllers and changes nothing. A note-on with velocity 0 counts as a release.
    const std::vector<Case> cases {
        { "no note yet", { pitchWheel (9000) }, -1, false },
        { "seventeenth note drops the oldest", pressRange (40, 17) + releaseDown, 41, false },
        { "releasing the newest makes the previous current", { noteOn (60), noteOn (62), noteOn (64), noteOff (64) }, 62, true },
        { "same note twice keeps one entry, at the top", { noteOn (60), noteOn (62), noteOn (60), noteOff (60) }, 62, true },
        { "unknown note-off re-reads the top", { noteOn (60), noteOn (62), noteOff (61) }, 62, true },
        { "all notes off", { noteOn (60), noteOn (62), controller (123) }, 62, false },
        { "all sound off", { noteOn (60), controller (120) }, 60, false },
        { "last note kept after release", { noteOn (60), noteOff (60) }, 60, false },
        { "note-on with velocity 0 releases", { noteOn (60), noteOnZeroVelocity (60) }, 60, false },
        { "other controllers change nothing", { noteOn (60), controller (64) }, 60, true },
    };

    for (const auto& c : cases)
    {
        Harness h;
        h.run (c.events);
        EXPECT_EQ (h->currentNote.load(), c.currentNote) << c.name;

        // One sub-block later a sounding envelope is released only when no note is held.
        h.run();
        // No envelope starts without a note, so the release check applies only where a current
        // note exists.
        if (c.currentNote >= 0)
        {
            // envStage 4 is the release stage, and it must appear exactly when no note is held.
            EXPECT_EQ (h->envStage[0].load() == 4, ! c.anyHeld) << c.name;
        }
    }
}

TEST (ModulationSources, NoteOnRetriggersEveryEnvelopeFromItsLevel)
{
    // Comb 1 has died away, comb 2 releases slowly and comb 3 was released mid-attack when
    // the next note arrives: each rises from where it is, none restarts from zero.
    Harness h;
    // Comb 1 releases in 1 ms, comb 2 in 2000 ms, and comb 3 attacks over 1000 ms. The 400
    // sub-blocks, about 533 ms, therefore end with comb 3 still in attack when the note-off
    // arrives.
    h.set ("envRelease", 1.0f);
    h.set ("envRelease_2", 2000.0f);
    h.set ("envAttack_3", 1000.0f);
    h.run ({ noteOn (60) });
    h.runBlocks (400);
    h.run ({ noteOff (60) });
    h.runBlocks (10);
    ASSERT_EQ (h->envStage[0].load(), 0);
    ASSERT_EQ (h->envStage[1].load(), 4);
    ASSERT_EQ (h->envStage[2].load(), 4);

    const float levels[] { h->envLevel[0].load(), h->envLevel[1].load(), h->envLevel[2].load() };
    const float attackMs[] { 5.0f, 5.0f, 1000.0f };
    h.run ({ noteOn (62) });
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ (h->envStage[c].load(), 1) << c;
        // Each envelope rises one attack step from its own earlier level: 64 / rate × 1000 /
        // attack ms.
        EXPECT_NEAR (h->envLevel[c].load(), levels[c] + 64.0 / rate * 1000.0 / attackMs[c], 1e-5) << c;
    }
}

TEST (ModulationSources, NoteOnAndOffInOneSubBlock)
{
    Harness h;
    // The note-on at 0 starts the attack in this sub-block. The note-off at 10 shows up as release
    // only in the next one.
    h.run ({ noteOn (60, 0), noteOff (60, 10) });
    EXPECT_EQ (h->envStage[0].load(), 1);
    EXPECT_NEAR (h->envLevel[0].load(), attackStep, 1e-5f);
    h.run();
    EXPECT_EQ (h->envStage[0].load(), 4);

    // Two note-ons in one sub-block are one retrigger.
    Harness twice;
    // The second note-on in the same sub-block adds no extra step, so the level after one run is
    // one attack step.
    twice.run ({ noteOn (60, 0), noteOn (62, 5) });
    EXPECT_NEAR (twice->envLevel[0].load(), attackStep, 1e-5f);
    twice.run();
    EXPECT_NEAR (twice->envLevel[0].load(), 2 * attackStep, 1e-5f);
}

TEST (ModulationSources, KeytrackOffsetWithPitchBend)
{
    struct Case { const char* name; std::vector<MidiEvent> events; float offset; };
    // Bend 0 is -2 semitones, so note 57 gives 12 - 2 = 10. Bend 12288 is (12288 - 8192) / 8192 ×
    // 2 = +1, so note 33 gives -12 + 1 = -11. A released note keeps its offset for later bends.
    const std::vector<Case> cases {
        { "nothing yet", {}, 0.0f },
        { "note 45 is the centre", { noteOn (45) }, 0.0f },
        { "note 57 is an octave up", { noteOn (57) }, 12.0f },
        { "bend alone before any note", { pitchWheel (16383) }, 1.99976f },
        { "bend down with a note", { pitchWheel (0), noteOn (57) }, 10.0f },
        { "released note keeps its offset", { noteOn (57), noteOff (57), pitchWheel (0) }, 10.0f },
        { "low note and half bend up", { noteOn (33), pitchWheel (12288) }, -11.0f },
        { "bend back to centre", { noteOn (50), pitchWheel (0), pitchWheel (8192) }, 5.0f },
    };

    for (const auto& c : cases)
    {
        Harness h;
        h.run (c.events);
        EXPECT_NEAR (h->keytrackOffset.load(), c.offset, 1e-4f) << c.name;
    }
}

TEST (ModulationSources, DefaultEnvelopeLevelsPerSubBlock)
{
    Harness h;
    // Each default harness run advances one sub-block of 1.3333 ms.
    const double dt = 64.0 / rate * 1000.0;

    h.run ({ noteOn (60) });
    std::vector<float> levels { h->envLevel[0].load() };
    for (int i = 0; i < 8; ++i)
    {
        h.run();
        levels.push_back (h->envLevel[0].load());
    }

    // Attack 5 ms: four sub-blocks to the top, then decay 300 ms towards sustain 0.5.
    const double expected[] { 0.266667, 0.533333, 0.8, 1.0,
                              0.5 + 0.5 * std::exp (-4.6 * 1 * dt / 300.0),
                              0.5 + 0.5 * std::exp (-4.6 * 2 * dt / 300.0),
                              0.5 + 0.5 * std::exp (-4.6 * 3 * dt / 300.0),
                              0.5 + 0.5 * std::exp (-4.6 * 4 * dt / 300.0),
                              0.5 + 0.5 * std::exp (-4.6 * 5 * dt / 300.0) };
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR (levels[i], expected[i], 1e-5) << "sub-block " << i;

    // Settled on sustain once within 0.001 of it (about 405 ms); release 400 ms from there.
    h.runBlocks ((int) std::ceil (450.0 / dt));
    EXPECT_EQ (h->envStage[0].load(), 3);
    EXPECT_FLOAT_EQ (h->envLevel[0].load(), 0.5f);

    h.run ({ noteOff (60) });
    EXPECT_EQ (h->envStage[0].load(), 4);
    EXPECT_NEAR (h->envLevel[0].load(), 0.5 * std::exp (-4.6 * dt / 400.0), 1e-6);

    // 600 sub-blocks, 800 ms, are enough for the 400 ms release to reach idle.
    h.runBlocks ((int) std::ceil (800.0 / dt));
    EXPECT_EQ (h->envStage[0].load(), 0);
    EXPECT_EQ (h->envLevel[0].load(), 0.0f);
}

TEST (ModulationSources, SyncedLfoRatesWithHostStopped)
{
    struct Case { int division; int type; double bpm; double hz; };
    // The rate is bpm / 60 divided by the length in beats. A dotted quarter at 120 bpm is 2 / 1.5
    // = 4/3 Hz, and 4 bars as a triplet are 16 × 2/3 beats, giving 2 / 10.667 = 0.1875 Hz.
    const Case cases[] {
        { 3, 0, 120.0, 2.0 },        // 1/4
        { 3, 1, 120.0, 4.0 / 3.0 },  // dotted
        { 3, 2, 120.0, 3.0 },        // triplet
        { 5, 0, 120.0, 0.5 },        // 1 bar
        { 0, 0, 120.0, 16.0 },       // 1/32
        { 7, 2, 120.0, 0.1875 },     // 4 bars triplet
        { 3, 0, 90.0, 1.5 },
    };

    for (const auto& c : cases)
    {
        Harness h;
        h.playHead.set (c.bpm, 100.0, false);
        h.set ("lfoDiv", (float) c.division);
        h.set ("lfoType", (float) c.type);
        h.runBlocks (2);
        // With the host stopped the synced LFO runs free at that rate. After two sub-blocks the
        // published phase, taken at the start of the last sub-block, is one sub-block's advance:
        // 64 × hz / rate.
        EXPECT_NEAR (h->lfoPhase[0].load(), 64.0 * c.hz / rate, 1e-6) << c.division << "/" << c.type;
    }
}

TEST (ModulationSources, LfoFollowsPlayingHostPosition)
{
    struct Case { const char* name; double ppq; int division; int type; double firstSubBlock; double secondSubBlock; };
    // 128-sample blocks at 120 bpm: the second sub-block starts 64 / 48000 * 2 quarter notes later.
    const double step = 64.0 / rate * 2.0;
    // While the host plays, the phase is the host position over the division length, wrapped. step
    // = 64 / 48000 × 2 = 0.002667 quarter notes, so pre-roll at -1 over a 4-beat bar gives 0.75,
    // and the second sub-block gives 1 + (-1 + step) / 4.
    const Case cases[] {
        { "1 bar at 2.5", 2.5, 5, 0, 0.625, (2.5 + step) / 4.0 },
        { "pre-roll", -1.0, 5, 0, 0.75, 1.0 + (-1.0 + step) / 4.0 },
        { "dotted quarter", 2.5, 3, 1, 2.5 / 1.5 - 1.0, (2.5 + step) / 1.5 - 1.0 },
        { "far into the song", 1000.25, 3, 0, 0.25, 0.25 + step },
    };

    for (const auto& c : cases)
    {
        Harness one (rate, 64);
        one.playHead.set (120.0, c.ppq, true);
        one.set ("lfoDiv", (float) c.division);
        one.set ("lfoType", (float) c.type);
        one.run();
        EXPECT_NEAR (one->lfoPhase[0].load(), c.firstSubBlock, 1e-5) << c.name;

        Harness two (rate, 128);
        two.playHead.set (120.0, c.ppq, true);
        two.set ("lfoDiv", (float) c.division);
        two.set ("lfoType", (float) c.type);
        two.run();
        EXPECT_NEAR (two->lfoPhase[0].load(), c.secondSubBlock, 1e-5) << c.name;
    }

    // FREE ignores the host and runs at its own rate.
    Harness free;
    free.playHead.set (120.0, 2.5, true);
    free.set ("lfoSync", 0.0f);
    free.set ("lfoRate", 0.37f);
    free.runBlocks (2);
    EXPECT_NEAR (free->lfoPhase[0].load(), 64.0 * 0.37 / rate, 1e-6);
}

TEST (ModulationSources, NoPlayHeadRunsSyncedLfoAt120)
{
    Harness h;
    // Without a play head the tempo counts as 120 bpm, and the default division then gives 2 Hz.
    h->setPlayHead (nullptr);
    h.runBlocks (2);
    EXPECT_NEAR (h->lfoPhase[0].load(), 64.0 * 2.0 / rate, 1e-6);
}

TEST (ModulationSources, BadTempoCountsAs120)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // NaN, infinite, zero and negative tempos are all treated as 120 bpm, and the LFO value must
    // stay finite.
    for (double bpm : { nan, inf, -inf, 0.0, -60.0 })
    {
        Harness h;
        h.playHead.set (bpm, 0.0, false);
        h.runBlocks (2);
        EXPECT_NEAR (h->lfoPhase[0].load(), 64.0 * 2.0 / rate, 1e-6) << bpm;
        EXPECT_TRUE (std::isfinite (h->lfoValue[0].load())) << bpm;
    }
}

TEST (ModulationSources, BadPositionCountsAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    for (double ppq : { nan, inf, -inf })
    {
        Harness h (rate, 128);
        h.playHead.set (120.0, ppq, true);
        h.run();
        // The second sub-block sits 64 samples after position 0, a quarter note lasting one cycle.
        EXPECT_NEAR (h->lfoPhase[0].load(), 64.0 / rate * 2.0, 1e-6) << ppq;
        EXPECT_TRUE (std::isfinite (h->lfoValue[0].load())) << ppq;
    }
}

TEST (ModulationSources, FreeRateStaysFiniteWithAbsurdTempo)
{
    Harness h;
    // The largest double tempo with the shortest triplet division would give a huge rate. The
    // phase must still be finite and within 0..1.
    h.playHead.set (std::numeric_limits<double>::max(), 0.0, false);
    h.set ("lfoDiv", 0.0f);
    h.set ("lfoType", 2.0f);
    h.runBlocks (3);
    EXPECT_TRUE (std::isfinite (h->lfoPhase[0].load()));
    EXPECT_GE (h->lfoPhase[0].load(), 0.0f);
    EXPECT_LE (h->lfoPhase[0].load(), 1.0f);
}

TEST (ModulationSources, ResetClearsPhasesAndEnvelopesButKeepsNotes)
{
    Harness h;
    h.run ({ noteOn (57) });
    h.runBlocks (3);
    // reset sets the phases to 0 and the envelopes to idle. The held note survives, and 57 still
    // gives a keytrack offset of 57 - 45 = 12.
    h->reset();
    h.run();
    // The phase restarted at 0 and the envelope, idle again, is not retriggered by the old note.
    EXPECT_FLOAT_EQ (h->lfoPhase[0].load(), 0.0f);
    EXPECT_EQ (h->envStage[0].load(), 0);
    EXPECT_EQ (h->currentNote.load(), 57);
    EXPECT_FLOAT_EQ (h->keytrackOffset.load(), 12.0f);
}
