#pragma once

#include "engine/CombCount.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

class QuorvelCombProcessor;

// One change to the side state. It holds the undo lock for its length (a state restore may
// run on a host thread meanwhile) and, when it ends, hands the audio thread what it reads of
// the keys written: the LFO tables, the voicing curves and the bipolar flags. Every writer
// of the side state goes through one, so the engine never plays a curve the panel does not
// show. Message thread, or the host's thread during a state restore; never the audio thread.
class SideStateWrite
{
public:
    explicit SideStateWrite (QuorvelCombProcessor& processor);
    ~SideStateWrite();

    void set (const juce::Identifier& key, const juce::var& value);
    void remove (const juce::Identifier& key);
    bool has (const juce::Identifier& key) const;

    // The whole tree was or may have been replaced (construction, a state restore, an undo
    // step): everything the audio thread reads is handed over again.
    void replacesEverything();

    SideStateWrite (const SideStateWrite&) = delete;
    SideStateWrite& operator= (const SideStateWrite&) = delete;

private:
    void note (const juce::Identifier& key);
    void publish();

    QuorvelCombProcessor& processor;
    const juce::ScopedLock lock;
    std::array<bool, combCount> lfoTables {};
    std::array<bool, combCount> voicings {};
    bool bipolarFlags = false;
};
