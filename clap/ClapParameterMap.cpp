/*
 * Builds the host-facing view of a processor's parameters. Each parameter gets a 32-bit id hashed
 * from its parameter ID, or from its index when it has none, plus flags and a plain-unit range
 * taken from its normalisable range. The constructor fills `entries` in the processor's order and
 * then a sorted (id, index) table, so lookups by id are binary searches. Nothing after the
 * constructor changes `entries`, which keeps the cookie pointers handed out by fillInfo valid.
 * Conversions clamp into range before using the parameter's own normalisation, and text counts as
 * read only when the parameter's reader accepts it.
 */
#include "clap/ClapParameterMap.h"

#include "processor/ParameterTextReading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qclap
{

uint32_t stableParamId (const juce::String& parameterId) noexcept
{
    // 32-bit FNV-1a over the UTF-8 bytes; the all-ones value is reserved by the host ABI.
    uint32_t hash = 2166136261u;

    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (uint8_t) *p;
        hash *= 16777619u;
    }

    // A hash that lands on the reserved value is remapped to 0x7fffffff, so this never returns the
    // invalid id.
    return hash == QCLAP_INVALID_ID ? 0x7fffffffu : hash;
}

ParameterMap::ParameterMap (juce::AudioProcessor& processor)
{
    const auto& params = processor.getParameters();
    auto* bypassParameter = processor.getBypassParameter();
    entries.reserve ((size_t) params.size());

    for (auto* p : params)
    {
        Entry e;
        e.parameter = p;
        e.ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        // Parameters without a string ID hash "index:" plus their position, e.g. "index:3", so
        // their ids change if the processor reorders them.
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            e.id = stableParamId (withId->paramID);
        else
            e.id = stableParamId ("index:" + juce::String (p->getParameterIndex()));

        // Hash collisions are checked by the tests; keep ids unique regardless.
        while (std::any_of (entries.begin(), entries.end(), [&] (const Entry& o) { return o.id == e.id; }))
            e.id = (e.id + 1u == QCLAP_INVALID_ID) ? 0u : e.id + 1u;

        if (e.ranged != nullptr)
        {
            const auto& range = e.ranged->getNormalisableRange();
            e.minValue = range.start;
            e.maxValue = range.end;
        }

        // A non-ranged parameter keeps the default 0..1 range, so its plain and normalised values
        // are the same number.
        e.flags = QCLAP_PARAM_IS_AUTOMATABLE;

        // An interval of 1 or more counts as stepped, e.g. a range 0..10 with interval 1 reports
        // whole steps to the host.
        const bool stepped = p->isDiscrete() || p->isBoolean()
                             || (e.ranged != nullptr && e.ranged->getNormalisableRange().interval >= 1.0f);
        if (stepped)
            e.flags |= QCLAP_PARAM_IS_STEPPED;

        if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr)
            e.flags |= QCLAP_PARAM_IS_ENUM;

        if (! p->isAutomatable())
            e.flags &= ~(uint32_t) QCLAP_PARAM_IS_AUTOMATABLE;

        if (p == bypassParameter)
        {
            // The bypass parameter is always reported as stepped, even when its own range is
            // continuous.
            e.flags |= QCLAP_PARAM_IS_BYPASS | QCLAP_PARAM_IS_STEPPED;
            bypass = (int) entries.size();
        }

        entries.push_back (e);
    }

    sortedIds.reserve (entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        sortedIds.emplace_back (entries[i].id, (int) i);
    // Pairs sort by id first, so indexOf can binary-search them.
    std::sort (sortedIds.begin(), sortedIds.end());
}

int ParameterMap::indexOf (clap_id id) const noexcept
{
    // Indices are never negative, so (id, 0) sorts at or before every pair with that id, and
    // lower_bound lands on it when it exists.
    auto it = std::lower_bound (sortedIds.begin(), sortedIds.end(), std::make_pair (id, 0));
    return (it != sortedIds.end() && it->first == id) ? it->second : -1;
}

