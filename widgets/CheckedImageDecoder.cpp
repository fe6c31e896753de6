/*
 * Decodes PNG or JPEG bytes into a `juce::Image` through libpng and libjpeg. It chooses the format
 * by signature and returns an empty image for an unknown format, a size over the pixel limit, any
 * decoder error, or even a decoder warning. `readPng` and `readJpeg` fill a malloc'd `RawPixels`
 * buffer, 4 bytes a pixel for PNG and 3 for JPEG. `decodeCheckedImage` then copies it into a JUCE
 * image with `toImage` and frees it. Library errors leave through longjmp to a setjmp in the same
 * reader, so the buffers there are plain volatile pointers freed by hand on that path.
 */
#include "widgets/CheckedImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace qcui
{
namespace
{
// Pixels decoded by the C libraries. The decoding functions below hold nothing with a
// destructor, because an error leaves them by longjmp.
struct RawPixels
{
    unsigned char* bytes = nullptr; // malloc'd; 4 bytes a pixel for PNG, 3 for JPEG
    unsigned width = 0, height = 0;
    // Chooses between an ARGB and an RGB result image in `toImage`.
    bool alpha = false;
};

bool sizeIsAcceptable (unsigned long width, unsigned long height)
{
    // The product is formed in `std::size_t`, and zero in either dimension is rejected.
    return width > 0 && height > 0 && (std::size_t) width * height <= maxCheckedImagePixels;
}

//==============================================================================
struct PngSource
{
    // A read cursor over the caller's bytes. `warned` is set by the warning handler and turns a
    // finished decode into a failure.
    const unsigned char* data;
    std::size_t size, position;
    bool warned;
};

// libpng needs its error handler not to return; this jumps back to the setjmp in `readPng`.
void pngError (png_structp png, png_const_charp) { png_longjmp (png, 1); }

void pngWarning (png_structp png, png_const_charp)
{
    static_cast<PngSource*> (png_get_io_ptr (png))->warned = true;
}

void pngRead (png_structp png, png_bytep out, png_size_t length)
{
    auto& source = *static_cast<PngSource*> (png_get_io_ptr (png));
    // `position` never passes `size`, so the subtraction cannot wrap. A short file becomes an
    // error instead of a read past the end.
    if (length > source.size - source.position)
        png_error (png, "cut off");
    std::memcpy (out, source.data + source.position, length);
    source.position += length;
}

bool readPng (const unsigned char* data, std::size_t size, RawPixels& out)
{
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return false;
    }

    PngSource source { data, size, 0, false };
    // Volatile, so values stored after setjmp are still seen after the jump; if an error comes
    // before allocation, both are still null when freed.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;

    if (setjmp (png_jmpbuf (png)) != 0)
    {
        std::free (pixels);
        std::free (rows);
        png_destroy_read_struct (&png, &info, nullptr);
        return false;
    }

    png_set_read_fn (png, &source, pngRead);
    // libpng itself refuses sides over 65536 before the total-pixel check below runs.
    png_set_user_limits (png, 65536, 65536);
    png_read_info (png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (! sizeIsAcceptable (width, height))
        png_error (png, "too large");

    // The framework's own transformations, so an intact file gives the same pixels.
    if (bitDepth == 16)
        png_set_strip_16 (png);
    // Palettes and depths under 8 bits become 8-bit channels.
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_bytep transAlpha = nullptr;
    png_color_16p transColour = nullptr;
    int numTrans = 0;
    png_get_tRNS (png, info, &transAlpha, &numTrans, &transColour);
    // Transparency chunks become a real alpha channel. The filler below then gives RGB data an
    // opaque alpha, so every layout ends as 4 bytes a pixel.
    if (png_get_valid (png, info, PNG_INFO_tRNS))
        png_set_expand (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    // Any transformed layout other than 4 bytes a pixel is refused, since the buffer below is
    // sized for exactly that.
    if (png_get_rowbytes (png, info) != (png_size_t) width * 4)
        png_error (png, "unexpected row size");

    pixels = static_cast<unsigned char*> (std::malloc ((std::size_t) width * height * 4));
    // One row pointer per line into the single pixel buffer.
    rows = static_cast<png_bytep*> (std::malloc (sizeof (png_bytep) * height));
    if (pixels == nullptr || rows == nullptr)
        png_error (png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + (std::size_t) y * width * 4;

    png_read_image (png, rows);
    png_read_end (png, info);

    std::free (rows);
    png_destroy_read_struct (&png, &info, nullptr);

    // Decoding finished but libpng warned, so the image is refused.
    if (source.warned)
    {
        std::free (pixels);
        return false;
    }

    out.bytes = pixels;
    out.width = width;
    out.height = height;
    // Alpha comes either from the colour type or from a transparency chunk.
    out.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || numTrans != 0;
    return true;
}

//==============================================================================
struct JpegErrors
{
    // Must stay the first member: the handlers cast libjpeg's error pointer back to `JpegErrors`.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool warned;
};

// libjpeg needs `error_exit` not to return; this jumps back to the setjmp in `readJpeg`.
void jpegError (j_common_ptr info) { std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1); }

// Negative levels are warnings and mark the decode for refusal; non-negative trace levels are
// ignored.
void jpegMessage (j_common_ptr info, int level)
{
    if (level < 0) // a warning: the data is damaged
        reinterpret_cast<JpegErrors*> (info->err)->warned = true;
}

// Silences libjpeg's message printing.
void jpegOutput (j_common_ptr) {}

bool readJpeg (const unsigned char* data, std::size_t size, RawPixels& out)
{
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    decoder.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegError;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegOutput;
    errors.warned = false;

    unsigned char* volatile pixels = nullptr;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&decoder);
        std::free (pixels);
        return false;
    }

    jpeg_create_decompress (&decoder);
    jpeg_mem_src (&decoder, data, (unsigned long) size);
    if (jpeg_read_header (&decoder, TRUE) != JPEG_HEADER_OK)
        std::longjmp (errors.jump, 1);

    // RGB output is asked for; any output that does not come out as 3 components is refused after
    // start.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress (&decoder);

    const auto width = decoder.output_width, height = decoder.output_height;
    if (! sizeIsAcceptable (width, height) || decoder.output_components != 3)
        std::longjmp (errors.jump, 1);

    pixels = static_cast<unsigned char*> (std::malloc ((std::size_t) width * height * 3));
    if (pixels == nullptr)
        std::longjmp (errors.jump, 1);

    while (decoder.output_scanline < height)
    {
        // Each scanline is written straight into its place in the buffer.
        JSAMPROW row = pixels + (std::size_t) decoder.output_scanline * width * 3;
        if (jpeg_read_scanlines (&decoder, &row, 1) != 1)
            std::longjmp (errors.jump, 1);
    }

    jpeg_finish_decompress (&decoder);
    jpeg_destroy_decompress (&decoder);

    // Decoding finished but libjpeg warned, so the image is refused.
    if (errors.warned)
    {
        std::free (pixels);
        return false;
    }

    out.bytes = pixels;
    out.width = width;
    out.height = height;
    out.alpha = false;
    return true;
}

//==============================================================================
juce::Image toImage (const RawPixels& raw, int bytesPerPixel)
{
    const int w = (int) raw.width, h = (int) raw.height;
    juce::Image image (raw.alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, false);
    // Records whether the result has an alpha channel under this property name.
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());

    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* src = raw.bytes + (std::size_t) y * (std::size_t) w * (std::size_t) bytesPerPixel;
        auto* line = dest.getLinePointer (y);
        for (int x = 0; x < w; ++x, src += bytesPerPixel)
        {
            auto* pixel = line + x * dest.pixelStride;
            if (image.hasAlphaChannel())
            {
                auto* argb = reinterpret_cast<juce::PixelARGB*> (pixel);
                // JUCE's ARGB pixels are premultiplied, so for example alpha 128 with red 255 is
                // stored as red 128. JPEG pixels have no alpha byte and take 0xff here.
                argb->setARGB (bytesPerPixel == 4 ? src[3] : 0xff, src[0], src[1], src[2]);
                argb->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }
    return image;
}
} // namespace

juce::Image decodeCheckedImage (const void* data, std::size_t size)
{
    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    static const unsigned char jpegSignature[] = { 0xff, 0xd8, 0xff };

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size == 0)
        return {};

    RawPixels raw;
    int bytesPerPixel = 0;
    // The data must be longer than the signature, not just equal to it.
    if (size > sizeof (pngSignature) && std::memcmp (bytes, pngSignature, sizeof (pngSignature)) == 0)
    {
        if (! readPng (bytes, size, raw))
            return {};
        bytesPerPixel = 4;
    }
    else if (size > sizeof (jpegSignature) && std::memcmp (bytes, jpegSignature, sizeof (jpegSignature)) == 0)
    {
        if (! readJpeg (bytes, size, raw))
            return {};
        bytesPerPixel = 3;
    }
    else
    {
        return {};
    }

    auto image = toImage (raw, bytesPerPixel);
    // `toImage` copies the pixels, so the C buffer is freed here on the success path.
    std::free (raw.bytes);
    return image;
}
} // namespace qcui
