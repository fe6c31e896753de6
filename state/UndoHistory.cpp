#include "processor/QuorvelCombProcessor.h"
#include "state/SideStateKeys.h"
#include "state/SideStateWrite.h"
#include "state/UndoTransaction.h"

#include <thread>

namespace
{
    const juce::Identifier uiTreeType (qc::sidestate::treeType);

    double systemClockSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
} // namespace

UndoSnapshot QuorvelCombProcessor::captureSnapshot() const
{
    const juce::ScopedLock sl (undoLock);
    UndoSnapshot snapshot;
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() != "bypass")
                snapshot.parameters[ranged->getParameterID()] = ranged->getValue();

    snapshot.ui = parameters.state.getChildWithName (uiTreeType).createCopy();
    return snapshot;
}

void QuorvelCombProcessor::applySnapshot (const UndoSnapshot& snapshot)
{
    const juce::ScopedLock sl (undoLock);
    ++applyingCount;

    for (const auto& [id, value] : snapshot.parameters)
        if (auto* parameter = parameters.getParameter (id))
            if (parameter->getValue() != value)
                parameter->setValueNotifyingHost (value);

    {
        SideStateWrite write (*this);
        write.replacesEverything();
        const auto ui = getUiState();
        for (int i = ui.getNumProperties(); --i >= 0;)
        {
            const auto name = ui.getPropertyName (i);
            if (! UndoSnapshot::isIgnoredKey (name) && ! snapshot.ui.hasProperty (name))
                write.remove (name);
        }
        for (int i = 0; i < snapshot.ui.getNumProperties(); ++i)
        {
            const auto name = snapshot.ui.getPropertyName (i);
            if (! UndoSnapshot::isIgnoredKey (name))
                write.set (name, snapshot.ui[name]);
        }
    }

    --applyingCount;
}

void QuorvelCombProcessor::beginUndoGesture (const juce::String& name)
{
    if (isUndoSuspended())
        return;

    const juce::ScopedLock sl (undoLock);
    commitPendingUndo();

    const double now = undoClock ? undoClock() : systemClockSeconds();
    if (name == lastGestureName && now - lastGestureTime < gestureJoinSeconds)
    {
        // Joins the step already taken; each start restarts the window.
        lastGestureTime = now;
        return;
    }
    lastGestureName = name;
    lastGestureTime = now;
    pendingUndo = std::make_unique<UndoSnapshot> (captureSnapshot());
}

void QuorvelCombProcessor::commitPendingUndo()
{
    if (pendingUndo == nullptr)
        return;

    const auto before = std::move (pendingUndo);
    if (before->matches (captureSnapshot()))
    {
        // No step was taken, so a quick repeat of this gesture has nothing to join:
        // a click on a knob followed by a drag (or a double-click reset) would
        // otherwise make no step at all.
        lastGestureName.clear();
        return;
    }

    undoStack.push_back (std::move (*before));
    if ((int) undoStack.size() > maxUndoSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
}

void QuorvelCombProcessor::endUndoGesture()
{
    const juce::ScopedLock sl (undoLock);
    commitPendingUndo();
}

void QuorvelCombProcessor::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Automation threads and the audio thread must never reach the lock.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto& all = getParameters();
    if (! juce::isPositiveAndBelow (parameterIndex, all.size()))
        return;
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[parameterIndex]);
    if (ranged == nullptr || ranged->getParameterID() == "bypass")
        return;

    juce::ScopedTryLock held (undoLock, false);
    if (! lockUndoForGesture (held))
        return; // the restore clears the history anyway

    if (gestureIsStarting)
        beginUndoGesture ("param:" + ranged->getParameterID());
    else if (! isUndoSuspended())
        commitPendingUndo();
}

bool QuorvelCombProcessor::lockUndoForGesture (juce::ScopedTryLock& held) const
{
    // Waiting for a state save is safe; waiting for a restore is not (see
    // stateRestoreInProgress), so a gesture that meets a restore makes no step.
    while (! held.retryLock())
    {
        if (stateRestoreInProgress.load (std::memory_order_acquire))
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool QuorvelCombProcessor::undo()
{
    const juce::ScopedLock sl (undoLock);
    commitPendingUndo();
    pendingUndo.reset();
    if (undoStack.empty())
        return false;

    redoStack.push_back (captureSnapshot());
    applySnapshot (undoStack.back());
    undoStack.pop_back();
    lastGestureName.clear();
    return true;
}

bool QuorvelCombProcessor::redo()
{
    const juce::ScopedLock sl (undoLock);
    commitPendingUndo();
    pendingUndo.reset();
    if (redoStack.empty())
        return false;

    undoStack.push_back (captureSnapshot());
    applySnapshot (redoStack.back());
    redoStack.pop_back();
    lastGestureName.clear();
    return true;
}

bool QuorvelCombProcessor::canUndo() const
{
    const juce::ScopedLock sl (undoLock);
    return ! undoStack.empty();
}

bool QuorvelCombProcessor::canRedo() const
{
    const juce::ScopedLock sl (undoLock);
    return ! redoStack.empty();
}

void QuorvelCombProcessor::clearUndoHistory()
{
    const juce::ScopedLock sl (undoLock);
    undoStack.clear();
    redoStack.clear();
    pendingUndo.reset();
    lastGestureName.clear();
    // An edit left open (an editor closed mid-drag) would otherwise keep every
    // later shape and voicing change out of the history.
    continuousEdit = false;
}

void QuorvelCombProcessor::setUndoClock (std::function<double()> clock)
{
    const juce::ScopedLock sl (undoLock);
    undoClock = std::move (clock);
}

UndoTransaction::UndoTransaction (QuorvelCombProcessor& p) : processor (p)
{
    ++processor.gestureCounter;
    processor.beginUndoGesture ("action" + juce::String (processor.gestureCounter));
    ++processor.transactionCount;
}

UndoTransaction::~UndoTransaction()
{
    // Only the outermost transaction commits, so a nested one cannot split the step.
    if (--processor.transactionCount > 0)
        return;
    const juce::ScopedLock sl (processor.undoLock);
    processor.commitPendingUndo();
}
