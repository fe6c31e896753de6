/*
 * Holds the rules for the MIDI note stack, the LFOs and the envelopes as plain functions, and the
 * processor members that drive them. handleMidiMessage changes the held-note stack, currentNote,
 * noteOnCounter and pitchBend, then publishes a new keytrack offset. advanceEnvelope later
 * compares noteOnCounter with each envelope's answeredNoteOns to retrigger, and reads
 * heldNoteCount to release. advanceLfo keeps one phase per comb in lfoPhases, taken from the host
 * position or stepped freely, and stores the phase and value for reading elsewhere.
 */
#include "engine/ModulationSources.h"

#include "processor/QuorvelCombProcessor.h"

#include <algorithm>
#include <cmath>

namespace qc
{
// Only the first match is removed; shifting the later notes down keeps the order oldest first. An
// absent note leaves count unchanged.
void releaseHeldNote (int* notes, int& count, int note) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (notes[i] != note)
            continue;

        for (int j = i + 1; j < count; ++j)
            notes[j - 1] = notes[j];

        --count;
        return;
    }
}

void pressHeldNote (int* notes, int& count, int note) noexcept
{
    // Removing the note first means a repeated press moves it to the top instead of holding it
    // twice.
    releaseHeldNote (notes, count, note);

    // A full stack loses index 0, the oldest: with 16 held, count drops to 15 and the new note
    // lands at index 15.
    if (count >= maxHeldNotes)
    {
        for (int j = 1; j < count; ++j)
            notes[j - 1] = notes[j];

        count = maxHeldNotes - 1;
    }

    notes[count++] = note;
}

float pitchBendSemitones (int wheelValue) noexcept
{
    // 8192 gives 0, 0 gives -2, and 16383 gives 2 * 8191 / 8192.
    return 2.0f * (float) (wheelValue - 8192) / 8192.0f;
}

float keytrackOffset (int currentNote, float bendSemitones) noexcept
{
    // For example, note 57 with a bend of +1 gives 13.
    return (currentNote < 0 ? 0.0f : (float) (currentNote - 45)) + bendSemitones;
}

double lfoNoteBeats (int divisionIndex, int typeIndex) noexcept
{
    static constexpr double beatsPerDivision[] = { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };
    // The clamp keeps the index inside the eight-entry table. For example, index 3 (one beat) with
    // type 2 gives 0.667 beats.
    double beats = beatsPerDivision[std::clamp (divisionIndex, 0, 7)];

    if (typeIndex == 1)
        beats *= 1.5;
    else if (typeIndex == 2)
        beats = beats * 2.0 / 3.0;

    return beats;
}

double syncedLfoPhase (double positionQuarterNotes, double beats) noexcept
{
    // fmod keeps the sign of its first operand, so a pre-roll value of -0.25 comes out as -0.25
    // and is lifted to 0.75.
    double phase = std::fmod (positionQuarterNotes / beats, 1.0);
    if (! std::isfinite (phase))
        return 0.0;
    if (phase < 0.0)
        phase += 1.0;
    return phase;
}

double advanceFreeLfoPhase (double phase, int numSamples, double rateHz, double sampleRate) noexcept
{
    // Samples times rate over sample rate counts cycles: 512 samples at 2 Hz and 48 kHz add about
    // 0.0213.
    const double next = std::fmod ((double) numSamples * rateHz / sampleRate + phase, 1.0);
    // An absurd tempo can overflow the step; a phase that is not a number would stick forever.
    return std::isfinite (next) ? next : 0.0;
}

void gateEnvelope (int& stage, std::uint32_t& answeredNoteOns, std::uint32_t noteOnCounter, bool anyNoteHeld) noexcept
{
    // Comparing counters rather than reading a flag means any number of note-ons between calls
    // gives one retrigger. The level is not reset.
    if (noteOnCounter != answeredNoteOns)
    {
        answeredNoteOns = noteOnCounter;
        stage = envelopeAttack;
    }
    else if (! anyNoteHeld && (stage == envelopeAttack || stage == envelopeDecay || stage == envelopeSustain))
    {
        stage = envelopeRelease;
    }
}

