/*
 * Keeps one CombLookAndFeel installed as the framework default while any caller holds it. A
 * spin-locked weak pointer hands out the live holder or makes a new one, and the holder's
 * destructor uninstalls it.
 */
#include "widgets/SharedLookAndFeel.h"

namespace qcui
{
DefaultLookAndFeelHolder::DefaultLookAndFeelHolder()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // Fonts resolved under the previous default would keep their old faces.
    juce::Typeface::clearTypefaceCache();
}

DefaultLookAndFeelHolder::~DefaultLookAndFeelHolder()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

std::shared_ptr<DefaultLookAndFeelHolder> sharedLookAndFeel()
{
    static juce::SpinLock lock;
    static std::weak_ptr<DefaultLookAndFeelHolder> current;

    const juce::SpinLock::ScopedLockType scope (lock);
    // An expired holder fails to lock, so a new one is built and installed.
    if (auto live = current.lock())
        return live;
    std::shared_ptr<DefaultLookAndFeelHolder> created (new DefaultLookAndFeelHolder());
    current = created;
    return created;
}
} // namespace qcui
