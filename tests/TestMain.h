#pragma once

#include <string>
#include <vector>

namespace qctest
{
// What is left on the command line once the test framework has taken its own flags,
// without the program's name.
const std::vector<std::string>& programArguments();
} // namespace qctest
