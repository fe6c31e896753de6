/*
 * Checks fixed host answers: a ten-second tail, one program, and an empty program name even for an
 * out-of-range index.
 */
#include <gtest/gtest.h>

#include "processor/QuorvelCombProcessor.h"

TEST (ProcessorShell, TailAndPrograms)
{
    QuorvelCombProcessor processor;
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_TRUE (processor.getProgramName (5).isEmpty());
}
