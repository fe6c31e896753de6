#include "processor/QuorvelCombProcessor.h"
#include "editor/QuorvelCombEditor.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"

QuorvelCombProcessor::QuorvelCombProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "QuorvelComb", createLayout())
{
    writeSideStateDefaults();

    for (int comb = 0; comb < combCount; ++comb)
    {
        auto& access = combAccess[(size_t) comb];

        qcparam::forEachCombRow ([&] (const qcparam::Row& row)
        {
            if (row.rawValue != nullptr)
                access.*row.rawValue = getCombRawParameterValue (comb, row.id);
        });

        for (size_t t = 0; t < modTargetIds.size(); ++t)
        {
            const juce::String target (modTargetIds[t]);
            const auto targetId = (int) t == globalModTargetIndex ? target : perCombParameterId (comb, target);

            access.modTargets[t].parameter = parameters.getParameter (targetId);
            access.modTargets[t].depth = getCombRawParameterValue (comb, qcparam::lfoDepthPrefix + target);
            access.envDepths[t] = getCombRawParameterValue (comb, qcparam::envDepthPrefix + target);
        }
    }

    outputValue = parameters.getRawParameterValue ("output");
    clipValue = parameters.getRawParameterValue ("clip");
    autogainValue = parameters.getRawParameterValue ("autogain");
    tailValue = parameters.getRawParameterValue ("tail");
    bypassValue = parameters.getRawParameterValue ("bypass");

    // Last, so that nothing above reports a gesture.
    for (auto* parameter : getParameters())
        parameter->addListener (this);
}

void QuorvelCombProcessor::writeSideStateDefaults()
{
    // Every comb's mix knob starts locked. The write hands the audio thread the stored LFO
    // tables, voicing curves and bipolar flags.
    SideStateWrite defaults (*this);
    for (int comb = 0; comb < combCount; ++comb)
        if (const auto key = qc::sidestate::lockKey (perCombParameterId (comb, "mix")); ! defaults.has (key))
            defaults.set (key, true);
    if (! defaults.has (qc::sidestate::presetName))
        defaults.set (qc::sidestate::presetName, "INIT");
    defaults.replacesEverything();
}

QuorvelCombProcessor::~QuorvelCombProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

std::atomic<float>* QuorvelCombProcessor::getCombRawParameterValue (int comb, const juce::String& baseId) const
{
    return parameters.getRawParameterValue (perCombParameterId (comb, baseId));
}

const juce::String QuorvelCombProcessor::getName() const { return "Quorvel Comb"; }

void QuorvelCombProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    // Start at the current bypass state: playback never begins with a fade.
    bypassRamp = bypassValue->load() > 0.5f ? 1.0f : 0.0f;
    needsClear = false;
}

void QuorvelCombProcessor::releaseResources() {}

double QuorvelCombProcessor::getTailLengthSeconds() const { return 10.0; }
bool QuorvelCombProcessor::acceptsMidi() const { return true; }
bool QuorvelCombProcessor::producesMidi() const { return false; }

void QuorvelCombProcessor::reset()
{
    engine.reset();

    lfoPhases.fill (0.0);

    // The note-on counter each envelope last answered stays, so no old note restarts it.
    for (auto& envelope : envelopes)
    {
        envelope.level = 0.0f;
        envelope.stage = 0;
    }
}

juce::AudioProcessorParameter* QuorvelCombProcessor::getBypassParameter() const
{
    // The VST3 wrapper asks for this on the audio thread every block: answer by the
    // fixed host index of "bypass" rather than by searching the tree for its ID.
    return getParameters()[bypassParameterIndex];
}

juce::AudioProcessorEditor* QuorvelCombProcessor::createEditor()
{
    return new QuorvelCombEditor (*this);
}

bool QuorvelCombProcessor::hasEditor() const { return true; }
int QuorvelCombProcessor::getNumPrograms() { return 1; }
int QuorvelCombProcessor::getCurrentProgram() { return 0; }
void QuorvelCombProcessor::setCurrentProgram (int) {}
const juce::String QuorvelCombProcessor::getProgramName (int) { return {}; }
void QuorvelCombProcessor::changeProgramName (int, const juce::String&) {}

bool QuorvelCombProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}
