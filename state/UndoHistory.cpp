#include "processor/QuorvelCombProcessor.h"

// No undo steps are recorded yet.
void QuorvelCombProcessor::parameterGestureChanged (int, bool) {}
