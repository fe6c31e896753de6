#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// A modulation target: the parameter a depth moves and the raw value of the comb's LFO
// depth on it. The ninth target of every comb is the one global "output".
struct ModTarget
{
    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<float>* depth = nullptr;
};

// One comb's parameters as the audio thread reads them: pointers fetched once by the
// processor's constructor, so nothing on the audio path looks a parameter up by ID.
// Raw values are plain values (Hz, fractions, counts, choice indices as floats).
struct CombParameterAccess
{
    std::atomic<float>* freq = nullptr;
    std::atomic<float>* feedback = nullptr;
    std::atomic<float>* damping = nullptr;
    std::atomic<float>* density = nullptr;
    std::atomic<float>* spread = nullptr;
    std::atomic<float>* stereo = nullptr;
    std::atomic<float>* drift = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* genome = nullptr;
    std::atomic<float>* stretch = nullptr;
    std::atomic<float>* coupling = nullptr;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* disperse = nullptr;
    std::atomic<float>* loopHp = nullptr;
    std::atomic<float>* bend = nullptr;
    std::atomic<float>* shift = nullptr;
    std::atomic<float>* crush = nullptr;
    std::atomic<float>* duck = nullptr;
    std::atomic<float>* tilt = nullptr;
    std::atomic<float>* lfoRate = nullptr;
    std::atomic<float>* lfoSync = nullptr;
    std::atomic<float>* lfoDiv = nullptr;
    std::atomic<float>* lfoType = nullptr;
    std::atomic<float>* on = nullptr;
    std::atomic<float>* keytrack = nullptr;
    std::atomic<float>* envAttack = nullptr;
    std::atomic<float>* envDecay = nullptr;
    std::atomic<float>* envSustain = nullptr;
    std::atomic<float>* envRelease = nullptr;
    std::atomic<float>* dispAmount = nullptr;
    std::atomic<float>* dispFreq = nullptr;
    std::atomic<float>* dispSpread = nullptr;
    std::atomic<float>* dispZap = nullptr;
    std::atomic<float>* dispPost = nullptr;

    // Indexed like modTargetIds.
    std::array<ModTarget, 9> modTargets {};
    std::array<std::atomic<bool>, 9> modBipolar {}; // LFO depth acts both ways
    std::array<std::atomic<float>*, 9> envDepths {};

    // A raw-value field, as the parameter table names it: each field above has one row
    // there (processor/ParameterTable.h), from which the constructor fills it.
    using RawValue = std::atomic<float>* CombParameterAccess::*;
};
