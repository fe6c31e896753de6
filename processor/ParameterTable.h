/*
 * Describes every host parameter as a constexpr row, and from those rows derives at compile time
 * what other code reads: one group's base IDs, the positions of one group's rows, and a walk over
 * each comb's rows. Lookups by ID are constexpr searches, so inside a constant expression a wrong
 * ID stops the build. A static check ties the tables to CombParameterAccess: each of its raw-value
 * pointers must be named by exactly one row, so a new field of that kind needs a new row here as
 * well.
 */
#pragma once

#include "processor/ParameterRow.h"
#include "processor/ParameterText.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <type_traits>

// The host parameters, one row each, in host order within each table: the six globals,
// then each comb's disperser block, then each comb's main block. The layout, the comb
// records' raw values, the snapshots and the generator's bounds are all read from here.
namespace qcparam
{
// A depth row's ID is one of these prefixes. The layout appends each modulation target's ID and
// then the comb suffix, so comb 2's LFO depth on freq is "mod_freq_2" and comb 1's envelope depth
// on output is "env_output".
inline constexpr const char* lfoDepthPrefix = "mod_";
inline constexpr const char* envDepthPrefix = "env_";

// ID, name, group, range or choices, default, texts, version hint.
inline constexpr std::array<Row, 6> globalParameters { {
    { "output", "Output", Group::none, linear (-24.0f, 12.0f), 0.0f, { decibelText, decibelFromText }, 1 },
    { "wildness", "Wildness", Group::none, choice ("SAFE", "ARMED", "NUKE"), 1.0f, {}, 1 },
    { "clip", "Clip", Group::none, choice ("OFF", "SOFT", "MID", "HARD"), 0.0f, {}, 1 },
    { "autogain", "Auto Gain", Group::none, choice ("OFF", "ON"), 0.0f, {}, 3 },
    { "bypass", "Bypass", Group::none, choice ("OFF", "ON"), 0.0f, {}, 3 },
    { "tail", "Tail", Group::none, choice ("OFF", "LONG", "SHORT"), 0.0f, {}, 6 },
} };

using Access = CombParameterAccess;

// Per comb, then: version hint on comb 1 and on combs 2 and 3, the comb record's raw
// value, the snapshot field the value lands in.
inline constexpr std::array<Row, 5> disperserParameters { {
    { "dispAmount", "Disperser Amount", Group::disperser, linear (0.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 7 }, &Access::dispAmount, &DisperserSettings::amount },
    { "dispFreq", "Disperser Freq", Group::disperser, logarithmic (70.0f, 18500.0f), 1500.0f,
      { disperserFreqText, disperserFreqFromText }, { 1, 7 }, &Access::dispFreq, &DisperserSettings::freq },
    { "dispSpread", "Disperser Spread", Group::disperser, linear (0.0f, 1.0f), 0.4f, { percentText, percentFromText },
      { 1, 7 }, &Access::dispSpread, &DisperserSettings::spread },
    { "dispZap", "Disperser Zap", Group::disperser, linear (0.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 7 }, &Access::dispZap, &DisperserSettings::zap },
    { "dispPost", "Disperser Position", Group::disperser, choice ("PRE", "POST"), 0.0f, {},
      { 1, 7 }, &Access::dispPost, &DisperserSettings::post },
} };

// Of these 31 rows, 29 carry a raw value, and together with the 5 disperser rows they fill the
// record's 34 pointers. The two depth rows carry neither a raw value nor a snapshot field. On
// "on", the pair { 1.0f, 0.0f } gives comb 1's default and then the default for combs 2 and 3, so
// only comb 1 starts switched on.
inline constexpr std::array<Row, 31> combParameters { {
    { "on", "On", Group::none, choice ("OFF", "ON"), { 1.0f, 0.0f }, {}, 2, &Access::on },
    { "keytrack", "Keytrack", Group::none, choice ("OFF", "ON"), 0.0f, {}, 4, &Access::keytrack },
    { "freq", "Freq", Group::mainKnob, centred (20.0f, 10000.0f, 500.0f), 110.0f, { combFreqText, combFreqFromText },
      { 1, 2 }, &Access::freq, &CombSettings::freq },
    { "feedback", "Feedback", Group::mainKnob, linear (-0.99f, 0.99f), 0.85f, { feedbackText, signedPercentFromText },
      { 1, 2 }, &Access::feedback, &CombSettings::feedback },
    { "damping", "Damping", Group::mainKnob, linear (0.0f, 1.0f), 0.3f, { percentText, percentFromText },
      { 1, 2 }, &Access::damping, &CombSettings::damping },
    { "density", "Density", Group::mainKnob, wholeNumbers (1, 16), 6.0f, { densityText, densityFromText },
      { 1, 2 }, &Access::density, &CombSettings::density },
    { "spread", "Spread", Group::mainKnob, linear (0.0f, 1.0f), 0.5f, { spreadText, spreadFromText },
      { 1, 2 }, &Access::spread, &CombSettings::spread },
    { "stereo", "Stereo", Group::mainKnob, linear (0.0f, 1.0f), 0.5f, { percentText, percentFromText },
      { 1, 2 }, &Access::stereo, &CombSettings::stereo },
    { "drift", "Drift", Group::mainKnob, linear (0.0f, 1.0f), 0.1f, { percentText, percentFromText },
      { 1, 2 }, &Access::drift, &CombSettings::drift },
    { "mix", "Mix", Group::mainKnob, linear (0.0f, 1.0f), 0.5f, { percentText, percentFromText },
      { 1, 2 }, &Access::mix, &CombSettings::mix },
    { "genome", "Genome", Group::none, wholeNumbers (1, 99999), 1.0f, {}, { 1, 2 }, &Access::genome, &CombSettings::genome },

    { "lfoRate", "LFO Rate", Group::lfo, skewed (0.02f, 20.0f, 0.3f), 1.0f, { lfoRateText, lfoRateFromText },
      { 1, 2 }, &Access::lfoRate },
    { "lfoSync", "LFO Sync", Group::lfo, choice ("FREE", "SYNC"), 1.0f, {}, { 1, 2 }, &Access::lfoSync },
    { "lfoDiv", "LFO Note", Group::lfo, choice ("1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS"), 3.0f, {},
      { 1, 2 }, &Access::lfoDiv },
    { "lfoType", "LFO Type", Group::lfo, choice ("STRAIGHT", "DOTTED", "TRIPLET"), 0.0f, {}, { 1, 2 }, &Access::lfoType },
    { lfoDepthPrefix, "LFO > ", Group::lfoDepths, linear (-1.0f, 1.0f), 0.0f, { lfoDepthText, signedPercentFromText }, { 1, 2 } },

    { "envAttack", "ENV Attack", Group::envelope, skewed (0.5f, 5000.0f, 0.25f), 5.0f, { envTimeText, envTimeFromText },
      5, &Access::envAttack },
    { "envDecay", "ENV Decay", Group::envelope, skewed (1.0f, 5000.0f, 0.25f), 300.0f, { envTimeText, envTimeFromText },
      5, &Access::envDecay },
    { "envSustain", "ENV Sustain", Group::envelope, linear (0.0f, 1.0f), 0.5f, { percentText, percentFromText },
      5, &Access::envSustain },
    { "envRelease", "ENV Release", Group::envelope, skewed (1.0f, 10000.0f, 0.25f), 400.0f, { envTimeText, envTimeFromText },
      5, &Access::envRelease },
    { envDepthPrefix, "ENV > ", Group::envDepths, linear (-1.0f, 1.0f), 0.0f, { envDepthText, signedPercentFromText }, 5 },

    { "stretch", "Mutation Echo", Group::mutation, skewed (1.0f, 32.0f, 0.35f), 1.0f, { echoText, echoFromText },
      { 1, 2 }, &Access::stretch, &CombSettings::stretch },
    { "coupling", "Mutation Diffuse", Group::mutation, linear (0.0f, 0.7f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::coupling, &CombSettings::coupling },
    { "drive", "Mutation Grit", Group::mutation, linear (0.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::drive, &CombSettings::drive },
    { "disperse", "Mutation Disperse", Group::mutation, linear (-0.9f, 0.9f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::disperse, &CombSettings::disperse },
    { "loopHp", "Mutation Thin", Group::mutation, linear (0.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::loopHp, &CombSettings::loopHp },
    { "bend", "Mutation Bend", Group::mutation, linear (-1.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::bend, &CombSettings::bend },
    { "shift", "Mutation Spiral", Group::mutation, linear (-1.0f, 1.0f), 0.0f, { spiralText, spiralFromText },
      { 1, 2 }, &Access::shift, &CombSettings::shift },
    { "crush", "Mutation Rust", Group::mutation, linear (0.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::crush, &CombSettings::crush },
    { "duck", "Mutation Bloom", Group::mutation, linear (0.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::duck, &CombSettings::duck },
    { "tilt", "Mutation Tilt", Group::mutation, linear (-1.0f, 1.0f), 0.0f, { percentText, percentFromText },
      { 1, 2 }, &Access::tilt, &CombSettings::tilt },
} };

//==============================================================================
template <std::size_t n>
constexpr std::size_t indexOf (const std::array<Row, n>& table, std::string_view id)
{
    // A linear search that compares text through string_view, so an equal ID held at another
    // address still matches; the first matching row wins.
    for (std::size_t i = 0; i < n; ++i)
        if (id == table[i].id)
            return i;
    // Called at run time with an unknown ID, this throws std::logic_error instead.
    throw std::logic_error ("no parameter row of that ID"); // at compile time: not a constant
}

// A main-block row by base ID; meant for constant expressions, where a wrong ID fails the build.
constexpr const Row& combRow (std::string_view id) { return combParameters[indexOf (combParameters, id)]; }

// Sets the size of the arrays that idsOf and rowsOf return, so it must count with the same test
// they fill by; for example, mainKnob in combParameters counts 8.
template <std::size_t n>
constexpr std::size_t countOf (const std::array<Row, n>& table, Group group)
{
    std::size_t count = 0;
    for (const auto& row : table)
        count += row.group == group ? 1 : 0;
    return count;
}

// The base IDs of one group's rows, in table order.
template <const auto& table, Group group>
constexpr auto idsOf()
{
    // The table is a reference template argument, so its size is a constant here, and next ends
    // exactly at the end of the array.
    std::array<const char*, countOf (table, group)> ids {};
    std::size_t next = 0;
    for (const auto& row : table)
        if (row.group == group)
            ids[next++] = row.id;
    return ids;
}

// The positions in combParameters of one group's rows, in table order.
template <Group group>
constexpr auto rowsOf()
{
    // Returns positions rather than IDs, so a caller can reach each member's whole row. For
    // example, rowsOf<Group::envelope>() gives 16, 17, 18 and 19; the envelope depth row at 20 is
    // left out because its group differs.
    std::array<std::size_t, countOf (combParameters, group)> rows {};
    std::size_t next = 0;
    for (std::size_t i = 0; i < combParameters.size(); ++i)
        if (combParameters[i].group == group)
            rows[next++] = i;
    return rows;
}

// Each comb's rows in host order: its disperser block, then its main block.
template <typename Function>
constexpr void forEachCombRow (Function&& function)
{
    // Global rows are not visited. Both the layout's choice lists and the check below walk rows
    // through here.
    for (const auto& row : disperserParameters)
        function (row);
    for (const auto& row : combParameters)
        function (row);
}

// Every raw-value pointer of the comb record is filled by exactly one row, and every row
// whose value lands in a snapshot has one to be read through.
constexpr bool eachRawValueHasOneRow()
{
    // Sized for every per-comb row, so the array could not overflow even if every row carried a
    // raw value; count says how many slots were filled.
    std::array<CombParameterAccess::RawValue, disperserParameters.size() + combParameters.size()> rawValues {};
    std::size_t count = 0;

    // Stays true once any row names a snapshot field but no raw value, for example a landsIn given
    // to the LFO depth row.
    bool landsWithoutRawValue = false;

    auto collect = [&] (const Row& row)
    {
        landsWithoutRawValue = landsWithoutRawValue || (row.landsIn.isSet() && row.rawValue == nullptr);
        if (row.rawValue != nullptr)
            rawValues[count++] = row.rawValue;
    };
    forEachCombRow (collect);

    if (landsWithoutRawValue)
        return false;

    // A pairwise check for a field named twice: member pointers of one type compare equal only
    // when they name the same member. With 34 entries this makes 561 comparisons.
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (rawValues[i] == rawValues[j])
                return false;

    // Counts the record's leading pointers from the byte offset of modTargets: 34 pointers before
    // it put that offset at 34 pointer sizes, so count must be 34. Together with the duplicate
    // check, this means every leading pointer has exactly one row, as long as the fields before
    // modTargets are only those pointers.
    return count == offsetof (CombParameterAccess, modTargets) / sizeof (std::atomic<float>*);
}

// offsetof is only guaranteed on standard-layout types, and the count above depends on it.
static_assert (std::is_standard_layout_v<CombParameterAccess>);
// A raw-value field added before modTargets without a row, or two rows naming the same field,
// fails the build here.
static_assert (eachRawValueHasOneRow(), "each raw value of CombParameterAccess needs exactly one row, and no more");
} // namespace qcparam
