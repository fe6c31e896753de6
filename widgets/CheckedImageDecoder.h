#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace qcui
{
// Decodes a PNG or JPEG file held in memory into the same image the framework's loader
// gives for an intact file (PNG: RGB, or premultiplied ARGB when it carries alpha; JPEG:
// RGB). The framework's loaders let the system libraries' errors run on after a fault in
// the data; here every error or warning of the decoder, a cut file or a picture larger
// than maxPixels gives a null image instead.
juce::Image decodeCheckedImage (const void* data, std::size_t size);

constexpr std::size_t maxCheckedImagePixels = 4096u * 4096u;
} // namespace qcui
