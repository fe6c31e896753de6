#pragma once

// A processor that can tell its wrapper whether a host's state block was taken. The
// framework's setStateInformation returns nothing, but a CLAP host must hear false when
// nothing was restored.
class CheckedStateRestore
{
public:
    virtual ~CheckedStateRestore() = default;

    // Does what setStateInformation does; false when the block held no state of ours.
    virtual bool restoreStateInformation (const void* data, int sizeInBytes) = 0;
};
