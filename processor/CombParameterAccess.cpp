/*
 * Pairs each raw-value field of the comb record with its name, which matches the base ID of that
 * field's row in the parameter table. The table is built once, as a function-local static on the
 * first call, and the same reference is returned on every call after that.
 */
#include "processor/CombParameterAccess.h"

const std::array<std::pair<const char*, CombParameterAccess::RawValue>, CombParameterAccess::rawValueCount>&
    CombParameterAccess::rawValueFields()
{
    using A = CombParameterAccess;
    // The array holds rawValueCount pairs, so more rows fail to compile, and fewer would leave
    // trailing pairs with a null name and a null field pointer.
    static const std::array<std::pair<const char*, RawValue>, rawValueCount> fields { {
        { "freq", &A::freq },
        { "feedback", &A::feedback },
        { "damping", &A::damping },
        { "density", &A::density },
        { "spread", &A::spread },
        { "stereo", &A::stereo },
        { "drift", &A::drift },
        { "mix", &A::mix },
        { "genome", &A::genome },
        { "stretch", &A::stretch },
        { "coupling", &A::coupling },
        { "drive", &A::drive },
        { "disperse", &A::disperse },
        { "loopHp", &A::loopHp },
        { "bend", &A::bend },
        { "shift", &A::shift },
        { "crush", &A::crush },
        { "duck", &A::duck },
        { "tilt", &A::tilt },
        { "lfoRate", &A::lfoRate },
        { "lfoSync", &A::lfoSync },
        { "lfoDiv", &A::lfoDiv },
        { "lfoType", &A::lfoType },
        { "on", &A::on },
        { "keytrack", &A::keytrack },
        { "envAttack", &A::envAttack },
        { "envDecay", &A::envDecay },
        { "envSustain", &A::envSustain },
        { "envRelease", &A::envRelease },
        { "dispAmount", &A::dispAmount },
        { "dispFreq", &A::dispFreq },
        { "dispSpread", &A::dispSpread },
        { "dispZap", &A::dispZap },
        { "dispPost", &A::dispPost },
    } };
    return fields;
}
