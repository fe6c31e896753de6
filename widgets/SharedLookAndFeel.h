#pragma once

#include "widgets/CombLookAndFeel.h"

#include <memory>

namespace qcui
{
// Owns the look that is the framework's default while it lives.
struct DefaultLookAndFeelHolder
{
    DefaultLookAndFeelHolder();
    ~DefaultLookAndFeelHolder();

    CombLookAndFeel look;

    DefaultLookAndFeelHolder (const DefaultLookAndFeelHolder&) = delete;
    DefaultLookAndFeelHolder& operator= (const DefaultLookAndFeelHolder&) = delete;
};

// The look shared by every open editor: the first caller creates and installs it,
// later callers share it, and the last reference to go uninstalls it. An editor
// takes this before building anything and keeps it until it is destroyed.
std::shared_ptr<DefaultLookAndFeelHolder> sharedLookAndFeel();
} // namespace qcui