float stepEnvelope (float& level, int& stage, double dtMs, const EnvelopeSettings& settings) noexcept
{
    const float sustain = settings.sustain;

    switch (stage)
    {
        case envelopeAttack:
            // A linear ramp: with attackMs 10, each millisecond adds 0.1. The 0.5 ms floor keeps
            // the divisor above zero.
            level += (float) (dtMs / std::max (settings.attackMs, 0.5f));
            if (level >= 1.0f)
            {
                level = 1.0f;
                stage = envelopeDecay;
            }
            break;

        case envelopeDecay:
            // exp(-4.6) is about 0.01, so the gap to sustain shrinks to about 1% over decayMs. The
            // level snaps once within 0.001.
            level = (float) (sustain + (level - sustain) * std::exp (-4.6 * dtMs / std::max (settings.decayMs, 1.0f)));
            if (std::abs (level - sustain) < 0.001f)
            {
                level = sustain;
                stage = envelopeSustain;
            }
            break;

        case envelopeSustain:
            level = sustain;
            break;

        case envelopeRelease:
            // Release shrinks the level to about 1% per releaseMs and ends at idle below 0.0005.
            level = (float) (level * std::exp (-4.6 * dtMs / std::max (settings.releaseMs, 1.0f)));
            if (level < 0.0005f)
            {
                level = 0.0f;
                stage = envelopeIdle;
            }
            break;

        // Idle and any unknown stage output 0.
        default:
            level = 0.0f;
            break;
    }

    return level;
}
} // namespace qc

//==============================================================================
void QuorvelCombProcessor::handleMidiMessage (const juce::MidiMessage& message) noexcept
{
    handleMidiMessage (message.getRawData(), message.getRawDataSize());
}

void QuorvelCombProcessor::handleMidiMessage (const juce::uint8* data, int numBytes) noexcept
{
    // Only channel messages of up to three bytes matter here; system exclusive and
    // the rest are skipped without being copied.
    if (data == nullptr || numBytes < 2 || data[0] < 0x80 || data[0] >= 0xf0)
        return;

    const int type = data[0] & 0xf0;
    const int first = data[1] & 0x7f;
    const int second = numBytes >= 3 ? (data[2] & 0x7f) : 0;

    // A note-on with velocity 0 falls through to the release branch.
    if (type == 0x90 && second > 0)
    {
        qc::pressHeldNote (heldNotes.data(), heldNoteCount, first);
        currentNote.store (first);
        ++noteOnCounter;
    }
    else if (type == 0x80 || type == 0x90)
    {
        qc::releaseHeldNote (heldNotes.data(), heldNoteCount, first);
        // An empty stack leaves currentNote on the last note, so the keytrack offset holds through
        // the release.
        if (heldNoteCount > 0)
            currentNote.store (heldNotes[(size_t) heldNoteCount - 1]);
    }
    else if (type == 0xb0 && (first == 123 || first == 120))
    {
        heldNoteCount = 0;
    }
    else if (type == 0xe0 && numBytes >= 3)
    {
        // The first data byte is the low seven bits and the second is the high seven.
        pitchBend = qc::pitchBendSemitones (first | (second << 7));
    }
    else
    {
        // Other messages leave the keytrack offset untouched.
        return;
    }

    keytrackOffset.store (qc::keytrackOffset (currentNote.load(), pitchBend));
}

float QuorvelCombProcessor::advanceLfo (int comb, int numSamples, double positionQuarterNotes,
                                        bool hostPlaying, double bpm) noexcept
{
    const auto& access = combAccess[(size_t) comb];
    const bool synced = access.lfoSync->load() > 0.5f;
    const double beats = qc::lfoNoteBeats ((int) access.lfoDiv->load(), (int) access.lfoType->load());
    double& storedPhase = lfoPhases[(size_t) comb];

    double phase;
    if (hostPlaying && synced)
    {
        phase = qc::syncedLfoPhase (positionQuarterNotes, beats);
        // The synced phase is stored, so that when the host stops, free running continues from
        // there.
        storedPhase = phase;
    }
    else
    {
        // When synced but the host is not playing, the rate comes from the tempo: 120 bpm over 1
        // beat gives 2 Hz.
        const double rate = synced ? (bpm / 60.0) / beats : (double) access.lfoRate->load();
        phase = storedPhase < 0.0 ? storedPhase + 1.0 : storedPhase;
        storedPhase = qc::advanceFreeLfoPhase (phase, numSamples, rate, getSampleRate());
    }

    // The table is read at the phase at the start of the sub-block; the stepped phase is used on
    // the next call.
    const auto p = (float) phase;
    const float value = readLfoTable (comb, p);

    lfoPhase[(size_t) comb].store (p);
    lfoValue[(size_t) comb].store (value);
    return value;
}

float QuorvelCombProcessor::advanceEnvelope (int comb, int numSamples) noexcept
{
    const auto& access = combAccess[(size_t) comb];
    auto& envelope = envelopes[(size_t) comb];

    qc::gateEnvelope (envelope.stage, envelope.answeredNoteOns, noteOnCounter, heldNoteCount > 0);

    const qc::EnvelopeSettings settings { access.envAttack->load(), access.envDecay->load(),
                                          access.envSustain->load(), access.envRelease->load() };
    const double dtMs = (double) numSamples / getSampleRate() * 1000.0;
    const float level = qc::stepEnvelope (envelope.level, envelope.stage, dtMs, settings);

    envLevel[(size_t) comb].store (level);
    envStage[(size_t) comb].store (envelope.stage);
    return level;
}
