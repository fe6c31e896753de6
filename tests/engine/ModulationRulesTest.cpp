/*
 * Tests the modulation rules in ModulationSources as free functions, with no processor: the
 * held-note stack, pitch bend and keytrack offset, LFO note lengths, free-running and host-synced
 * LFO phase, the envelope gate and per-step envelope levels. The note-stack helpers run press and
 * release steps through pressHeldNote and releaseHeldNote. These work on a fixed array of
 * maxHeldNotes and a separate count that they update in place. Each test is a table of cases
 * checked in one loop.
 */
#include <gtest/gtest.h>

#include "engine/ModulationSources.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// One stack step: press adds the note, otherwise the note is released.
struct NoteStep
{
    bool press;
    int note;
};

struct NoteStackCase
{
    const char* name;
    std::vector<NoteStep> steps;
    std::vector<int> held;
};

// The array starts zeroed and count at 0. Only the first count entries are returned, oldest first,
// since the cases list the newest note last.
std::vector<int> runNoteSteps (const std::vector<NoteStep>& steps)
{
    std::array<int, qc::maxHeldNotes> notes {};
    int count = 0;
    for (const auto& s : steps)
    {
        if (s.press)
            qc::pressHeldNote (notes.data(), count, s.note);
        else
            qc::releaseHeldNote (notes.data(), count, s.note);
    }
    return { notes.begin(), notes.begin() + count };
}

// Presses the notes first to first + howMany - 1 in rising order.
std::vector<NoteStep> pressRange (int first, int howMany)
{
    std::vector<NoteStep> steps;
    for (int i = 0; i < howMany; ++i)
        steps.push_back ({ true, first + i });
    return steps;
}

// The same notes as pressRange, in the form the expected held lists take.
std::vector<int> range (int first, int howMany)
{
    std::vector<int> v;
    for (int i = 0; i < howMany; ++i)
        v.push_back (first + i);
    return v;
}
} // namespace

