/*
 * Embeds the processor's editor in a window the host hands over, and answers the host's size
 * questions for it. The constructor fetches the host's GUI extension and creates the editor, then
 * listens to it for size changes. Every size crossing the boundary passes through pixelScale,
 * because the host counts physical pixels and the editor counts logical ones. setSize first checks
 * the request through adjustSize, then resizes with settingSizeForHost raised, so that
 * componentMovedOrResized passes on only resizes the editor makes itself. The destructor detaches
 * the listener and notifies the processor before the editor is freed.
 */
#include "clap/ClapEditorView.h"

#include <cmath>
#include <cstring>

namespace qclap
{

EditorView::EditorView (juce::AudioProcessor& processorIn, const clap_host* hostIn)
    : processor (processorIn), host (hostIn)
{
    hostGui = static_cast<const clap_host_gui*> (host->get_extension (host, QCLAP_EXT_GUI));
    editor.reset (processor.createEditorIfNeeded());

    if (editor != nullptr)
        editor->addComponentListener (this);
}

EditorView::~EditorView()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The framework's contract: the wrapper tells the processor before the editor goes, so
        // the processor never names a half-destroyed editor as its active one.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

double EditorView::pixelScale() const
{
    double scale = 1.0;

    // The on-screen peer's factor is preferred; before the editor is on screen, the primary
    // display's scale is used instead.
    if (auto* peer = editor->getPeer())
        scale = peer->getPlatformScaleFactor();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = display->scale;

    // A zero, negative, NaN or infinite factor falls back to 1.0, so toLogical never divides by
    // zero.
    return (scale > 0.0 && std::isfinite (scale)) ? scale : 1.0;
}

uint32_t EditorView::toPhysical (int logical) const
{
    // At scale 1.5, logical 400 gives 600 physical; jmax keeps even an empty editor at 1 pixel or
    // more.
    return (uint32_t) juce::jmax (1, juce::roundToInt (logical * pixelScale()));
}

int EditorView::toLogical (uint32_t physical) const
{
    // Host sizes are capped at 65536 before dividing; at scale 1.5, physical 601 gives 400.67,
    // which rounds to 401.
    return juce::jmax (1, juce::roundToInt (juce::jmin (physical, 65536u) / pixelScale()));
}

bool EditorView::getSize (uint32_t& width, uint32_t& height) const
{
    width = toPhysical (editor->getWidth());
    height = toPhysical (editor->getHeight());
    return true;
}

bool EditorView::canResize() const { return editor->isResizable(); }

bool EditorView::getResizeHints (clap_gui_resize_hints& hints) const
{
    const bool resizable = editor->isResizable();
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;
    hints.preserve_aspect_ratio = false;
    hints.aspect_ratio_width = 1;
    hints.aspect_ratio_height = 1;

    if (auto* constrainer = editor->getConstrainer())
    {
        // A fixed ratio becomes a fraction over 10000: 16:9 (1.7778) is reported as 17778/10000.
        const double ratio = constrainer->getFixedAspectRatio();
        if (ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            hints.aspect_ratio_width = (uint32_t) juce::roundToInt (ratio * 10000.0);
            hints.aspect_ratio_height = 10000;
        }
    }

    return true;
}

bool EditorView::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! editor->isResizable())
        return false;

    juce::Rectangle<int> bounds (0, 0, toLogical (width), toLogical (height));

    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getLocalBounds(), { 0, 0, 65536, 65536 }, false, false, true, true);

    width = toPhysical (bounds.getWidth());
    height = toPhysical (bounds.getHeight());
    return true;
}

bool EditorView::setSize (uint32_t width, uint32_t height)
{
    // Sizes that adjustSize would change are refused; a pixel of rounding is not a change.
    uint32_t w = width, h = height;
    // Allows one pixel of drift from the physical-to-logical round trip: 600 adjusted to 601 is
    // accepted, but 600 adjusted to 640 is refused.
    const auto near = [] (uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 1; };
    if (! adjustSize (w, h) || ! near (w, width) || ! near (h, height))
        return false;

    // Raised only for the length of this call, so the resize the editor reports from inside
    // setSize is not sent back to the host as a request.
    const juce::ScopedValueSetter<bool> fromHost (settingSizeForHost, true);
    editor->setSize (toLogical (width), toLogical (height));
    return true;
}

bool EditorView::setParent (const clap_window& window)
{
    // The host's window API must match the one this build knows; where nativeWindowApi is null,
    // every parent is refused.
    if (nativeWindowApi == nullptr || window.api == nullptr || std::strcmp (window.api, nativeWindowApi) != 0)
        return false;

#if JUCE_WINDOWS
    void* const parent = window.win32;
#else
    // An X11 window is an integer id, so it is widened through a pointer-sized integer to act as
    // the native parent handle.
    void* const parent = (void*) (juce::pointer_sized_uint) window.x11;
#endif
    if (parent == nullptr)
        return false;

    editor->setOpaque (true);
    editor->addToDesktop (0, parent);
    editor->setVisible (true);
    return true;
}

bool EditorView::show()
{
    editor->setVisible (true);
    return true;
}

bool EditorView::hide()
{
    editor->setVisible (false);
    return true;
}

void EditorView::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The editor changed its own size (its scale control, say): ask the host to follow.
    if (! wasResized || settingSizeForHost || hostGui == nullptr || hostGui->request_resize == nullptr)
        return;

    // Sizes go back to the host in physical pixels; a host without request_resize is never asked.
    hostGui->request_resize (host, toPhysical (component.getWidth()), toPhysical (component.getHeight()));
}

} // namespace qclap
