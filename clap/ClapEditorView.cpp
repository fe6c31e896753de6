#include "clap/ClapEditorView.h"

namespace qclap
{

EditorView::EditorView (juce::AudioProcessor& processor, const clap_host* hostIn)
    : host (hostIn)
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
        // The editor tells the processor it is going from its own destructor.
        editor.reset();
    }
}

bool EditorView::getSize (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) juce::jmax (1, editor->getWidth());
    height = (uint32_t) juce::jmax (1, editor->getHeight());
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

    juce::Rectangle<int> bounds (0, 0, (int) juce::jmin (width, 32768u), (int) juce::jmin (height, 32768u));

    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getLocalBounds(), { 0, 0, 32768, 32768 }, false, false, true, true);

    width = (uint32_t) juce::jmax (1, bounds.getWidth());
    height = (uint32_t) juce::jmax (1, bounds.getHeight());
    return true;
}

bool EditorView::setSize (uint32_t width, uint32_t height)
{
    uint32_t w = width, h = height;
    if (! adjustSize (w, h) || w != width || h != height)
        return false;

    const juce::ScopedValueSetter<bool> fromHost (settingSizeForHost, true);
    editor->setSize ((int) w, (int) h);
    return true;
}

bool EditorView::setParent (const clap_window& window)
{
#if JUCE_LINUX || JUCE_BSD
    if (window.api == nullptr || std::strcmp (window.api, QCLAP_WINDOW_API_X11) != 0 || window.x11 == 0)
        return false;

    editor->setOpaque (true);
    editor->addToDesktop (0, (void*) (juce::pointer_sized_uint) window.x11);
    editor->setVisible (true);
    return true;
#else
    juce::ignoreUnused (window);
    return false;
#endif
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

    hostGui->request_resize (host, (uint32_t) component.getWidth(), (uint32_t) component.getHeight());
}

} // namespace qclap
