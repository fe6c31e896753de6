#pragma once

// The heaviest settings the engine meets: every comb on at full density with every effect
// of its loop working, every disperser at full depth (one after its comb), clipper and
// automatic gain on. The engine tests and the engine benchmark both run these.
#include "engine/DspEngine.h"

inline BlockParameters maximumLoad()
{
    BlockParameters p;
    for (size_t c = 0; c < p.combs.size(); ++c)
    {
        auto& s = p.combs[c];
        s.density = 16;
        s.stretch = 2.0f;
        s.coupling = 0.5f;
        s.drive = 0.7f;
        s.disperse = 0.5f;
        s.loopHp = 0.3f;
        s.bend = 0.5f;
        s.shift = 0.4f;
        s.crush = 0.3f;
        s.duck = 0.5f;
        s.tilt = 0.5f;
        p.on[c] = true;
        p.dispersers[c].amount = 1.0f;
        p.dispersers[c].zap = 1.0f;
        p.dispersers[c].post = c == 1;
    }
    p.clip = 1;
    p.autogain = true;
    return p;
}
