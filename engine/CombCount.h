#pragma once

// The engine runs this many combs in series; every per-comb array has this size.
constexpr int combCount = 3;
