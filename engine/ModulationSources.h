#pragma once

#include <cstdint>

// The rules behind the MIDI note stack, the LFOs and the envelopes, kept as plain
// functions so the processor's audio-thread members stay thin and the rules can be
// checked without a host.
namespace qc
{
constexpr int maxHeldNotes = 16;

// Held notes, oldest first. Pressing a held note moves it to the top; a full
// stack drops its oldest note.
void pressHeldNote (int* notes, int& count, int note) noexcept;
// Removes the note when it is held; later notes move down one place.
void releaseHeldNote (int* notes, int& count, int note) noexcept;

// 14-bit wheel value (0..16383) to semitones, -2 .. +1.99976.
float pitchBendSemitones (int wheelValue) noexcept;
// Note 45 (A2) is the keytrack centre; before any note only the bend counts.
float keytrackOffset (int currentNote, float bendSemitones) noexcept;

// Length of one LFO cycle in quarter notes for an "lfoDiv" and "lfoType" choice.
double lfoNoteBeats (int divisionIndex, int typeIndex) noexcept;
// Phase locked to the host position; pre-roll positions still land in 0..1.
double syncedLfoPhase (double positionQuarterNotes, double beats) noexcept;
// Phase after a free-running sub-block of numSamples at rateHz.
double advanceFreeLfoPhase (double phase, int numSamples, double rateHz, double sampleRate) noexcept;

enum EnvelopeStage : int
{
    envelopeIdle = 0,
    envelopeAttack = 1,
    envelopeDecay = 2,
    envelopeSustain = 3,
    envelopeRelease = 4
};

struct EnvelopeSettings
{
    float attackMs = 5.0f;
    float decayMs = 300.0f;
    float sustain = 0.5f;
    float releaseMs = 400.0f;
};

// Start of a sub-block: a note-on counter that moved retriggers the attack from the
// current level; with no note held, a sounding envelope goes to release.
void gateEnvelope (int& stage, std::uint32_t& answeredNoteOns, std::uint32_t noteOnCounter, bool anyNoteHeld) noexcept;
// Moves the level through one sub-block of dtMs milliseconds; returns the new level.
float stepEnvelope (float& level, int& stage, double dtMs, const EnvelopeSettings& settings) noexcept;
} // namespace qc