TEST (ModulationRules, NoteStackKeepsNewestSixteenInOrder)
{
    // Seventeen presses of 40..56 overflow the sixteen slots, so 40 is dropped. releaseNewest then
    // also releases 56, leaving 41..55.
    auto seventeen = pressRange (40, 17);
    auto releaseNewest = seventeen;
    releaseNewest.push_back ({ false, 56 });

    // Pressing a held note again moves it to the newest place instead of adding a second entry. A
    // note-off for a note that is not held changes nothing.
    const std::vector<NoteStackCase> cases {
        { "one note", { { true, 60 } }, { 60 } },
        { "sixteen fit", pressRange (40, 16), range (40, 16) },
        { "oldest dropped at seventeen", seventeen, range (41, 16) },
        { "release newest", releaseNewest, range (41, 15) },
        { "same note twice moves to top", { { true, 60 }, { true, 62 }, { true, 60 } }, { 62, 60 } },
        { "unknown note-off", { { true, 60 }, { false, 61 } }, { 60 } },
        { "release middle", { { true, 60 }, { true, 62 }, { true, 64 }, { false, 62 } }, { 60, 64 } },
        { "release all", { { true, 60 }, { false, 60 } }, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (runNoteSteps (c.steps), c.held) << c.name;
}

TEST (ModulationRules, PitchBendAndKeytrackOffset)
{
    // Bend values 0..16383 centre on 8192 with a range of ±2 semitones. 0 gives -2, and the top
    // value 16383 gives only (16383 - 8192) / 8192 × 2 = 1.99976.
    EXPECT_FLOAT_EQ (qc::pitchBendSemitones (8192), 0.0f);
    EXPECT_FLOAT_EQ (qc::pitchBendSemitones (0), -2.0f);
    EXPECT_NEAR (qc::pitchBendSemitones (16383), 1.99976f, 1e-5f);

    // The offset is the note minus 45 plus the bend. 57 gives 12, and 33 with a -2 bend gives -12
    // - 2 = -14.
    EXPECT_FLOAT_EQ (qc::keytrackOffset (45, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (qc::keytrackOffset (57, 0.0f), 12.0f);
    EXPECT_FLOAT_EQ (qc::keytrackOffset (33, -2.0f), -14.0f);
    EXPECT_FLOAT_EQ (qc::keytrackOffset (-1, 1.5f), 1.5f); // no note yet: bend alone
}

TEST (ModulationRules, LfoNoteLengths)
{
    // Divisions 0..7 double from 0.125 to 16 beats. Type 1 multiplies by 1.5 and type 2 by 2/3, so
    // a dotted 1 bar is 4 × 1.5 = 6. Divisions outside 0..7 are held to the ends.
    struct Case { int div, type; double beats; };
    const Case cases[] {
        { 0, 0, 0.125 }, { 1, 0, 0.25 }, { 2, 0, 0.5 }, { 3, 0, 1.0 },
        { 4, 0, 2.0 }, { 5, 0, 4.0 }, { 6, 0, 8.0 }, { 7, 0, 16.0 },
        { 3, 1, 1.5 }, { 3, 2, 2.0 / 3.0 }, { 5, 1, 6.0 }, { 0, 2, 0.125 * 2.0 / 3.0 },
        { -4, 0, 0.125 }, { 12, 0, 16.0 }, // held to the list
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (qc::lfoNoteBeats (c.div, c.type), c.beats) << c.div << "/" << c.type;
}

TEST (ModulationRules, FreeRunningPhaseWraps)
{
    // "1/4" at 120 bpm: 2 Hz, so one second of 48 kHz is two whole cycles.
    const double rate = (120.0 / 60.0) / qc::lfoNoteBeats (3, 0);
    EXPECT_DOUBLE_EQ (rate, 2.0);
    // A full second at 2 Hz is two whole cycles, so 0.25 returns to 0.25. 2400 samples are 0.05 s,
    // or 0.1 cycle, which takes 0.9 to 1.0 and wraps to 0. 64 samples at 1 Hz and 64 kHz advance
    // 0.001.
    EXPECT_NEAR (qc::advanceFreeLfoPhase (0.25, 48000, rate, 48000.0), 0.25, 1e-12);
    EXPECT_NEAR (qc::advanceFreeLfoPhase (0.9, 2400, rate, 48000.0), 0.0, 1e-12);
    EXPECT_NEAR (qc::advanceFreeLfoPhase (0.0, 64, 1.0, 64000.0), 0.001, 1e-12);
}

TEST (ModulationRules, SyncedPhaseFollowsPosition)
{
    // The phase is the position divided by the cycle length in beats, wrapped. 2.5 / 4 = 0.625, 5
    // / 4 = 1.25 wraps to 0.25, and -1 / 4 = -0.25 wraps to 0.75.
    EXPECT_DOUBLE_EQ (qc::syncedLfoPhase (2.5, 4.0), 0.625);
    EXPECT_DOUBLE_EQ (qc::syncedLfoPhase (5.0, 4.0), 0.25);
    EXPECT_DOUBLE_EQ (qc::syncedLfoPhase (-1.0, 4.0), 0.75); // pre-roll
    // Small negative, large negative and very large positions must all still give a phase within
    // 0..1.
    for (double pos : { -0.001, -3.9, -123.456, 1.0e9 })
    {
        const double p = qc::syncedLfoPhase (pos, 1.5);
        EXPECT_GE (p, 0.0) << pos;
        EXPECT_LE (p, 1.0) << pos;
    }
}

TEST (ModulationRules, EnvelopeGate)
{
    // A counter different from answered is a note-on: the stage goes to attack and answered takes
    // the counter, even when the counter wrapped from 0xffffffff to 0. That note-on wins over a
    // note that is no longer held in the same call. With no new note-on, a note that is not held
    // moves attack or sustain to release, and idle stays idle.
    struct Case { const char* name; int stage; std::uint32_t answered, counter; bool held; int stageAfter; std::uint32_t answeredAfter; };
    const Case cases[] {
        { "new note-on attacks", qc::envelopeIdle, 0, 1, true, qc::envelopeAttack, 1 },
        { "retrigger during release", qc::envelopeRelease, 3, 4, false, qc::envelopeAttack, 4 },
        { "note-on and off in one sub-block", qc::envelopeIdle, 0, 1, false, qc::envelopeAttack, 1 },
        { "released during attack", qc::envelopeAttack, 1, 1, false, qc::envelopeRelease, 1 },
        { "released during sustain", qc::envelopeSustain, 1, 1, false, qc::envelopeRelease, 1 },
        { "held sustain stays", qc::envelopeSustain, 1, 1, true, qc::envelopeSustain, 1 },
        { "idle stays idle", qc::envelopeIdle, 1, 1, false, qc::envelopeIdle, 1 },
        { "counter wrap still a note-on", qc::envelopeIdle, 0xffffffffu, 0u, true, qc::envelopeAttack, 0 },
    };
    for (const auto& c : cases)
    {
        int stage = c.stage;
        std::uint32_t answered = c.answered;
        qc::gateEnvelope (stage, answered, c.counter, c.held);
        EXPECT_EQ (stage, c.stageAfter) << c.name;
        EXPECT_EQ (answered, c.answeredAfter) << c.name;
    }
}

TEST (ModulationRules, DefaultEnvelopeLevelsPerSubBlock)
{
    // 64 samples at 48 kHz: 4/3 ms per sub-block; attack 5 ms, decay 300 ms to 0.5.
    const double dt = 64.0 / 48000.0 * 1000.0;
    const qc::EnvelopeSettings settings;
    float level = 0.0f;
    int stage = qc::envelopeAttack;

    // Attack rises by dt / 5 ms = 0.266667 per step. The fourth step would reach 1.0667, is held
    // to 1, and moves the stage to decay.
    const float attack[] { 0.266667f, 0.533333f, 0.8f, 1.0f };
    for (float expected : attack)
        EXPECT_NEAR (qc::stepEnvelope (level, stage, dt, settings), expected, 1e-5f);
    EXPECT_EQ (stage, qc::envelopeDecay);

    // k steps into the decay the level is 0.5 × exp(-4.6 k dt / 300) above sustain, so after the
    // full 300 ms only exp(-4.6), about 1 %, of the gap is left.
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR (qc::stepEnvelope (level, stage, dt, settings),
                     0.5 + 0.5 * std::exp (-4.6 * k * dt / 300.0), 1e-5) << k;

    // 99 % of the way after the decay time, then held at the sustain level.
    for (int k = 0; k < 1000 && stage == qc::envelopeDecay; ++k)
        qc::stepEnvelope (level, stage, dt, settings);
    EXPECT_EQ (stage, qc::envelopeSustain);
    EXPECT_FLOAT_EQ (level, 0.5f);

    stage = qc::envelopeRelease;
    // Release decays from the current level toward 0 with the 400 ms release time, and ends in
    // idle with the level exactly 0.
    EXPECT_NEAR (qc::stepEnvelope (level, stage, dt, settings), 0.5 * std::exp (-4.6 * dt / 400.0), 1e-6);
    for (int k = 0; k < 100000 && stage == qc::envelopeRelease; ++k)
        qc::stepEnvelope (level, stage, dt, settings);
    EXPECT_EQ (stage, qc::envelopeIdle);
    EXPECT_EQ (level, 0.0f);
}

TEST (ModulationRules, EnvelopeTimeFloorsAndFullSustain)
{
    const double dt = 0.5; // ms
    // Settings are given in the order attack ms, decay ms, sustain level, release ms, as the case
    // names show.
    struct Case { const char* name; qc::EnvelopeSettings s; int stage; float level; float expected; int stageAfter; };
    // With dt 0.5 ms, an attack of 0.2 ms held to 0.5 ms reaches the top in one step, and a 1 ms
    // attack gets halfway. Decay and release times held to 1 ms leave exp(-4.6 × 0.5 / 1) =
    // exp(-2.3) of the gap. In sustain the level jumps to a changed sustain value, and idle gives
    // 0 whatever the level.
    const Case cases[] {
        { "attack 0.2 ms acts as 0.5 ms", { 0.2f, 300.0f, 0.5f, 400.0f }, qc::envelopeAttack, 0.0f, 1.0f, qc::envelopeDecay },
        { "attack 1 ms half way", { 1.0f, 300.0f, 0.5f, 400.0f }, qc::envelopeAttack, 0.0f, 0.5f, qc::envelopeAttack },
        { "decay below 1 ms acts as 1 ms", { 5.0f, 0.1f, 0.0f, 400.0f }, qc::envelopeDecay, 1.0f, (float) std::exp (-2.3), qc::envelopeDecay },
        { "release below 1 ms acts as 1 ms", { 5.0f, 300.0f, 0.5f, 0.0f }, qc::envelopeRelease, 1.0f, (float) std::exp (-2.3), qc::envelopeRelease },
        { "sustain 1 ends the decay at once", { 5.0f, 300.0f, 1.0f, 400.0f }, qc::envelopeDecay, 1.0f, 1.0f, qc::envelopeSustain },
        { "sustain follows the knob", { 5.0f, 300.0f, 0.8f, 400.0f }, qc::envelopeSustain, 0.5f, 0.8f, qc::envelopeSustain },
        { "idle is silent", {}, qc::envelopeIdle, 0.3f, 0.0f, qc::envelopeIdle },
    };
    for (const auto& c : cases)
    {
        float level = c.level;
        int stage = c.stage;
        EXPECT_NEAR (qc::stepEnvelope (level, stage, dt, c.s), c.expected, 1e-6f) << c.name;
        EXPECT_EQ (stage, c.stageAfter) << c.name;
    }
}
