/*
 * Keeps the panel colours as inline static constants, so every file that includes it shares one
 * definition of each. Callers fade them with withAlpha rather than adding new shades.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qcui
{
// The panel's named colours; widgets refer to colours only by these names.
struct Palette
{
    static inline const juce::Colour panelBlack { 0xff1c1e18 };
    // Unselected selector item names use it at 60 % alpha.
    static inline const juce::Colour labelCream { 0xffeae3c9 };
    static inline const juce::Colour dimCream { 0xffb3ad94 };
    static inline const juce::Colour panelGrey { 0xff4a4c3c };
    // Drawn at 92 % opacity as the value pill's body.
    static inline const juce::Colour pillFill { 0xff0c0f0a };
    static inline const juce::Colour phosphorGreen { 0xff9cff6e };
    static inline const juce::Colour menuHighlight { 0xff2f7a2a };
    static inline const juce::Colour screenBlack { 0xff061109 };
    static inline const juce::Colour disperserViolet { 0xffa274ff };
    static inline const juce::Colour lfoColour { 0xffffb63b };
    static inline const juce::Colour envColour { 0xff52e6ff };
    static inline const juce::Colour alarmRed { 0xffff3b2f };
    static inline const juce::Colour arcCore { 0xffd9fbff };
};
} // namespace qcui