int ParameterMap::indexOf (clap_id id, const void* cookie) const noexcept
{
    if (cookie != nullptr)
    {
        auto* entry = static_cast<const Entry*> (cookie);
        // The cookie is trusted only when it points inside `entries` and its id matches, so a
        // stale or foreign cookie falls back to the search.
        if (entry >= entries.data() && entry < entries.data() + entries.size() && entry->id == id)
            return (int) (entry - entries.data());
    }

    return indexOf (id);
}

bool ParameterMap::fillInfo (int index, clap_param_info& info) const
{
    if (index < 0 || index >= size())
        return false;

    const auto& e = entries[(size_t) index];
    std::memset (&info, 0, sizeof (info));
    info.id = e.id;
    info.flags = e.flags;
    // The cookie is the entry's own address; indexOf(id, cookie) turns it back into an index by
    // pointer subtraction.
    info.cookie = const_cast<Entry*> (&e);
    // The name is cut to one less than the buffer, leaving room for the terminator.
    e.parameter->getName (QCLAP_NAME_SIZE - 1).copyToUTF8 (info.name, QCLAP_NAME_SIZE);
    info.min_value = e.minValue;
    info.max_value = e.maxValue;
    info.default_value = toPlain (index, e.parameter->getDefaultValue());
    return true;
}

// Requires a valid index; unlike fillInfo this does no bounds check.
double ParameterMap::toPlain (int index, float normalised) const noexcept
{
    const auto& e = entries[(size_t) index];
    if (e.ranged == nullptr)
        return normalised;

    // E.g. for a range of 20..20000, a normalised 1.3 is clamped to 1 and gives 20000.
    return e.ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
}

float ParameterMap::toNormalised (int index, double plain) const noexcept
{
    const auto& e = entries[(size_t) index];

    // NaN or infinity from the host becomes the range minimum, rather than propagating into the
    // parameter.
    if (! std::isfinite (plain))
        plain = e.minValue;

    plain = juce::jlimit (e.minValue, e.maxValue, plain);

    if (e.ranged == nullptr)
        return (float) plain;

    return e.ranged->convertTo0to1 ((float) plain);
}

bool ParameterMap::valueToText (int index, double plain, char* out, uint32_t capacity) const
{
    if (index < 0 || index >= size() || out == nullptr || capacity == 0)
        return false;

    // Text is produced from the normalised value, so a plain value outside the range is shown as
    // the clamped end.
    const auto text = parameterAt (index).getText (toNormalised (index, plain), (int) capacity - 1);
    text.copyToUTF8 (out, capacity);
    return true;
}

namespace
{
// A parameter's own reader turns any text into some value: words it does not know read
// as 0, an unknown choice as the first one. A host must hear false instead: a text counts
// as read only when the parameter's reader accepts it (a number and a unit it knows, or
// one of its words).
bool isReadable (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    return text.trim().isNotEmpty() && readParameterText (parameter, text).has_value();
}
} // namespace

bool ParameterMap::textToValue (int index, const char* text, double& plainOut) const
{
    if (index < 0 || index >= size() || text == nullptr)
        return false;

    // A host's text is read only when it is a sane length of valid UTF-8.
    constexpr size_t maxTextBytes = 1024;
    // Scanning at most one byte past the limit lets an unterminated or overlong string be rejected
    // without reading further.
    const auto length = strnlen (text, maxTextBytes + 1);
    if (length > maxTextBytes || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return false;

    const auto typed = juce::String::fromUTF8 (text, (int) length);
    if (! isReadable (parameterAt (index), typed))
        return false;
    // Only reached once isReadable passed, so getValueForText no longer returns its fallback value
    // for unknown words.
    const auto normalised = parameterAt (index).getValueForText (typed);

    plainOut = toPlain (index, normalised);
    return true;
}

} // namespace qclap
