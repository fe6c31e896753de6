#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "clap/ClapAbi.h"

#include <memory>

namespace qclap
{

// The window system whose windows a host can give the editor; none where it is not built for one.
#if JUCE_WINDOWS
inline constexpr const char* nativeWindowApi = QCLAP_WINDOW_API_WIN32;
#elif JUCE_LINUX || JUCE_BSD
inline constexpr const char* nativeWindowApi = QCLAP_WINDOW_API_X11;
#else
inline constexpr const char* nativeWindowApi = nullptr;
#endif

// The processor's editor embedded in a window the host gives (X11 on Linux, Win32 on Windows).
// Lives from gui.create to gui.destroy; main thread only.
class EditorView final : private juce::ComponentListener
{
public:
    EditorView (juce::AudioProcessor& processor, const clap_host* host);
    ~EditorView() override;

    bool isValid() const noexcept { return editor != nullptr; }

    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window& window);
    bool show();
    bool hide();

private:
    // Host window sizes are in physical pixels; the editor's are logical, scaled by the display.
    double pixelScale() const;
    uint32_t toPhysical (int logical) const;
    int toLogical (uint32_t physical) const;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::AudioProcessor& processor;
    const clap_host* host;
    const clap_host_gui* hostGui = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool settingSizeForHost = false;
};

} // namespace qclap
