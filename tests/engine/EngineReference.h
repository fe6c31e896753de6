/*
 * Models, one sample at a time, a stereo disperser built from chains of state-variable stages, a
 * 16-voice comb bank with fractional-delay loops, and an engine that runs several slots through
 * those models. DspEngine::process copies each block of at most 64 samples into local buffers and
 * feeds the input meters. It then decides the tail gate and hands the buffers in place through
 * every slot in order: pre disperser, bank, post disperser, then the slot's on/off fade. Last it
 * applies output level, auto level, clipper and gate. Each Slot owns its bank and both dispersers.
 * prepare must run before process, because it sizes the delay lines and sets every coefficient.
 */
#pragma once

// Plain models of the comb bank (one voice at a time), the disperser and the
// whole engine (one comb and one sample at a time), written from the engine's
// rules for clarity rather than speed. The tests hold the optimised engine to
// them: both must give the same sound up to float rounding.

#include "engine/CombBankRules.h"
#include "engine/LoopTuning.h"
#include "engine/CombSettings.h"
#include "engine/Disperser.h"
#include "engine/DspMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace reference
{
    class Disperser
    {
    public:
        // Sets the envelope follower's attack to about 1 ms and its release to about 90 ms. Sets
        // the amount ramp to 30 ms, which is 1440 samples at 48 kHz. Any length under 2 is forced
        // to 1, so the step division in setParameters never divides by zero.
        void prepare (double rate)
        {
            sampleRate = rate;
            // At 48 kHz this gives exp(-1/48), about 0.9794. The release gives exp(-1/4320), about
            // 0.99977.
            attack = (float) std::exp (-1.0 / (0.001 * rate));
            release = (float) std::exp (-1.0 / (0.09 * rate));
            rampLen = (int) (0.03 * rate);
            if (rampLen < 2)
                rampLen = 1;
            // reset comes after the coefficients, so the ramp state and levelComp start from the
            // stored amount with no ramp.
            reset();
        }

        void reset()
        {
            for (auto& st : stages)
                st.ic1 = st.ic2 = 0.0f;
            envelope = 0.0f;
            current = target = amount;
            // Output trim of -4.2 dB at full amount. For example, amount 0.5 gives 10^(-0.105),
            // about 0.785.
            levelComp = std::pow (10.0f, -4.2f * amount / 20.0f);
            rampRemaining = 0;
            // A zero countdown makes the first processed sample compute the stage coefficients.
            updateCountdown = 0;
        }

        void setParameters (float newAmount, float newFreq, float newSpread, float newZap)
        {
            amount = newAmount;
            freq = newFreq;
            spread = newSpread;
            zap = newZap;
            // Only the ramp target is clamped to 0..1. Setting the same target again does not
            // restart the ramp. A new target starts a linear ramp from wherever current is: from 0
            // to 1 over 1440 samples, step is about 0.000694.
            const float a = std::clamp (amount, 0.0f, 1.0f);
            if (a != target)
            {
                target = a;
                rampRemaining = rampLen;
                step = (a - current) / (float) rampLen;
            }
        }

        // Returns false only when both the ramped and target amounts are at or below 0. The engine
        // then skips processSample, so envelope and stage states stop updating.
        bool isRunning() const { return current > 0.0f || target > 0.0f; }

        // A chain whose every stage has always run: each joins fully settled.
        bool allStagesWarm = false;

        // Each sample runs in this order: advance the ramp, follow the envelope, refresh
        // coefficients every 16 samples, derive the stage count and weights, then run the left
        // channel through stages 0..47 and the right through 48..95.
        void processSample (float& left, float& right)
        {
            if (rampRemaining > 0)
            {
                current += step;
                if (--rampRemaining == 0)
                    current = target;
                // levelComp is recomputed only while the ramp moves, then holds.
                levelComp = std::pow (10.0f, current * -4.2f / 20.0f);
            }

            const float x = (std::abs (left) + std::abs (right)) * 0.5f;
            // The envelope moves from x toward its old value by the chosen coefficient. A
            // coefficient near 1 moves slowly, so rising input uses the faster attack.
            envelope = x + (envelope - x) * (x > envelope ? attack : release);

            if (--updateCountdown <= 0)
            {
                updateCountdown = 16;
                updateCoefficients();
            }

            // Stage count and weights follow the ramp every sample.
            const float S = 48.0f * current;
            // Worked example: current 0.5 gives S = 24, so 24 stages at weight 1. Current 0.51
            // gives S = 24.48, stageCount 25, and weight[24] = 0.48, so the 25th stage fades in
            // partway.
            stageCount = std::min (48, (int) std::ceil (S));
            for (int i = 0; i < maxStages; ++i)
                weight[(size_t) i] = std::clamp (S - (float) i, 0.0f, 1.0f);

            // With no stages the sample leaves unchanged, without levelComp, and no stage state
            // moves.
            if (stageCount == 0)
                return;

            // Stages above the last one run with weight 0: their states follow
            // their input, unheard, until they join.
            runCount = allStagesWarm ? maxStages : std::min (maxStages, stageCount + warmStages);
            // The right channel uses the second half of the stage array. Both channels get the
            // same coefficients but keep separate integrator states.
            left = runChannel (left, 0) * levelComp;
            right = runChannel (right, maxStages) * levelComp;
        }

    private:
        static constexpr int maxStages = 48;

        // a1..a3 and k are written by updateCoefficients. ic1 and ic2 are the two trapezoidal
        // integrator states.
        struct Stage
        {
            float a1 = 0, a2 = 0, a3 = 0, k = 1, ic1 = 0, ic2 = 0;
        };

        // Flushes magnitudes below 1e-15 to exactly zero, so a decaying state settles at 0 instead
        // of lingering at tiny values.
        static float snap (float v) { return std::abs (v) < 1.0e-15f ? 0.0f : v; }

        // Each stage's output feeds the next. Weights are indexed by chain position i rather than
        // by first + i, so both channels share one set of weights.
        float runChannel (float x, int first)
        {
            for (int i = 0; i < runCount; ++i)
            {
                auto& st = stages[(size_t) (first + i)];
                // Trapezoidal state-variable filter step: band and low outputs come from the two
                // states, and each state then becomes twice its output minus itself.
                const float bp = st.a1 * st.ic1 + st.a2 * (x - st.ic2);
                const float lp = st.ic2 + st.a2 * st.ic1 + st.a3 * (x - st.ic2);
                st.ic1 = snap (2.0f * bp - st.ic1);
                st.ic2 = snap (2.0f * lp - st.ic2);
                // x minus 2k times the band output is the state-variable filter's allpass
                // response.
                float y = x - 2.0f * st.k * bp;
                // A partial weight blends dry and filtered. At weight 0 the output is x, but the
                // states above still track the input.
                if (weight[(size_t) i] < 1.0f)
                    y = x + weight[(size_t) i] * (y - x);
                x = y;
            }
            return x;
        }

        // Every 16 samples all 48 stages take the band of the moment; only
        // those below the stage count run.
        void updateCoefficients()
        {
            // The warm-stage count comes from ::Disperser::warmStagesFor and sets how many stages
            // past the last audible one keep running.
            warmStages = ::Disperser::warmStagesFor (freq, spread);
            const float d = std::clamp (spread, 0.0f, 1.0f);
            // o is the octave span across the 48 stages: 0.3 at spread 0 and 5.3 at spread 1. Q
            // runs from 2.8 down to 0.6 as spread rises.
            const float o = 0.3f + 5.0f * d;
            const float Q = 0.6f + 2.2f * (1.0f - d);
            // Zap raises the centre with the envelope, which saturates at 1/3. With zap 1 and a
            // full envelope the centre goes up 4 octaves, so 1500 Hz becomes 24000 Hz before the
            // fmax clamp.
            const float fc = freq * std::pow (2.0f, std::min (3.0f * envelope, 1.0f) * 4.0f * std::clamp (zap, 0.0f, 1.0f));

            const auto fmax = (float) (0.49 * sampleRate);
            const float k = 1.0f / std::max (Q, 0.05f);
            for (int i = 0; i < maxStages; ++i)
            {
                // Stage 0 sits o/2 octaves below fc and stage 47 o/2 above. At spread 0.4, o =
                // 2.3, so stages span fc/2^1.15 to fc*2^1.15.
                float f = fc * std::pow (2.0f, ((float) i / 47.0f - 0.5f) * o);
                // Each frequency is kept between 5 Hz and 0.49 of the sample rate, so the tan
                // below stays finite and positive.
                f = f > fmax ? fmax : std::max (f, 5.0f);
                // Prewarped integrator gain g = tan(pi f / fs) for the trapezoidal filter.
                const auto g = (float) std::tan (3.141592653589793 * (double) f / sampleRate);
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto& st = stages[(size_t) (ch * maxStages + i)];
                    // Standard coefficients for the trapezoidal state-variable filter, with
                    // damping k = 1/Q. Both channels' copies of stage i get identical values.
                    st.a1 = 1.0f / (1.0f + g * (g + k));
                    st.a2 = g * st.a1;
                    st.a3 = g * st.a2;
                    st.k = k;
                }
            }
        }

        double sampleRate = 48000.0;
        float amount = 0, freq = 1500, spread = 0.4f, zap = 0;
        std::array<Stage, 2 * maxStages> stages {};
        std::array<float, maxStages> weight {};
        float envelope = 0, attack = 0, release = 0;
        // current is the ramped amount that drives stage count and trim. step is its per-sample
        // increment while rampRemaining counts down.
        float current = 0, target = 0, step = 0, levelComp = 1;
        // These defaults hold until prepare sets rampLen and updateCoefficients sets warmStages.
        int rampLen = 64, rampRemaining = 0, updateCountdown = 0, stageCount = 0, runCount = 0, warmStages = 8;
    };

    class CombBank
    {
    public:
        // When true, process blends side signal into the comb input and makes the output level
        // follow the input power. The engine turns it on for slots 1 and 2.
        bool following = false;
        // When above 0, each voice's loop gain is capped so a pass-by-pass decay reaches a factor
        // of 1000 within this many seconds.
        float tailSeconds = 0.0f;

        // Starts from genome 1's table. process rebuilds it whenever the genome changes or the
        // bank is dirty.
        CombBank() { table = makeVoiceRandomTable (1); }

        // Each delay line gets the smallest power of two at least 2.6 s plus 16 samples long. At
        // 48 kHz that is 124816 rounded up to 131072, with mask 131071. Indices then wrap with a
        // single AND.
        void prepare (double rate)
        {
            sampleRate = rate;
            int L = 1;
            while (L < (int) (2.6 * rate) + 16)
                L *= 2;
            mask = L - 1;
            for (auto& v : voices)
            {
                v.line.assign ((size_t) L, 0.0f);
                v.writeIndex = 0;
                forget (v);
            }
            coefSlow = onePoleCoefficient (0.035, rate);
            coefFast = onePoleCoefficient (0.004, rate);
            coefGain = onePoleCoefficient (0.02, rate);
            coefEnvAttack = onePoleCoefficient (0.004, rate);
            coefEnvRelease = onePoleCoefficient (0.18, rate);
            coefLevel = onePoleCoefficient (1.2, rate);
            coefMidSide = onePoleCoefficient (0.15, rate);
            coefTailFall = onePoleCoefficient (0.15, rate);
            coefTailRise = onePoleCoefficient (0.005, rate);
            coefOutPower = onePoleCoefficient (0.4, rate);
            panRate = (float) (1.0 / (0.02 * rate));
            // Being dirty makes the next process snap all smoothed values, delays, gains and pans
            // to their targets instead of gliding from stale ones.
            dirty = true;
        }

        // Resets voice filters, meters and smoothers but keeps delay-line contents. Old samples
        // are hidden only because forget zeroes filledCount. reset also zeroes the lines.
        void clear()
        {
            for (auto& v : voices)
                forget (v);
            dcOutL = dcOutR = dcInL = dcInR = 0;
            outPowerL = outPowerR = 0;
            balanceTargetL = balanceTargetR = balanceGainL = balanceGainR = 1;
            inputEnvelope = 0;
            // The shift phasor restarts at angle 0 with unit length.
            phasorRe = 1;
            phasorIm = 0;
            levelInPower = levelOutPower = 0;
            levelTarget = levelGain = 1;
            midPower = sidePower = sideBlend = 0;
            dirty = true;
        }

        void reset()
        {
            for (auto& v : voices)
                std::fill (v.line.begin(), v.line.end(), 0.0f);
            clear();
        }

        // First computes, once per block, each voice's frequency, gain, delay, tilt, tail cap, pan
        // and drift. Then, per sample, it smooths parameters, forms a mono input, runs every
        // audible voice's loop, and mixes the written samples to stereo. Until prepare sets mask,
        // it leaves the buffers untouched.
        void process (float* left, float* right, int numSamples, const CombSettings& s)
        {
            if (mask == 0)
                return;

            const float cP = s.fastParams ? coefFast : coefSlow;
            const float cD = s.fastDelay ? coefFast : coefSlow;
            // Rebuilding on dirty as well keeps the table in step with the genome after prepare or
            // clear.
            if (s.genome != lastGenome || dirty)
            {
                table = makeVoiceRandomTable (s.genome);
                lastGenome = s.genome;
            }

            // The damping and thinning cutoffs become one-pole step sizes once per block, from the
            // block's settings.
            const float dampStep = loopFilterCoefficient (dampingCutoffHz (s.damping, sampleRate), sampleRate);
            const float thinStep = loopFilterCoefficient (thinCutoffHz (s.loopHp), sampleRate);
            // The cap is 2.6 s or mask - 4, whichever is smaller. That leaves room in the line for
            // the four interpolation taps.
            const float maxDelay = std::min ((float) (2.6 * sampleRate), (float) (mask - 4));

            float f[16];
            int M = 0;
            // Only the first density voices may get a gain. voicingGain can still return 0, and M
            // counts the voices that end up audible.
            for (int i = 0; i < 16; ++i)
            {
                f[i] = voiceFrequency (i, s.freq, s.spread, table.detune[(size_t) i], sampleRate);
                voices[(size_t) i].gainTarget = i < s.density ? voicingGain (s.voicing, f[i]) : 0.0f;
                if (voices[(size_t) i].gainTarget > 0.0f)
                    ++M;
            }

            int r = 0;
            for (int i = 0; i < 16; ++i)
            {
                auto& v = voices[(size_t) i];
                v.delayTarget = std::clamp (tunedDelay (s, i, f[i], v.gainTarget), 3.0f, maxDelay);
                // tiltMult is the ratio of tilted to plain feedback, so smoothed feedback times
                // tiltMult gives the tilted loop gain. At feedback 0 it is 1.
                v.tiltMult = s.feedback == 0.0f ? 1.0f : tiltedFeedback (i, s.feedback, s.density, s.tilt) / s.feedback;

                v.tailTarget = 1.0f;
                if (tailSeconds > 0.0f)
                {
                    // a is the per-pass loop gain, raised by the same drive allowance gritLimit
                    // uses. lim = 0.001^(delay / (tail * fs)) is the gain that falls by 60 dB over
                    // the tail. Example: delay 480 samples, tail 2 s, 48 kHz gives lim about
                    // 0.966. With a = 0.99, tailTarget is about 0.976. It uses the current delay,
                    // not the target.
                    float a = std::abs (v.tiltMult * s.feedback);
                    if (s.drive > 0.001f)
                        a *= std::min (0.995f / std::max (a, 0.01f), 1.0f + 0.25f * s.drive);
                    const float lim = std::exp (-6.9077554f * v.delay / (tailSeconds * (float) sampleRate));
                    if (a > lim)
                        v.tailTarget = lim / a;
                }

                if (v.gainTarget > 0.0f)
                {
                    // r counts audible voices, not voice numbers. The side value times stereo maps
                    // -1..1 to 0..pi/2. With an odd count, the last audible voice sits at pi/4,
                    // the centre.
                    const float angle = (M % 2 == 1 && r == M - 1)
                                            ? 0.78539816f
                                            : (std::clamp (table.side[(size_t) r] * s.stereo, -1.0f, 1.0f) + 1.0f) * 0.78539816f;
                    // Polarity runs + + - - by audible rank: ranks 0 and 1 positive, 2 and 3
                    // negative, and so on.
                    const float p = (r % 4) < 2 ? 1.0f : -1.0f;
                    // At the centre angle both gains are sqrt2 times cos(pi/4), which is about 1.
                    // Across angles cos^2 + sin^2 keeps the summed power constant.
                    v.panTargetL = std::cos (angle) * 1.41421f * p;
                    v.panTargetR = std::sin (angle) * 1.41421f * p;
                    ++r;
                }

                if (dirty)
                {
                    v.delay = v.delayTarget;
                    v.gain = v.gainTarget;
                    v.panL = v.panTargetL;
                    v.panR = v.panTargetR;
                    v.driftPhase = table.driftPhase[(size_t) i];
                }

                // Drift advances once per block by the whole block's phase, at a rate from the
                // table scaled by 2.2*drift + 0.3. A single subtraction wraps it past 2pi. The
                // result moves the delay by up to ±2.5% times drift squared.
                v.driftPhase += (float) ((double) table.driftRate[(size_t) i] * 2.0 * 3.141592653589793
                                         * (2.2 * (double) s.drift + 0.3) / sampleRate)
                              * (float) numSamples;
                if (v.driftPhase > 6.2831855f)
                    v.driftPhase -= 6.2831855f;
                v.driftMult = 1.0f + std::sin (v.driftPhase) * 0.025f * s.drift * s.drift;

                // Each block covers q of the remaining pan distance, with q = panRate *
                // numSamples. At 48 kHz a 64-sample block gives q = 64/960, about 0.067. The move
                // is spread as a linear per-sample increment.
                if (v.panL != v.panTargetL || v.panR != v.panTargetR)
                {
                    const float q = std::min (panRate * (float) numSamples, 1.0f);
                    float endL = v.panL + q * (v.panTargetL - v.panL);
                    float endR = v.panR + q * (v.panTargetR - v.panR);
                    // Snapping to the target within 1e-5 lets the ramp actually finish instead of
                    // creeping forever.
                    if (std::abs (v.panTargetL - endL) < 0.00001f && std::abs (v.panTargetR - endR) < 0.00001f)
                    {
                        endL = v.panTargetL;
                        endR = v.panTargetR;
                    }
                    v.panIncL = (endL - v.panL) / (float) numSamples;
                    v.panIncR = (endR - v.panR) / (float) numSamples;
                    v.panEndL = endL;
                    v.panEndR = endR;
                    v.panRamping = true;
                }
                else
                {
                    v.panRamping = false;
                }
            }

            // The gain compensates for resonance build-up and voice count. Feedback 0.9 with
            // density 4 gives sqrt(0.19)/2, about 0.218. The 0.0004 floor keeps it at least
            // 0.02/sqrt(density) when |feedback| reaches 1.
            const float normGain = std::sqrt (std::max (1.0f - s.feedback * s.feedback, 0.0004f))
                                 / std::sqrt ((float) std::max (s.density, 1));
            if (dirty)
            {
                feedbackSmoothed = s.feedback;
                mixSmoothed = s.mix;
                normGainSmoothed = normGain;
                couplingSmoothed = s.coupling;
                driveSmoothed = s.drive;
                disperseSmoothed = s.disperse;
                bendSmoothed = s.bend;
                duckSmoothed = s.duck;
                dirty = false;
            }

            // Each side's target is sqrt(mean power / own power), clamped to 0.25..4, using last
            // block's measurements. With L three times R, L gets 0.816 and R gets 1.414, which
            // leaves both powers equal.
            if (outPowerL + outPowerR > 1e-9f)
            {
                balanceTargetL = std::clamp (std::sqrt ((outPowerL + outPowerR) / (2.0f * std::max (outPowerL, 1e-12f))), 0.25f, 4.0f);
                balanceTargetR = std::clamp (std::sqrt ((outPowerL + outPowerR) / (2.0f * std::max (outPowerR, 1e-12f))), 0.25f, 4.0f);
            }

            float blendTarget = 0.0f;
            if (following)
            {
                // The level target is updated only when both powers clear their floors; otherwise
                // it keeps its last value. blendTarget is 0 when side power is at most half the
                // total and 1 at 90%. A 70% side share gives 0.5.
                if (levelInPower > 1e-7f && levelOutPower > 1e-9f)
                    levelTarget = std::clamp (std::sqrt (levelInPower / levelOutPower), 0.35f, 2.8f);
                if (midPower + sidePower > 1e-12f)
                    blendTarget = std::clamp ((sidePower / (midPower + sidePower) - 0.5f) / 0.4f, 0.0f, 1.0f);
            }

            // Shift is signed and squared, times 30 Hz, turned into radians per sample. Shift 0.5
            // gives 7.5 Hz and shift -1 gives -30 Hz.
            const auto w = (float) ((double) (s.shift * std::abs (s.shift) * 30.0f) * 2.0 * 3.141592653589793 / sampleRate);
            // Renormalising once per block stops rounding in the repeated rotation from growing or
            // shrinking the phasor.
            const float len = std::sqrt (phasorRe * phasorRe + phasorIm * phasorIm);
            if (len > 0.0f)
            {
                phasorRe /= len;
                phasorIm /= len;
            }

            // Quantiser steps run from 2^15 at crush 0 to 16 at crush 1. Hold runs from 1 to 16
            // samples; crush 0.5 gives 3 + 1 = 4.
            const float levels = std::pow (2.0f, 15.0f - 11.0f * s.crush);
            const int hold = (int) (15.0f * s.crush * s.crush) + 1;

            for (int j = 0; j < numSamples; ++j)
            {
                const float inL = left[j], inR = right[j];
                // All loop-wide parameters glide one pole per sample with the block's coefficient
                // cP.
                feedbackSmoothed += cP * (s.feedback - feedbackSmoothed);
                mixSmoothed += cP * (s.mix - mixSmoothed);
                normGainSmoothed += cP * (normGain - normGainSmoothed);
                couplingSmoothed += cP * (s.coupling - couplingSmoothed);
                driveSmoothed += cP * (s.drive - driveSmoothed);
                disperseSmoothed += cP * (s.disperse - disperseSmoothed);
                bendSmoothed += cP * (s.bend - bendSmoothed);
                duckSmoothed += cP * (s.duck - duckSmoothed);

                // In following mode the side signal is added by sideBlend, so a wide input still
                // reaches the mono comb input.
                float x = (inL + inR) * 0.5f;
                if (following)
                {
                    const float side = (inL - inR) * 0.5f;
                    midPower += coefMidSide * (x * x - midPower);
                    sidePower += coefMidSide * (side * side - sidePower);
                    sideBlend += coefSlow * (blendTarget - sideBlend);
                    x = x + sideBlend * side;
                }

                inputEnvelope += (std::abs (x) - inputEnvelope) * (std::abs (x) > inputEnvelope ? coefEnvAttack : coefEnvRelease);
                // Bend stretches every delay by up to ±60% as the envelope rises to 1/3. Bend 1 at
                // full envelope gives 1.6, a 60% longer delay.
                const float B = std::clamp (1.0f + 0.6f * bendSmoothed * std::min (3.0f * inputEnvelope, 1.0f), 0.4f, 1.6f);

                // The phasor turns only while shift is active; otherwise it holds its angle.
                if (std::abs (s.shift) > 0.001f)
                {
                    const float re = phasorRe * std::cos (w) - phasorIm * std::sin (w);
                    const float im = phasorRe * std::sin (w) + phasorIm * std::cos (w);
                    phasorRe = re;
                    phasorIm = im;
                }

                float y[16];
                int activeCount = 0;
                for (int i = 0; i < 16; ++i)
                {
                    auto& v = voices[(size_t) i];
                    // A voice with zero target and gain under 1e-4 is skipped and outputs 0. On
                    // its first skipped sample its state is forgotten and its delay snapped, so
                    // when it returns it starts clean at the new delay.
                    v.gain += (v.gainTarget - v.gain) * coefGain;
                    if (v.gainTarget == 0.0f && v.gain < 0.0001f)
                    {
                        y[i] = 0.0f;
                        if (v.active)
                        {
                            forget (v);
                            v.delay = v.delayTarget;
                        }
                        continue;
                    }

                    v.active = true;
                    v.delay += (v.delayTarget - v.delay) * cD;
                    // With d at least 3, pos is at most writeIndex - 3, so tap i0 + 2 is at most
                    // writeIndex - 1. All four taps are therefore samples already written.
                    const float d = std::clamp (v.delay * B * v.driftMult, 3.0f, maxDelay);

                    // Exact position: whole write index minus a float delay.
                    // A slot written before the last clear reads as silence.
                    const double pos = (double) v.writeIndex - (double) d;
                    // pos can be negative after writeIndex wraps. The 64-bit index with & mask
                    // maps it back into the line under two's complement.
                    const auto i0 = (int64_t) std::floor (pos);
                    const auto t = (float) (pos - (double) i0);
                    auto tap = [&] (int64_t k)
                    {
                        // age is at least 3 here, because of the delay clamp. filledCount stops at
                        // mask, so the age check never reaches past one full line.
                        const int64_t age = (int64_t) v.writeIndex - k;
                        return age <= (int64_t) v.filledCount ? v.line[(size_t) (k & mask)] : 0.0f;
                    };
                    const float x0 = tap (i0 - 1), x1 = tap (i0), x2 = tap (i0 + 1), x3 = tap (i0 + 2);
                    // Four-point cubic Hermite interpolation at fraction t: t = 0 returns x1 and t
                    // = 1 returns x2.
                    float out = (((0.5f * (x3 - x0) + 1.5f * (x1 - x2)) * t + (x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3)) * t + 0.5f * (x2 - x0)) * t + x1;

                    if (std::abs (disperseSmoothed) > 0.001f)
                    {
                        // First-order allpass with coefficient disperseSmoothed. Its two states
                        // update only while the coefficient is above 0.001, and keep their last
                        // values otherwise.
                        const float o = disperseSmoothed * (out - v.disperseOut) + v.disperseIn;
                        v.disperseIn = out;
                        v.disperseOut = o;
                        out = o;
                    }

                    // The damping one-pole lowpass is always in the loop. When thinning is on, a
                    // second lowpass of the damped signal is subtracted from it, which makes a
                    // highpass.
                    v.dampState += (out - v.dampState) * dampStep;
                    out = v.dampState;

                    if (s.loopHp > 0.001f)
                    {
                        v.thinState += (out - v.thinState) * thinStep;
                        out = v.dampState - v.thinState;
                    }

                    // The first four sections feed chain a and the last four feed chain b. Each
                    // section uses its input and output from two samples back. The shifted output
                    // mixes chain a, delayed one sample, by the phasor's real part with chain b by
                    // its imaginary part.
                    if (std::abs (s.shift) > 0.001f)
                    {
                        float a = out, b = out;
                        for (int k = 0; k < 8; ++k)
                        {
                            auto& h = v.hilbert[(size_t) k];
                            float& io = k < 4 ? a : b;
                            const float o = h.coef * (io + h.y2) - h.x2;
                            h.x2 = h.x1;
                            h.x1 = io;
                            h.y2 = h.y1;
                            h.y1 = o;
                            io = o;
                        }
                        // Positive shift moves up.
                        out = phasorRe * v.spiralPrev + phasorIm * b;
                        v.spiralPrev = a;
                    }

                    // Only voices that reached this point count, so coupling sees how many loops
                    // are really running.
                    ++activeCount;

                    // Sample-and-hold with quantising. After forget the counter is 0, so the first
                    // sample takes a fresh value. After that a new value is taken every hold
                    // samples, rounded to 1/levels steps.
                    if (s.crush > 0.001f)
                    {
                        v.crushCounter -= 1;
                        if (v.crushCounter < 1)
                        {
                            v.crushCounter = hold;
                            v.crushHeld = std::round (out * levels) / levels;
                        }
                        out = v.crushHeld;
                    }
                    y[i] = out;
                }

                float sumL = 0, sumR = 0, imbalance = 0;
                // Drive 1 pushes the signal 6x into the tanh and divides back, so small signals
                // keep unit gain while large ones saturate.
                const float pre = 1.0f + 5.0f * driveSmoothed;
                for (int i = 0; i < 16; ++i)
                {
                    auto& v = voices[(size_t) i];
                    if (! v.active)
                        continue;

                    float val = y[i];
                    if (couplingSmoothed > 0.001f && activeCount >= 2)
                    {
                        const float c = couplingSmoothed;
                        // Neighbours are taken around a ring of 16, so voice 0 couples to 15 and
                        // 1. Silent neighbours give 0 this sample.
                        val = (1.0f - c) * val + c * (y[(i + 15) % 16] + y[(i + 1) % 16]) * 0.5f;
                    }
                    if (driveSmoothed > 0.001f)
                    {
                        // Guard on the tilted loop gain.
                        const float fbAbs = std::max (std::abs (feedbackSmoothed * v.tiltMult), 0.01f);
                        // The allowance grows up to 1 + 0.25*drive, but is capped so the allowance
                        // times the loop gain stays at 0.995. Feedback 0.9 with drive 1 gives
                        // min(1.25, 1.106).
                        const float gritLimit = std::min (1.0f + 0.25f * driveSmoothed, 0.995f / fbAbs);
                        val = rationalTanh (val * pre) / pre * gritLimit;
                    }
                    if (v.tailGain != v.tailTarget)
                    {
                        // The tail gain rises on coefTailRise and falls on coefTailFall, then
                        // snaps once within 1e-6.
                        v.tailGain += (v.tailTarget - v.tailGain) * (v.tailGain <= v.tailTarget ? coefTailRise : coefTailFall);
                        if (std::abs (v.tailTarget - v.tailGain) < 0.000001f)
                            v.tailGain = v.tailTarget;
                    }
                    // The written sample is the clamped loop signal times the loop gain, plus the
                    // input. It, not the delayed read, is what goes to the mix.
                    const float wr = std::clamp (val, -4.0f, 4.0f) * feedbackSmoothed * v.tiltMult * v.tailGain + x;
                    v.line[(size_t) v.writeIndex] = wr;
                    v.writeIndex = (v.writeIndex + 1) & mask;
                    // filledCount saturates at mask, one short of the line length.
                    if (v.filledCount < mask)
                        ++v.filledCount;
                    if (v.panRamping)
                    {
                        v.panL += v.panIncL;
                        v.panR += v.panIncR;
                    }
                    sumL += wr * v.gain * v.panL;
                    sumR += wr * v.gain * v.panR;
                    imbalance += (v.panL - v.panR) * v.gain;
                }

                // Each voice also carried x at its own pan. Shifting half the pan imbalance from L
                // to R leaves the direct input at gain*(panL + panR)/2 in both channels.
                const float half = x * imbalance * 0.5f;
                float L = sumL - half, R = sumR + half;
                // Ducking scales by 1 - min(4*env, 1)*duck. With duck 1, an envelope of 0.25 or
                // more silences the wet signal.
                const float duckGain = 1.0f - std::min (4.0f * inputEnvelope, 1.0f) * duckSmoothed;
                // Output power is measured before balance, ducking and normalising. It sets the
                // next block's balance targets.
                outPowerL += coefOutPower * (L * L - outPowerL);
                outPowerR += coefOutPower * (R * R - outPowerR);
                balanceGainL += coefSlow * (balanceTargetL - balanceGainL);
                balanceGainR += coefSlow * (balanceTargetR - balanceGainR);
                L = duckGain * normGainSmoothed * L * balanceGainL;
                R = duckGain * normGainSmoothed * R * balanceGainR;
                if (following)
                {
                    // Following compares raw input power with the normalised output and updates
                    // the level target for the next block.
                    levelInPower += coefLevel * ((inL * inL + inR * inR) * 0.5f - levelInPower);
                    levelOutPower += coefLevel * ((L * L + R * R) * 0.5f - levelOutPower);
                    levelGain += coefSlow * (levelTarget - levelGain);
                    L *= levelGain;
                    R *= levelGain;
                }
                // DC blocker: a one-pole highpass with its pole at 0.9995.
                const float yL = 0.9995f * dcOutL + (L - dcInL);
                dcOutL = yL;
                dcInL = L;
                const float yR = 0.9995f * dcOutR + (R - dcInR);
                dcOutR = yR;
                dcInR = R;
                // 2*tanh(y/2) keeps unit slope near 0 and bounds the wet signal near ±2. The dry
                // part is the original input, not the side-blended x.
                left[j] = inL * (1.0f - mixSmoothed) + 2.0f * rationalTanh (0.5f * yL) * mixSmoothed;
                right[j] = inR * (1.0f - mixSmoothed) + 2.0f * rationalTanh (0.5f * yR) * mixSmoothed;
            }

            // Setting the exact block-end pans removes rounding left by the summed increments.
            for (auto& v : voices)
                if (v.panRamping)
                {
                    v.panL = v.panEndL;
                    v.panR = v.panEndR;
                }
        }

    private:
        // The shared tuning rule: the loop's first resonance on the voice's pitch.
        float tunedDelay (const CombSettings& s, int voice, float f, float gainTarget) const
        {
            // A silent voice is tuned with feedback 0, so its delay does not depend on tilt.
            const float feedback = gainTarget > 0.0f ? tiltedFeedback (voice, s.feedback, s.density, s.tilt) : 0.0f;
            return resonantLoopDelaySamples (s.stretch, f, sampleRate, s.damping, s.loopHp, feedback);
        }

        // A single section: its coefficient plus inputs and outputs one and two samples back.
        struct Hilbert
        {
            float coef = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        };

        // Each voice owns its delay line. writeIndex wraps with mask, and filledCount counts
        // samples written since the last forget.
        struct Voice
        {
            std::vector<float> line;
            int writeIndex = 0, filledCount = 0, crushCounter = 0;
            float delay = 100, delayTarget = 100, gain = 0, gainTarget = 0;
            float dampState = 0, thinState = 0, driftPhase = 0, driftMult = 1;
            float disperseIn = 0, disperseOut = 0, crushHeld = 0, tiltMult = 1;
            float tailGain = 1, tailTarget = 1;
            float panL = 1, panR = 1, panTargetL = 1, panTargetR = 1, panIncL = 0, panIncR = 0, panEndL = 1, panEndR = 1;
            bool active = false, panRamping = false;
            std::array<Hilbert, 8> hilbert = makeHilbert();
            float spiralPrev = 0;
        };

        // process sends the first four coefficients to chain a and the last four to chain b.
        static std::array<Hilbert, 8> makeHilbert()
        {
            const float c[8] = { 0.4794009f, 0.8762185f, 0.9765975f, 0.9974992f, 0.1617585f, 0.7330289f, 0.9453496f, 0.9905992f };
            std::array<Hilbert, 8> h {};
            for (int k = 0; k < 8; ++k)
                h[(size_t) k].coef = c[k];
            return h;
        }

        // Clears filter, crush, tail and shift state and marks the voice inactive. The line, write
        // index, delay, gain and pans are left as they are; zeroing filledCount hides the old
        // samples.
        static void forget (Voice& v)
        {
            v.filledCount = 0;
            v.crushCounter = 0;
            v.crushHeld = v.disperseIn = v.disperseOut = v.dampState = v.thinState = 0;
            v.tailGain = v.tailTarget = 1;
            v.active = false;
            for (auto& h : v.hilbert)
                h.x1 = h.x2 = h.y1 = h.y2 = 0;
            v.spiralPrev = 0;
        }

        double sampleRate = 48000.0;
        // Stays 0 until prepare, which is what makes process return early.
        int mask = 0;
        std::array<Voice, 16> voices;
        VoiceRandomTable table;
        int lastGenome = 0;
        float coefSlow = 0.001f, coefFast = 0.01f, coefGain = 0.001f, coefEnvAttack = 0.01f, coefEnvRelease = 0.001f;
        float feedbackSmoothed = 0, mixSmoothed = 0, normGainSmoothed = 0;
        float coefLevel = 0.0001f, levelInPower = 0, levelOutPower = 0, levelTarget = 1, levelGain = 1;
        float coefMidSide = 0.001f, midPower = 0, sidePower = 0, sideBlend = 0;
        float coefTailFall = 0.0001f, coefTailRise = 0.01f;
        float couplingSmoothed = 0, driveSmoothed = 0, disperseSmoothed = 0, bendSmoothed = 0, duckSmoothed = 0;
        float inputEnvelope = 0, phasorRe = 1, phasorIm = 0;
        float dcOutL = 0, dcOutR = 0, dcInL = 0, dcInR = 0;
        float outPowerL = 0, outPowerR = 0;
        float balanceTargetL = 1, balanceTargetR = 1, balanceGainL = 1, balanceGainR = 1;
        float coefOutPower = 0.0001f, panRate = 0.001f;
        bool dirty = true;
    };

    // Mode 1 is a scaled tanh. Mode 2 is the cubic t - (4/27)t^3, which at t = 1.5 reaches 1 with
    // slope 0, so it is bounded at ±1 once |x| passes 0.75. Mode 3 is linear up to 0.9 with a
    // 0.07-wide tanh shoulder. Any other mode passes the sample through.
    inline float clipShape (int mode, float x)
    {
        switch (mode)
        {
            case 1: return rationalTanh (std::clamp (1.41f * x, -3.0f, 3.0f));
            case 2:
            {
                const float t = std::clamp (2.0f * x, -1.5f, 1.5f);
                return t - 0.14814815f * (t * t * t);
            }
            case 3:
            {
                const float a = std::abs (2.8f * x);
                const float h = a < 0.9f ? a : 0.9f + 0.07f * rationalTanh (std::clamp ((a - 0.9f) / 0.07f, -3.0f, 3.0f));
                return 2.8f * x < 0.0f ? -h : h;
            }
            default: return x;
        }
    }

    // The whole engine as its rules read: the input meters, the tail gate,
    // each comb slot in turn (its disperser in front, the bank, its disperser
    // behind, its on/off fade) and the output stage, one sample at a time
    // wherever the rules allow; only the comb bank takes the sub-block whole.
    class DspEngine
    {
    public:
        // Slots 1 and 2 follow input level and width. The meter, level, gate and fade coefficients
        // are set here. firstBlock makes the next process snap output level and slot fades instead
        // of gliding.
        void prepare (double rate)
        {
            sampleRate = rate;
            for (auto& slot : slots)
                slot.bank.prepare (rate);
            slots[1].bank.following = true;
            slots[2].bank.following = true;

            outLevel.coefficient = onePoleCoefficient (0.035, rate);
            fadeCoefficient = onePoleCoefficient (0.02, rate);
            clipper.step = (float) (1.0 / (0.02 * rate));
            meters.coefSlow = onePoleCoefficient (1.0, rate);
            meters.coefFast = onePoleCoefficient (0.05, rate);
            autoLevel.coefficient = onePoleCoefficient (0.25, rate);
            meters.peakRelease = (float) std::exp (-1.0 / (0.05 * rate));
            // Hold length is 0.2 s, which is 9600 samples at 48 kHz. The gate step closes fully in
            // 0.05 s, 2400 samples at 48 kHz.
            meters.holdLength = (int) (0.2 * rate);
            gate.step = (float) (1.0 / (0.05 * rate));

            for (auto& slot : slots)
                slot.pre.prepare (rate);
            for (auto& slot : slots)
                slot.post.prepare (rate);
            firstBlock = true;
        }

        void reset()
        {
            for (auto& slot : slots)
            {
                slot.bank.reset();
                slot.pre.reset();
                slot.post.reset();
            }
            // Rebuilds the meters with their coefficients kept and all readings and counters
            // zeroed.
            meters = Meters { meters.coefSlow, meters.coefFast, meters.peakRelease, meters.holdLength };
            autoLevel.target = autoLevel.value = 1.0f;
            gate.gain = 1.0f;
            gate.closed = false;
            firstBlock = true;
        }

        // Unlike reset, this keeps meters, auto level, gate and delay-line contents, and only
        // clears slot states.
        void clear()
        {
            clearSlots();
            firstBlock = true;
        }

        // n must fit the 64-sample local buffers. A null right pointer means mono: the left input
        // feeds both sides and only left is written.
        void process (float* left, float* right, int n, const BlockParameters& p)
        {
            for (size_t j = 0; j < slots.size(); ++j)
            {
                const auto& d = p.dispersers[j];
                // Each slot's disperser runs before or after the bank by its post flag. The other
                // one gets amount 0 and ramps out.
                slots[j].pre.setParameters (d.post ? 0.0f : d.amount, d.freq, d.spread, d.zap);
                slots[j].post.setParameters (d.post ? d.amount : 0.0f, d.freq, d.spread, d.zap);
            }

            // dB to linear: -6 dB gives about 0.501.
            const float level = std::pow (10.0f, p.output / 20.0f);
            if (firstBlock)
            {
                outLevel.value = level;
                for (size_t j = 0; j < slots.size(); ++j)
                    slots[j].fade = p.on[j] ? 1.0f : 0.0f;
                firstBlock = false;
            }

            // The signal on its way through the chain; mono runs the left input twice.
            float a[64], b[64];
            for (int i = 0; i < n; ++i)
            {
                a[i] = left[i];
                b[i] = right != nullptr ? right[i] : left[i];
                meters.input (a[i], b[i]);
            }

            float gateTarget = 1.0f;
            if (p.tail <= 0.0f)
            {
                gate.openIfClosed();
            }
            else
            {
                // For example, a 1.5 s tail at 48 kHz needs 72000 silent samples. Once the gate
                // has closed and the input stays silent, the block is zeroed and no slot runs, so
                // their states stay as cleared.
                const int silentLimit = (int) ((double) p.tail * sampleRate);
                gateTarget = meters.silentCount < silentLimit ? 1.0f : 0.0f;
                if (gate.closed && meters.silentCount >= silentLimit)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        left[i] = 0.0f;
                        if (right != nullptr)
                            right[i] = 0.0f;
                    }
                    return;
                }
                // Any sound reopens a closed gate at full gain at once.
                gate.openIfClosed();
            }

            // The bank gets a tail cap only after the input peak has stayed under 0.001 for
            // holdLength samples.
            const float combTail = (p.tail > 0.0f && meters.quietCount >= meters.holdLength) ? p.tail : 0.0f;
            for (size_t j = 0; j < slots.size(); ++j)
                runSlot (slots[j], p.on[j], p.combs[j], combTail, a, b, n);

            for (int i = 0; i < n; ++i)
                meters.output (a[i], b[i]);

            // The target is sqrt(slow input / output power), clamped to 1/8..4. It updates only
            // while fast input power is above its floor and at least a quarter of the slow power;
            // otherwise it keeps its last value.
            if (! p.autogain)
                autoLevel.target = 1.0f;
            else if (meters.inFast > 1.0e-7f && meters.inFast > 0.25f * meters.inSlow && meters.out > 1.0e-9f)
                autoLevel.target = std::clamp (std::sqrt (meters.inSlow / meters.out), 0.125f, 4.0f);

            // Per sample: glide output level and auto level, scale, clip, then step the gate.
            for (int i = 0; i < n; ++i)
            {
                outLevel.glide (level);
                autoLevel.glide (autoLevel.target);
                float yA = outLevel.value * autoLevel.value * a[i];
                float yB = outLevel.value * autoLevel.value * b[i];
                clipper.process (p.clip, yA, yB);
                gate.move (gateTarget);
                left[i] = gate.gain * yA;
                if (right != nullptr)
                    right[i] = gate.gain * yB;
            }

            // Once the gate reaches 0, slots are cleared and it is marked closed, so the next
            // silent block returns early.
            if (gate.gain == 0.0f)
            {
                clearSlots();
                gate.closed = true;
            }
        }

    private:
        struct Slot
        {
            CombBank bank;
            Disperser pre, post;
            float fade = 0.0f;
            bool needsClear = false;
        };

        // value glides toward whatever is passed to glide. target is kept only for autoLevel's
        // use.
        struct Smoothed
        {
            float value = 1.0f, target = 1.0f, coefficient = 0.001f;
            void glide (float to) { value += (to - value) * coefficient; }
        };

        struct Meters
        {
            float coefSlow = 0.0001f, coefFast = 0.001f, peakRelease = 0.999f;
            int holdLength = 9600;
            float inSlow = 0.0f, inFast = 0.0f, out = 0.0f, peak = 0.0f;
            int quietCount = 0, silentCount = 0;

            // quietCount uses the decaying peak, so it waits for the release. silentCount uses
            // each sample's own peak. The 1 << 30 cap stops the counter overflowing.
            void input (float l, float r)
            {
                const float power = (l * l + r * r) * 0.5f;
                inSlow += coefSlow * (power - inSlow);
                inFast += coefFast * (power - inFast);
                const float m = std::max (std::abs (l), std::abs (r));
                peak = m > peak ? m : peak * peakRelease;
                quietCount = peak > 0.001f ? 0 : std::min (quietCount + 1, holdLength);
                silentCount = m > 0.001f ? 0 : std::min (silentCount + 1, 1 << 30);
            }

            void output (float l, float r) { out += coefSlow * ((l * l + r * r) * 0.5f - out); }
        };

        struct Clipper
        {
            int mode = 0, previous = 0;
            float fade = 1.0f, step = 0.001f;

            // A mode change restarts a linear crossfade from the previous shape, lasting 1/step
            // samples, 0.02 s.
            void process (int requested, float& l, float& r)
            {
                if (requested != mode)
                {
                    previous = mode;
                    mode = requested;
                    fade = 0.0f;
                }
                if (fade < 1.0f)
                {
                    fade = std::min (fade + step, 1.0f);
                    l = crossfaded (l);
                    r = crossfaded (r);
                }
                else
                {
                    l = clipShape (mode, l);
                    r = clipShape (mode, r);
                }
            }

            float crossfaded (float x) const
            {
                const float from = clipShape (previous, x);
                return from + (clipShape (mode, x) - from) * fade;
            }
        };

        struct Gate
        {
            float gain = 1.0f, step = 0.0004f;
            bool closed = false;

            // Reopening jumps the gain straight to 1 without a ramp.
            void openIfClosed()
            {
                if (closed)
                {
                    closed = false;
                    gain = 1.0f;
                }
            }

            // Linear ramp of one step per sample, stopping exactly at the target.
            void move (float target)
            {
                if (gain < target)
                    gain = std::min (gain + step, target);
                else if (gain > target)
                    gain = std::max (gain - step, target);
            }
        };

        // An off slot that has faded out is skipped and marked. The next time it runs, its bank
        // and dispersers are cleared first. While fading, dry copies let the fade mix the dry
        // signal with the processed one per sample, snapping at 1e-4.
        void runSlot (Slot& slot, bool on, const CombSettings& settings, float tailSeconds, float* a, float* b, int n)
        {
            const float target = on ? 1.0f : 0.0f;
            if (! on && slot.fade < 0.0001f)
            {
                slot.fade = 0.0f;
                slot.needsClear = true;
                return;
            }
            if (slot.needsClear)
            {
                slot.bank.clear();
                slot.pre.reset();
                slot.post.reset();
                slot.needsClear = false;
            }

            const bool fading = slot.fade != target;
            float dryA[64], dryB[64];
            std::copy (a, a + n, dryA);
            std::copy (b, b + n, dryB);

            // tailSeconds must be set before bank.process, which reads it while computing
            // per-voice targets.
            slot.bank.tailSeconds = tailSeconds;
            if (slot.pre.isRunning())
                for (int i = 0; i < n; ++i)
                    slot.pre.processSample (a[i], b[i]);
            slot.bank.process (a, b, n, settings);
            if (slot.post.isRunning())
                for (int i = 0; i < n; ++i)
                    slot.post.processSample (a[i], b[i]);

            if (! fading)
                return;
            for (int i = 0; i < n; ++i)
            {
                slot.fade += (target - slot.fade) * fadeCoefficient;
                if (std::abs (target - slot.fade) < 0.0001f)
                    slot.fade = target;
                a[i] = dryA[i] + slot.fade * (a[i] - dryA[i]);
                b[i] = dryB[i] + slot.fade * (b[i] - dryB[i]);
            }
        }

        void clearSlots()
        {
            for (auto& slot : slots)
            {
                slot.bank.clear();
                slot.pre.reset();
                slot.post.reset();
            }
        }

        double sampleRate = 48000.0;
        std::array<Slot, combCount> slots;
        float fadeCoefficient = 0.001f;
        // autoLevel starts slower than outLevel, but prepare overwrites both coefficients.
        Smoothed outLevel, autoLevel { 1.0f, 1.0f, 0.0001f };
        Meters meters;
        Clipper clipper;
        Gate gate;
        bool firstBlock = true;
    };
}
