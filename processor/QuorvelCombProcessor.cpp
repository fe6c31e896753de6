#include "processor/QuorvelCombProcessor.h"

QuorvelCombProcessor::QuorvelCombProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "QuorvelComb", createLayout())
{
    bypassValue = parameters.getRawParameterValue ("bypass");

    for (auto* p : getParameters())
        p->addListener (this);
}

QuorvelCombProcessor::~QuorvelCombProcessor()
{
    for (auto* p : getParameters())
        p->removeListener (this);
}

const juce::String QuorvelCombProcessor::getName() const { return "Quorvel Comb"; }

void QuorvelCombProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void QuorvelCombProcessor::releaseResources() {}

void QuorvelCombProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

double QuorvelCombProcessor::getTailLengthSeconds() const { return 10.0; }
bool QuorvelCombProcessor::acceptsMidi() const { return true; }
bool QuorvelCombProcessor::producesMidi() const { return false; }
void QuorvelCombProcessor::reset() { engine.reset(); }

juce::AudioProcessorParameter* QuorvelCombProcessor::getBypassParameter() const
{
    return parameters.getParameter ("bypass");
}

juce::AudioProcessorEditor* QuorvelCombProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool QuorvelCombProcessor::hasEditor() const { return true; }
int QuorvelCombProcessor::getNumPrograms() { return 1; }
int QuorvelCombProcessor::getCurrentProgram() { return 0; }
void QuorvelCombProcessor::setCurrentProgram (int) {}
const juce::String QuorvelCombProcessor::getProgramName (int) { return {}; }
void QuorvelCombProcessor::changeProgramName (int, const juce::String&) {}

void QuorvelCombProcessor::getStateInformation (juce::MemoryBlock&) {}
void QuorvelCombProcessor::setStateInformation (const void*, int) {}

bool QuorvelCombProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void QuorvelCombProcessor::parameterGestureChanged (int, bool) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvelCombProcessor();
}
