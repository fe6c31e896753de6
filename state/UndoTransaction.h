#pragma once

class QuorvelCombProcessor;

// Opened around an operation that changes many values at once (the generator,
// preset and comb loads): everything done inside it becomes one undo step, or
// none when nothing changed. Message thread.
class UndoTransaction
{
public:
    explicit UndoTransaction (QuorvelCombProcessor& processor);
    ~UndoTransaction();

    UndoTransaction (const UndoTransaction&) = delete;
    UndoTransaction& operator= (const UndoTransaction&) = delete;

private:
    QuorvelCombProcessor& processor;
};
