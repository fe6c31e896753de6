// A state saved by the VST3 plug-in inside a host restores every parameter and every
// side-state key in a fresh instance.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/Vst3HostHelpers.h"

#include <cmath>
#include <map>

namespace
{
// Collects an element's attributes into a sorted map, so two elements compare equal whatever order
// their attributes were written in.
std::map<juce::String, juce::String> attributes (const juce::XmlElement& element)
{
    std::map<juce::String, juce::String> result;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        result[element.getAttributeName (i)] = element.getAttributeValue (i);
    return result;
}

// Maps each PARAM child's "id" attribute to its "value"; a repeated id keeps the last value, so
// the size checks further down also catch duplicated ids.
std::map<juce::String, double> paramValues (const juce::XmlElement& state)
{
    std::map<juce::String, double> result;
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        result[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return result;
}
} // namespace

TEST (Vst3State, EveryParameterAndSideStateKeyRestoresInAFreshInstance)
{
    auto original = Vst3Host::load();
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (48000.0, 512);

    // Every parameter away from its default, continuous ones at scattered positions.
    juce::Random random (2024);
    const auto& parameters = original->getParameters();
    // Walks the first 162 parameters by index; the same indices are compared against the fresh
    // instance further down.
    for (int i = 0; i < 162; ++i)
    {
        auto* p = parameters[i];
        const float defaultValue = p->getDefaultValue();
        // A continuous target lies in [0.05, 0.95), so it stays clear of both ends of the
        // normalised range.
        float target = 0.05f + 0.9f * random.nextFloat();
        if (const auto steps = p->getNumSteps(); p->isDiscrete() && steps > 1)
        {
            // For a discrete parameter the chosen step is never the default one: with 4 steps and
            // a default of 0, defaultStep is 0 and step is (1 + nextInt (3)) % 4, so one of 1, 2
            // or 3, and target becomes step / 3.
            const int defaultStep = juce::roundToInt (defaultValue * (float) (steps - 1));
            const int step = (defaultStep + 1 + random.nextInt (steps - 1)) % steps;
            target = (float) step / (float) (steps - 1);
        }
        p->setValueNotifyingHost (target);
    }
    Vst3Host::processSilence (*original, 512);

    // Side state of every kind, placed through the host as a project would bring it.
    juce::MemoryBlock first;
    original->getStateInformation (first);
    auto edited = Vst3Host::pluginStateXml (first);
    ASSERT_NE (edited, nullptr);
    // The side-state keys are attributes of the UI child of the plug-in's XML, which the edits
    // below rewrite before it goes back in.
    auto* ui = edited->getChildByName ("UI");
    ASSERT_NE (ui, nullptr);

    juce::StringArray voicing;
    for (int band = 0; band < 48; ++band)
        voicing.add (juce::String ((float) band / 47.0f, 3));
    ui->setAttribute ("lfoShape_2", "0,0.2,0;0.4,1,0.3;1,0,-0.2");
    ui->setAttribute ("voicing_3", voicing.joinIntoString (","));
    ui->setAttribute ("modBip_output_2", 1);
    ui->setAttribute ("modBip_freq", 1);
    ui->setAttribute ("envBip_damping_3", 1);
    ui->setAttribute ("lock_freq_3", 1);
    ui->setAttribute ("lock_mix", 0);
    ui->setAttribute ("comb", 2);
    ui->setAttribute ("presetName", "HOST ROUND TRIP");
    ui->setAttribute ("genCount", 41);
    ui->setAttribute ("uiScale", 1.25);
    ui->setAttribute ("modPage", 1);

    const auto injected = Vst3Host::hostStateWithPluginXml (*edited);
    original->setStateInformation (injected.getData(), (int) injected.getSize());
    Vst3Host::processSilence (*original, 512);

    // The state the plug-in itself saves, restored in a fresh instance.
    juce::MemoryBlock saved;
    original->getStateInformation (saved);
    const auto savedXml = Vst3Host::pluginStateXml (saved);
    ASSERT_NE (savedXml, nullptr);
    ASSERT_NE (savedXml->getChildByName ("UI"), nullptr);
    // The plug-in's own save must carry exactly the injected UI attributes, no more and no fewer,
    // each with the same text.
    EXPECT_EQ (attributes (*savedXml->getChildByName ("UI")), attributes (*ui));

    auto fresh = Vst3Host::load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < 162; ++i)
    {
        auto* before = parameters[i];
        auto* after = fresh->getParameters()[i];
        EXPECT_NEAR (after->getValue(), before->getValue(), 1.0e-5f) << before->getName (100);
        // Every parameter was moved off its default above, so this shows each value came from the
        // state rather than matching by chance.
        EXPECT_NE (after->getValue(), after->getDefaultValue()) << before->getName (100);
    }

    juce::MemoryBlock resaved;
    fresh->getStateInformation (resaved);
    const auto restored = Vst3Host::pluginStateXml (resaved);
    ASSERT_NE (restored, nullptr);
    ASSERT_NE (restored->getChildByName ("UI"), nullptr);
    EXPECT_EQ (attributes (*restored->getChildByName ("UI")), attributes (*ui));

    const auto savedValues = paramValues (*savedXml);
    const auto restoredValues = paramValues (*restored);
    // 162 map entries also means no two PARAM elements shared an id.
    ASSERT_EQ (savedValues.size(), 162u);
    ASSERT_EQ (restoredValues.size(), 162u);
    for (const auto& [id, value] : savedValues)
    {
        ASSERT_EQ (restoredValues.count (id), 1u) << id;
        // The tolerance is relative above 1: a value of 2000 may differ by 0.002, one of 0.5 by
        // 0.000001.
        EXPECT_NEAR (restoredValues.at (id), value, 1.0e-6 * std::max (1.0, std::abs (value))) << id;
    }
}
