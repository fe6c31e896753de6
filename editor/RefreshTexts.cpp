/*
 * Turns comb settings, LFO values and counters into the short upper-case strings the displays
 * show. Each function depends only on its arguments and shares no state, so the refresh can
 * rebuild any line at any moment and in any order.
 */
#include "editor/RefreshTexts.h"
#include "editor/FreqTurningText.h"

#include <cmath>

namespace RefreshTexts
{
juce::String frequencyText (float hz)
{
    if (hz < 100.0f)
        return juce::String (hz, 1) + " HZ";
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz)) + " HZ";
    // Two decimals up to 9994 Hz ("9.99 KHZ"); from 9995 Hz one decimal, since two would print
    // 9.995 as "10.00 KHZ", and it reads "10.0 KHZ" instead.
    return juce::String (hz / 1000.0f, hz < 9995.0f ? 2 : 1) + " KHZ";
}

juce::String keytrackText (bool keytrackOn, int lastNote)
{
    if (! keytrackOn)
        return {};
    // A negative lastNote means no note has arrived yet and shows as "--".
    return "  KBD " + (lastNote < 0 ? juce::String ("--") : noteNameWithOctave (lastNote).toUpperCase());
}

juce::String frequencyLine (const CombSettings& s, const juce::String& keytrack)
{
    // Only a positive feedback gets an explicit "+": 0.85 gives "FB +85", -0.3 gives "FB -30", and
    // 0 gives "FB 0".
    return frequencyText (s.freq) + keytrack + "  x" + juce::String (s.density) + "  FB "
           + (s.feedback > 0.0f ? "+" : "") + juce::String (juce::roundToInt (s.feedback * 100.0f));
}

juce::String combLine (int comb, bool on, int genome)
{
    // The comb index is zero-based, so comb 1 shows as "COMB 2", and the genome is padded to five
    // digits: 47 gives "#00047".
    return "COMB " + juce::String (comb + 1) + (on ? "" : " (OFF)") + "  SPECIMEN #"
           + juce::String (genome).paddedLeft ('0', 5);
}

juce::String mutationSummary (const CombSettings& s)
{
    juce::StringArray items;
    // Each mutation is listed only past a small threshold; stretch counts from 1.05, and 9.0 shows
    // as "x9.0" while 12 shows as "x12".
    if (s.stretch > 1.05f)
        items.add ("ECHO x" + juce::String (s.stretch, s.stretch < 10.0f ? 1 : 0));
    if (s.coupling > 0.02f)
        items.add ("DIFFUSE");
    if (s.drive > 0.02f)
        items.add ("GRIT");
    // Disperse and tilt are tested by magnitude, so either sign lists them.
    if (std::abs (s.disperse) > 0.02f)
        items.add ("DISPERSE");
    if (s.loopHp > 0.02f)
        items.add ("THIN");
    if (s.crush > 0.02f)
        items.add ("RUST");
    if (s.duck > 0.02f)
        items.add ("BLOOM");
    if (std::abs (s.tilt) > 0.02f)
        items.add ("TILT");
    return items.isEmpty() ? juce::String() : "MUTATION: " + items.joinIntoString ("  ");
}

const juce::StringArray& lfoDivisionNames()
{
    static const juce::StringArray names { "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS" };
    return names;
}

juce::String lfoTitle (bool synced, float division, float type, float rateHz)
{
    if (! synced)
        return juce::String (rateHz, 2) + " HZ";

    // Division and type arrive as floats and are truncated; an index outside the eight names gives
    // an empty title, which still takes the " D" or " T" suffix.
    const int index = (int) division;
    auto title = juce::isPositiveAndBelow (index, lfoDivisionNames().size()) ? lfoDivisionNames()[index]
                                                                              : juce::String();
    const int t = (int) type;
    return title + (t == 1 ? " D" : (t == 2 ? " T" : ""));
}

juce::String lfoTypeText (float type)
{
    const int t = (int) type;
    return t == 1 ? "DOT" : (t == 2 ? "TRI" : "STR");
}

juce::String tailText (int tail)
{
    return tail == 1 ? "TAIL 4 S" : (tail == 2 ? "TAIL 1 S" : "TAIL FREE");
}

juce::String generatorLine (int generationCount, int genome)
{
    // The generation count is padded to four digits: 7 gives "GEN 0007".
    return "GEN " + juce::String (generationCount).paddedLeft ('0', 4) + "  SEED " + juce::String (genome);
}
} // namespace RefreshTexts
