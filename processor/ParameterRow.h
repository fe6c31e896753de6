#pragma once

#include "engine/CombSettings.h"
#include "processor/CombParameterAccess.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

// How one host parameter is described: everything the layout, the processor's raw-value
// records, the snapshots and the generator need to know about it, in one row.
namespace qcparam
{
enum class Kind
{
    floating,
    choice,
    integer
};

// Which shared ID list a per-comb row belongs to. A depth row stands for one parameter
// per modulation target: its ID and name are prefixes that the target completes.
enum class Group
{
    none,
    mainKnob,
    lfo,
    lfoDepths,
    envelope,
    envDepths,
    mutation,
    disperser
};

enum class Mapping
{
    linear,
    skewed,       // a skew factor of the framework's normalisable range
    centred,      // the skew that puts a given value at the middle of the travel
    logarithmic   // start × (end / start)^x, without snapping
};

struct ChoiceList
{
    std::array<const char*, 8> texts {};
    int size = 0;
};

// A float's range and mapping, an integer's bounds or a choice's texts.
struct ValueRange
{
    Kind kind = Kind::floating;
    float start = 0.0f, end = 1.0f;
    Mapping mapping = Mapping::linear;
    float shape = 1.0f; // skew factor, or the centre value
    ChoiceList choices {};
};

constexpr ValueRange linear (float start, float end) { return { Kind::floating, start, end, Mapping::linear, 1.0f }; }
constexpr ValueRange skewed (float start, float end, float skew) { return { Kind::floating, start, end, Mapping::skewed, skew }; }
constexpr ValueRange centred (float start, float end, float centre) { return { Kind::floating, start, end, Mapping::centred, centre }; }
constexpr ValueRange logarithmic (float start, float end) { return { Kind::floating, start, end, Mapping::logarithmic, 1.0f }; }
constexpr ValueRange wholeNumbers (int start, int end) { return { Kind::integer, (float) start, (float) end }; }

template <typename... Texts>
constexpr ValueRange choice (Texts... texts)
{
    static_assert (sizeof...(Texts) >= 2 && sizeof...(Texts) <= 8);
    return { Kind::choice, 0.0f, (float) (sizeof...(Texts) - 1), Mapping::linear, 1.0f, { { texts... }, (int) sizeof...(Texts) } };
}

using ValueToText = juce::String (*) (float, int);
using TextToValue = std::optional<float> (*) (const juce::String&);
using CountToText = juce::String (*) (int, int);
using TextToCount = std::optional<int> (*) (const juce::String&);

// A float's or an integer's own texts; none for choices and for an integer that shows
// the framework's number.
struct Texts
{
    ValueToText toText = nullptr;
    TextToValue fromText = nullptr;
    CountToText countToText = nullptr;
    TextToCount countFromText = nullptr;

    constexpr Texts() = default;
    constexpr Texts (ValueToText to, TextToValue from) : toText (to), fromText (from) {}
    constexpr Texts (CountToText to, TextToCount from) : countToText (to), countFromText (from) {}
};

// The plain default, or for a per-comb row its default on comb 1 and on combs 2 and 3.
struct DefaultValue
{
    float firstComb = 0.0f, otherCombs = 0.0f;

    constexpr DefaultValue (float value) : firstComb (value), otherCombs (value) {}
    constexpr DefaultValue (float first, float others) : firstComb (first), otherCombs (others) {}
    constexpr float forComb (int comb) const { return comb == 0 ? firstComb : otherCombs; }
};

struct VersionHint
{
    int firstComb = 1, otherCombs = 1;

    constexpr VersionHint (int version) : firstComb (version), otherCombs (version) {}
    constexpr VersionHint (int first, int others) : firstComb (first), otherCombs (others) {}
    constexpr int forComb (int comb) const { return comb == 0 ? firstComb : otherCombs; }
};

// The snapshot field a per-comb value lands in: a comb's plain value, a whole number
// (rounded, halves away from zero, and held to the row's bounds), a disperser's plain
// value or its switch (on above 0.5).
struct SettingsField
{
    float CombSettings::*combValue = nullptr;
    int32_t CombSettings::*combCount = nullptr;
    float DisperserSettings::*disperserValue = nullptr;
    bool DisperserSettings::*disperserSwitch = nullptr;

    constexpr SettingsField() = default;
    constexpr SettingsField (float CombSettings::*field) : combValue (field) {}
    constexpr SettingsField (int32_t CombSettings::*field) : combCount (field) {}
    constexpr SettingsField (float DisperserSettings::*field) : disperserValue (field) {}
    constexpr SettingsField (bool DisperserSettings::*field) : disperserSwitch (field) {}

    constexpr bool isSet() const
    {
        return combValue != nullptr || combCount != nullptr || disperserValue != nullptr || disperserSwitch != nullptr;
    }
};

struct Row
{
    const char* id;   // base ID; a prefix for a depth row
    const char* name; // behind the comb prefix for a per-comb row
    Group group;
    ValueRange values;
    DefaultValue defaultValue; // plain value, or choice index
    Texts texts;
    VersionHint version;
    CombParameterAccess::RawValue rawValue = nullptr; // the comb record's pointer to it
    SettingsField landsIn {};
};
} // namespace qcparam
