#pragma once

#include "core/QLListenerList.h"
#include "sequencer/QLRandomMode.h"
#include "sequencer/QLSnakeGame.h"
#include "sequencer/QLStepClock.h"
#include "ui/draw/QLDrawShape.h"
#include "ui/draw/QLDrawShapeSampler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLManager;
class QLPlayhead;
class QLStepFilter;
class QLDriveProcessor;
class QLStereoWidener;
class QLExposedParameter;
enum class QLDriveAlgorithm : int;

/** The step sequencer of one processor instance: the model of the two 64-step sequences, their draw
    curves and every sound control, the lock-free hand-over of the edited pattern to the audio thread, and
    the audio path that plays it through the step filter and the drive/effect slot.

    Edits run on the message thread (or a host thread) inside a recursive edit lock; when the outermost
    edit ends, the pattern is published to an audio-side block guarded by a sequence counter. The audio
    thread takes a consistent copy at the start of every block or keeps its previous one; it never locks,
    waits or allocates. Listeners hear of changes on the message thread only. A 16 ms message-thread timer
    completes what other threads may only request. */
class QLSequencer : private juce::Timer
{
public:
    static constexpr int maxSteps = 64;
    static constexpr int numPublishedSteps = 2 * maxSteps;
    static constexpr int numEffectControls = 7;
    static constexpr int numEffectSlots = 2;

    /** Largest input magnitude the audio path passes on, linear (64, about +36.1 dBFS): finite samples
        beyond it are limited to it, so a broken source upstream cannot drive the filter, widener and
        drive states to values that ring for seconds. No real signal comes near it. */
    static constexpr float maxInputLevel = 64.0f;

    /** Sequencer modes. */
    enum class Mode : int
    {
        steps = 0,
        draw = 1,
        binary = 2,
        snake = 3
    };

    /** Bits of the dirty-control word, one per control whose listener call waits for the next flush. */
    enum DirtyControl : uint32_t
    {
        dirtyDryWet = 1u << 0,
        dirtyResonance = 1u << 1,
        dirtyFilterType = 1u << 2,
        dirtyDriveValue = 1u << 3,
        dirtyDriveMix = 1u << 4,
        dirtyDriveActive = 1u << 5,
        dirtyDriveLink = 1u << 6,
        dirtyDriveStereo = 1u << 7,
        dirtySmooth = 1u << 8,
        dirtyShuffle = 1u << 9,
        dirtyBypass = 1u << 10,
        dirtyStereoSequencer = 1u << 11,
        dirtyMotion = 1u << 12,
        dirtyQuantization = 1u << 13
    };

    /** Fallback for effect controls that are not finite, by control index; also the construction values. */
    static constexpr std::array<float, numEffectControls> effectControlDefaults { 0.5f, 0.65f, 0.65f, 0.65f,
                                                                                  0.0f, 0.5f,  0.7f };

    //==============================================================================
    /** One step of one sequence. */
    struct Step
    {
        /** Keeps its value and bypass through edits and generators. */
        bool locked = false;
        /** The filter is switched off while this step plays. */
        bool bypassed = false;
        /** Cutoff of the step, 0..1 of the filter range. */
        double normalizedCutoff = 0.0;

        bool operator== (const Step& other) const noexcept
        {
            return locked == other.locked && bypassed == other.bypassed && normalizedCutoff == other.normalizedCutoff;
        }
        bool operator!= (const Step& other) const noexcept { return ! operator== (other); }
    };

    using Steps = std::array<Step, maxSteps>;

    /** Value snapshot of the whole pattern (the undo history keeps these). */
    struct StepPatternState
    {
        Steps left, right, sourceLeft, sourceRight;
        std::vector<int> remixOrderLeft, remixOrderRight;
    };

    /** Draw-mode state: the curves of both channels, their source copies and the editor's grid. */
    struct DrawCurves
    {
        QLDraw::Shape left, right, sourceLeft, sourceRight;
        bool sourceValid = false;
        bool snapX = true;
        bool snapY = true;
        /** Grid divisions, 1..64. */
        int gridX = 16;
        int gridY = 8;
    };

    /** The audio thread's copy of the published pattern. */
    struct PatternSnapshot
    {
        /** Step cutoffs: 0..63 left, 64..127 right. */
        std::array<double, numPublishedSteps> values {};
        /** Step bypass flags, same order. */
        std::array<bool, numPublishedSteps> bypassed {};
        int numSteps = 16;
        int rangeStart = 0;
        int rangeEnd = 15;
        /** 0 forward, 1 backward, 2 ping-pong. */
        int motion = 0;
        bool stereo = false;
        bool driveActive = false;
        bool driveLink = false;
        bool driveStereo = false;
        double shuffle = 0.0;
        float driveMix = 0.0f;
    };

    /** Timing of one block, built on the audio thread's stack and handed to the pass counter and, in draw
        mode, to the step filter. */
    struct ClockContext
    {
        /** Draw curves of the block: flat 0.5 curves unless in draw mode. */
        QLDraw::ShapeSampler left, right;
        /** Step position of the block's first sample. */
        double startStep = 0.0;
        /** One over the step length in samples; 0 while the transport stands. */
        double stepsPerSample = 0.0;
        /** Draw position 0..1 of the last running block, held while the transport stands. */
        double drawPlayPositionAudio = 0.0;
        int numSteps = 16;
        int rangeStart = 0;
        int rangeEnd = 15;
        int motion = 0;
        /** Left and right sequences are independent. */
        bool stereo = false;
        /** The clock counts for this user. */
        bool running = false;

        /** Draw position 0..1 of the sample at offset t from the block start: from the transport while
            running, else the held position. [audio thread] */
        double drawPositionAt (int t) const noexcept
        {
            if (! running)
                return drawPlayPositionAudio;

            return QLStepClock::drawPosition (startStep + double (t) * stepsPerSample, rangeStart, rangeEnd, motion,
                                              numSteps);
        }
    };

    /** Counts passes through the active range across blocks. Starts invalid: its first use reports a
        restart. */
    struct CycleTracker
    {
        bool valid = false;
        int generation = 0;
        int numSteps = 0;
        int rangeStart = 0;
        int rangeEnd = 0;
        int motion = 0;
        /** Step position of the previous block's last sample. */
        double lastPosition = 0.0;
        /** Step position expected for the next block's first sample. */
        double nextStart = 0.0;
        double stepsPerSample = 0.0;
    };

    /** Result of countCycles. */
    struct CycleCount
    {
        /** Counting started afresh (first use, transport jump, timing or range change, new generation). */
        bool restarted = false;
        /** Completed passes in this block. */
        int passes = 0;
    };

    /** State of the snake game; defined with the snake engine. */
    struct SnakeState;

    //==============================================================================
    /** Reports changes of the model. Every operation runs on the message thread only and has an empty
        default body. */
    class Listener
    {
    public:
        virtual ~Listener() {}
        virtual void sequencePatternChanged() {}
        virtual void stepLockChanged (bool leftSequence, juce::uint8 step) {}
        virtual void numOfStepsChanged (juce::uint8 numSteps) {}
        virtual void sequenceRangeChanged (juce::Range<unsigned char> range) {}
        virtual void dryWetChanged (double dryWet) {}
        virtual void quantizationChanged (juce::uint8 index, bool triplet) {}
        virtual void motionChanged (juce::uint8 motion) {}
        virtual void flowModeChanged (bool flow) {}
        virtual void infinityStepsChanged (juce::uint8 steps) {}
        virtual void infinityActiveChanged (bool active) {}
        virtual void stereoSequencerActiveChanged (bool stereo) {}
        virtual void lockStepsActiveChanged (bool active) {}
        virtual void randomModeChanged (QLRandomMode mode) {}
        virtual void bypassChanged (bool bypass) {}
        virtual void freezeChanged (bool freeze) {}
        virtual void minFilterFrequencyChanged (float hz) {}
        virtual void maxFilterFrequencyChanged (float hz) {}
        virtual void filterResonanceChanged (float resonance) {}
        virtual void filterTypeChanged (juce::uint8 type) {}
        virtual void smoothChanged (double smooth) {}
        virtual void shuffleChanged (double shuffle) {}
        virtual void disintegrationActiveChanged (bool active) {}
        virtual void disGrowActiveChanged (bool active) {}
        virtual void disGrowStepsSizeChanged (juce::uint8 steps) {}
        virtual void stepChanged (bool leftSequence, juce::uint8 step) {}
        virtual void disintegrationProgressChanged() {}
        virtual void infinityProgressChanged() {}
        virtual void complexityChanged (double complexity) {}
        virtual void driveValueChanged (float value) {}
        virtual void driveActiveChanged (bool active) {}
        virtual void driveMixChanged (float mix) {}
        virtual void driveStereoChanged (bool stereo) {}
        virtual void driveLinkChanged (bool link) {}
    };

    /** The edit bracket: holds the recursive edit lock; when the outermost bracket of a thread ends, the
        pattern is published to the audio thread. Brackets nest. [message thread, host threads] */
    class EditScope
    {
    public:
        explicit EditScope (QLSequencer& sequencerToEdit);
        ~EditScope();

    private:
        QLSequencer& owner;

        JUCE_DECLARE_NON_COPYABLE (EditScope)
    };

    //==============================================================================
    /** Builds the model with its defaults, the DSP objects and the draw curves "pluck_4", and publishes the
        pattern. Writes its quantization into the manager's playhead. [message thread] */
    explicit QLSequencer (QLManager& owner);
    ~QLSequencer();

    //==============================================================================
    /** Sizes the audio path and re-creates the DSP state for a block size (samples), channel count and rate
        (Hz); restarts the step and infinity counters. Never runs beside process. [message thread] */
    void prepareToPlay (int blockSize, int numChannels, double sampleRate);

    /** Processes one piece of a block in place: the first prepared channels only, non-finite input samples
        read as 0 and finite ones beyond +-maxInputLevel as +-maxInputLevel (the bypassed output too). No
        locks, no waiting, no allocation. [audio thread] */
    void process (juce::AudioBuffer<float>& block) noexcept;

    /** Common latency of the left drive/effect processor in samples, by which every path is delayed; 0
        before the first prepare. [any thread, outside process] */
    int getDriveLatencySamples() const noexcept;

    //==============================================================================
    /** Copy of the draw curves. [message thread] */
    DrawCurves getDrawCurves() const;

    /** Sanitises and stores the draw curves and publishes left and right to the audio thread; with
        sourceValid false the sources become copies of the curves. Notifies nobody. [message thread] */
    void setDrawCurves (DrawCurves curves);

    /** Edits the stored draw curves as they are, never the complexity preview getDrawCurves() returns while a
        change is pending: under the draw lock, the function gets a copy of the stored curves and the result is
        stored as setDrawCurves() stores it. Notifies nobody. [message thread] */
    void modifyStoredDrawCurves (const std::function<void (DrawCurves&)>& edit);

    /** Copies the four step arrays and the remix orders (inside an edit bracket). [message thread] */
    StepPatternState getStepPatternState();

    /** Restores the four step arrays and the remix orders and calls sequencePatternChanged; length, range,
        mode and controls stay. [message thread, host threads] */
    void restoreStepPatternState (const StepPatternState& state);

    /** Sanitises the shape and pulls its used y values towards their mean by complexity (0 flat, 1 as
        drawn; non-finite or 1 returns the sanitised shape). */
    static QLDraw::Shape applyComplexityToShape (QLDraw::Shape shape, float complexity) noexcept;

    //==============================================================================
    // Structure and sound controls. A value equal to the stored one changes and notifies nothing; fromHost
    // marks a change made by the control's own host parameter. Controls with a dirty bit reach the listeners
    // at once on the message thread outside processBlock, else at the next flush. [any thread]

    /** Stores the mode and restarts infinity; entering snake un-pauses and asks for a new game. */
    void setSequencerMode (Mode newMode, bool fromHost = false);
    /** Active range, both ends inclusive; the end is limited to the last step in use. Calls
        sequenceRangeChanged and hands the range to the playhead. [message thread, host threads] */
    void setSequenceRange (juce::Range<unsigned char> range, bool fromHost = false);
    /** Filter wet amount 0..1 (stored as given). */
    void setFilterDryWet (double value, bool fromHost = false);
    /** Filter resonance, 1..15 (stored as given). */
    void setFilterResonance (float value, bool fromHost = false);
    /** 0 low pass, 1 band pass, 2 high pass. */
    void setFilterType (juce::uint8 type, bool fromHost = false);
    /** Length of the filter's glides and ramps: value x 20 ms; clamped 0..1. */
    void setSmooth (double value, bool fromHost = false);
    /** Delay of the odd steps, 0..1 of 0.3 step (stored as given). */
    void setShuffle (double value, bool fromHost = false);
    /** Crossfades the output to the latency-aligned dry signal over 20 ms. */
    void setBypass (bool on, bool fromHost = false);
    /** Left and right sequences independent; off plays the left sequence on both channels. */
    void setStereoSequencerActive (bool on, bool fromHost = false);
    /** 0 forward, 1 backward, 2 ping-pong (other values play forward); restarts the step clock. */
    void setMotion (juce::uint8 newMotion, bool fromHost = false);
    /** Step division index 0..11 of the playhead's table; restarts the step clock. */
    void setQuantization (juce::uint8 index, bool fromHost = false);
    /** Filter range in Hz: non-finite min 20, max 20001; each clamped to 20..20001 and ordered. */
    void setFilterFrequencyRange (float minHz, float maxHz, bool fromHost = false);
    /** Holds the filter (and a linked drive's step gain); announced by the sequencer timer. */
    void setFreeze (bool on, bool fromHost = false);
    /** Order row 0..5 of filter and effect slots; values above 5 are ignored. */
    void setSignalChainOrder (int order, bool fromHost = false);

    /** Delivers the pending dirty bits as listener calls, in bit order. [message thread] */
    void flushControlNotifications();
    /** Calls minFilterFrequencyChanged then maxFilterFrequencyChanged on each listener. [message thread] */
    void notifyFilterRange();

    //==============================================================================
    // Sound controls

    /** The host parameters that the setters tell of changes made elsewhere. */
    enum class HostParameter : int
    {
        dryWet,
        shuffle,
        smooth,
        complexity,
        sequenceLength,
        quantization,
        motion,
        infinitySteps,
        infinityActive,
        disEnabled,
        disGrowEnabled,
        disGrowSteps,
        stereoSequencers,
        lockStepsActive,
        bypass,
        minFrequency,
        maxFrequency,
        resonance,
        drive1Value,
        drive1Mix,
        drive1Active,
        drive1PrePost,
        drive1Stereo,
        drive1Link,
        filterType,
        flowMode,
        randomMode,
        drawMode,
        binaryMode,
        snakeMode,
        snakePause,
        drive1Algorithm,
        effect1Loaded,
        /** First of the seven effect controls of slot 1, in control order. */
        effect1Control,
        signalChainOrder = effect1Control + numEffectControls,
        freeze,
        filterPosition,
        filterDepth,
        numSlots
    };

    /** Puts a parameter (not owned) into a control's slot; null empties it. The factories fill the slots in the
        plug-in builds; an empty slot tells no host. [message thread] */
    void setHostParameter (HostParameter slot, QLExposedParameter* parameter) noexcept;
    /** The parameter in a control's slot, or null. [any thread] */
    QLExposedParameter* getHostParameter (HostParameter slot) const noexcept;
    /** Tells a control's host parameter the normalised value (clamped 0..1): at once on the message thread
        outside processBlock, otherwise by marking it pending for the manager's timer. Nothing happens without a
        parameter or in the standalone. Lock- and allocation-free off the message thread. [any thread] */
    void notifyHostParameter (HostParameter slot, float value);

    /** Drive 1 amount, clamped 0..1. */
    void setDriveValue (float value, bool fromHost = false);
    /** Drive 1 wet mix, clamped 0..1. */
    void setDriveMix (float value, bool fromHost = false);
    /** Drive 1 on. */
    void setDriveActive (bool on, bool fromHost = false);
    /** Drive 1 follows the step bypass (and the freeze hold). */
    void setDriveLink (bool on, bool fromHost = false);
    /** Stereo widening before the drives. */
    void setDriveStereo (bool on, bool fromHost = false);
    /** Random or remix generation; calls randomModeChanged inside an edit bracket. A host change made off the
        message thread or inside processBlock waits for the sequencer timer. [message thread, host threads] */
    void setRandomMode (QLRandomMode newMode, bool fromHost = false);
    /** Algorithm of drive slot driveIndex (only 0 acts): 0..4 selects, 5 unloads the slot and keeps the
        algorithm, other values select 0. Unless fromHost, selecting also loads the slot. */
    void setDriveAlgorithm (int driveIndex, QLDriveAlgorithm algorithm, bool fromHost = false);
    /** Loaded flag of effect slot effectIndex (only 0 acts). */
    void setEffectLoaded (int effectIndex, bool loaded, bool fromHost = false);
    /** Control 0..6 of effect slot effectIndex (only 0 acts), clamped 0..1, non-finite as the control's
        default; handed at once to both drive processors. */
    void setEffectControl (int effectIndex, int control, float value, bool fromHost = false);

    /** The range (min, max) in Hz moved to a new geometric centre with the same width on the log scale,
        narrowed to stay inside 20..20001 Hz. A non-finite centre, or the current centre, gives the range back
        unchanged. [any thread] */
    static std::pair<float, float> filterRangeForPosition (float currentMin, float currentMax, float centreHz) noexcept;
    /** True when effect slot 1 runs after the filter in a chain-order row (outside 0..5 counts as row 0). */
    static bool isDrive1Post (int order) noexcept;

    /** The random mode as its host parameter reports it: a host change waiting for the timer, else the
        stored mode. [any thread] */
    QLRandomMode getRandomModeForHost() const noexcept;

    /** Stored values of the second drive slot, which no setter changes. [any thread] */
    float getDrive2Value() const noexcept { return drive2Value.load(); }
    float getDrive2Mix() const noexcept { return drive2Mix.load(); }
    bool isDrive2Active() const noexcept { return drive2Active.load(); }
    bool isDrive2Link() const noexcept { return drive2Link.load(); }
    bool isDrive2Stereo() const noexcept { return drive2Stereo.load(); }
    int getDrive2Algorithm() const noexcept { return drive2Algorithm.load(); }

    //==============================================================================
    // Sequence editing. Setters whose host parameter a host may set on its audio thread (length, infinity,
    // disintegration and grow, lock steps) take the edit lock only on the message thread when fromHost: off it,
    // or inside processBlock, they store the value for the sequencer timer, which applies it at its next tick.

    /** Never returns early. [any thread] */
    void setSnakePaused (bool paused, bool fromHost = false);
    /** Flow (true) or gated playback; calls flowModeChanged. Takes no lock. [any thread] */
    void setFlowMode (bool flow, bool fromHost = false);
    /** Disintegration on or off; switching it on switches grow off and loads the countdown with the grow
        steps. Restarts the pass count. [message thread, host threads] */
    void setDisintegrationActive (bool active, bool fromHost = false);
    /** Grow on or off; the twin of setDisintegrationActive. [message thread, host threads] */
    void setDisGrowActive (bool active, bool fromHost = false);
    /** Passes a disintegration or grow lasts, clamped 1..64; loads the countdown. [message thread, host threads] */
    void setDisGrowStepsSize (juce::uint8 steps, bool fromHost = false);
    /** Value 0..1 of one step (0..63; others are ignored); binary mode snaps it to 0 or 1; a locked step keeps
        its value. Always calls stepChanged. [message thread, host threads] */
    void setNormalizedCutOffFrequencyForSeqAndStep (bool leftSequence, juce::uint8 step, double value);
    /** Steps in use, clamped 2..64; the range follows (its end moves with a growing count only with fromHost or
        extendRange). [message thread, host threads] */
    void setNumOfSteps (juce::uint8 steps, bool fromHost = false, bool extendRange = false);
    /** Infinity on or off; restarts the infinity count. [message thread, host threads] */
    void setInfinityActive (bool active, bool fromHost = false);
    /** Passes per infinity cycle, clamped 1..16; restarts the infinity count. [message thread, host threads] */
    void setInfinitySteps (juce::uint8 steps, bool fromHost = false);
    /** Rotates the used steps of both sequences one place to the right; nothing in draw and snake mode.
        [message thread] */
    void setMoveSequenceToRight();
    /** Rotates the used steps of both sequences one place to the left; nothing in draw and snake mode.
        [message thread] */
    void setMoveSequenceToLeft();
    /** Lock-steps editing mode; the steps' own lock flags stay. [message thread, host threads] */
    void setLockStepsActive (bool active, bool fromHost = false);
    /** Toggles the lock of one step (0..63; others are ignored). [message thread, host threads] */
    void setLockForStep (bool leftSequence, juce::uint8 step);
    /** Unlocks every step and leaves the lock-steps mode. [message thread] */
    void resetLockSteps();
    /** Bypass flag of one step (0..63; others are ignored); a locked step keeps its flag. Always calls
        stepChanged, after the edit is published. [message thread, host threads] */
    void setStepBypassed (bool leftSequence, juce::uint8 step, bool bypassed);

    /** The values the host parameters report: a host change waiting for the sequencer timer, else the stored
        value. [any thread] */
    juce::uint8 getNumStepsForHost() const noexcept;
    bool isDisintegrationActiveForHost() const noexcept;
    bool isDisGrowActiveForHost() const noexcept;
    juce::uint8 getDisGrowStepsForHost() const noexcept;
    bool isInfinityActiveForHost() const noexcept;
    juce::uint8 getInfinityStepsForHost() const noexcept;
    bool isLockStepsActiveForHost() const noexcept;

    //==============================================================================
    // Timer

    /** Period of the sequencer timer, started by the constructor. */
    static constexpr int timerIntervalMs = 16;

    /** One tick of the 16 ms timer: control, filter-range and freeze notices, host values and generator
        requests left by other threads, infinity, then disintegration and grow for the passes completed since
        the last tick. Tests call it to pump the timer. [message thread] */
    void timerCallback() override;

    /** One disintegration step for one completed pass; run by the timer. [message thread] */
    void disintegrationAction();
    /** One grow step for one completed pass; run by the timer. [message thread] */
    void disGrowAction();

    /** Test hook: leaves an infinity-cycle report of a count generation as the audio path does, so a test can
        stand in for a report that raced with a restart. */
    void reportInfinityCycleForTesting (int generation) noexcept { infinityCycleDone.store (generation); }

    //==============================================================================
    // Generators (used by the editing operations and the timer)

    /** Copies the steps into the source steps and shuffles new remix orders. [message thread, host threads] */
    void captureSourcePattern();
    /** A new random or remixed pattern; off the message thread or inside processBlock only a request for the
        timer. [any thread] */
    void generateRandomSequence();
    /** Complexity 0..1; with updatePattern the pattern follows, deferred to the timer off the message thread.
        [any thread] */
    void setComplexity (double value, bool fromHost, bool updatePattern);
    /** Starts (true) or ends (false) a momentary remix: the first start keeps the pattern (or, begun in draw
        mode, the curves) and every start generates anew; the end restores what the first start kept. Off the
        message thread or inside processBlock it leaves a request for the timer. [message thread] */
    void applyMomentaryRemix (bool on);
    /** Ends a held momentary remix without restoring what it kept, and drops a pending start or end: for a
        state load, whose pattern replaces the kept one. Inside the edit bracket. [any thread] */
    void discardMomentaryRemix();
    /** Brings the pattern in line with the complexity: from the source steps, gated by bypassing steps in
        remix order, flow by pulling values towards their mean; in draw mode from the source curves.
        Calls sequencePatternChanged. [message thread] */
    void updateSequenceForComplexityChanged();
    /** New (random mode) or remixed curves from the source curves, with the complexity applied; the right
        curve only with the stereo sequencer. [message thread] */
    void generateDrawSequence();
    /** Clears the pattern: every step 0.0, unlocked and not bypassed (also the source), the drive processors
        and widener cleared at the next block; in draw mode four flat curves at 0.5 and no listener call;
        nothing in snake mode. [message thread] */
    void reset();

    /** A momentary remix is held. [any thread] */
    bool isMomentaryRemixActive() const noexcept { return momentaryRemixActive.load(); }
    /** Complexity waiting for the timer, negative when none. [any thread] */
    double getPendingComplexity() const noexcept { return pendingComplexity.load(); }
    /** A random pattern waits for the timer. [any thread] */
    bool isRandomRequestPending() const noexcept { return pendingRandomRequest.load(); }
    /** Remix orders of the left (true) or right sequence. [message thread] */
    const std::vector<int>& getRemixOrder (bool leftSequence) const noexcept
    {
        return leftSequence ? remixOrderLeft : remixOrderRight;
    }
    /** One step of the left (true) or right source pattern; index 0..63. [message thread] */
    Step getSourceStep (bool leftSequence, int index) const noexcept;

    //==============================================================================
    // Snake

    /** The game of snake mode, run by the audio path and the step filter. */
    struct SnakeState : public QLSnakeGame
    {
    };

    using SnakeSnapshot = QLSnakeGame::Snapshot;

    /** Queues a turn (QLSnakeGame::Direction) for the current game; false when refused. [message thread] */
    bool pushSnakeCommand (int direction) noexcept
    {
        return snakeState.pushCommand (direction, snakeResetGeneration.load());
    }
    /** The oldest board snapshot waiting for the view; false when none. [message thread] */
    bool readSnakeSnapshot (SnakeSnapshot& destination) noexcept { return snakeState.readSnapshot (destination); }
    /** The snake view shows the board. [message thread] */
    void setSnakeBoardVisible (bool visible) noexcept { snakeState.setBoardVisible (visible); }
    /** Asks for a fresh board snapshot. [message thread] */
    void requestSnakeSnapshot() noexcept { snakeState.requestSnapshot(); }
    /** The game; read it on the audio thread, or where no block runs. */
    const SnakeState& getSnakeState() const noexcept { return snakeState; }
    /** Game generation a new game is asked for with. [any thread] */
    int getSnakeResetGeneration() const noexcept { return snakeResetGeneration.load(); }

    //==============================================================================
    // State

    /** Writes the sequencer's attributes and its "Snake" and "DrawCurves" children onto an element the caller
        has created (a processor state's "sequencer" child or a quick-preset slot), under the edit lock; drops
        the second slot's legacy attributes. Null does nothing. [message thread, host threads] */
    void saveStateToXml (juce::XmlElement* element);

    /** Applies an element written by saveStateToXml through the setters, so listeners, host parameters and the
        audio thread hear of every change as after an edit; missing values take their defaults, unknown ones are
        ignored; a filter type or motion beyond 0..2 reads as 0 and a quantization beyond the division table as
        its default 5, as the engine plays them. Switches freeze off, drops deferred generator work and restarts the
       snake game. Null does nothing. [message thread, host threads] */
    void loadStateFromXml (const juce::XmlElement* element);

    /** A double as stored state text: the shortest text that reads back as exactly the same value ("1.0",
        "0.44999998807907104"), independent of the process locale, so that a state saved again after a load
        is the same text. [any thread] */
    static juce::String doubleToStateText (double value);

    //==============================================================================
    // Plain getters of the stored values. [any thread]

    juce::uint8 getNumSteps() const noexcept { return numSteps.load(); }
    juce::Range<unsigned char> getSequenceRange() const noexcept;
    Mode getMode() const noexcept { return mode.load(); }
    bool isFlowMode() const noexcept { return flowMode.load(); }
    bool isLockStepsActive() const noexcept { return lockStepsActive.load(); }
    bool isStereoSequencerActive() const noexcept { return stereoSequencerActive.load(); }
    bool isSnakePaused() const noexcept { return snakePaused.load(); }
    bool isInfinityActive() const noexcept { return infinityActive.load(); }
    juce::uint8 getInfinitySteps() const noexcept { return infinitySteps.load(); }
    bool isDisintegrationActive() const noexcept { return disintegrationActive.load(); }
    bool isDisGrowActive() const noexcept { return disGrowActive.load(); }
    juce::uint8 getDisGrowSteps() const noexcept { return disGrowSteps.load(); }
    juce::uint8 getQuantization() const noexcept { return quantization.load(); }
    bool isTriplet() const noexcept { return triplet.load(); }
    juce::uint8 getMotion() const noexcept { return motion.load(); }
    QLRandomMode getRandomMode() const noexcept { return randomMode.load(); }
    double getComplexity() const noexcept { return complexity.load(); }
    float getMinFilterFrequency() const noexcept;
    float getMaxFilterFrequency() const noexcept;
    float getFilterResonance() const noexcept { return filterResonance.load(); }
    juce::uint8 getFilterType() const noexcept { return filterType.load(); }
    double getDryWet() const noexcept { return dryWet.load(); }
    double getSmooth() const noexcept { return smooth.load(); }
    double getShuffle() const noexcept { return shuffle.load(); }
    bool isBypassed() const noexcept { return bypass.load(); }
    bool isFrozen() const noexcept { return freeze.load(); }
    float getDriveValue() const noexcept { return driveValue.load(); }
    float getDriveMix() const noexcept { return driveMix.load(); }
    bool isDriveActive() const noexcept { return driveActive.load(); }
    bool isDriveLink() const noexcept { return driveLink.load(); }
    bool isDriveStereo() const noexcept { return driveStereo.load(); }
    int getDriveAlgorithm() const noexcept { return driveAlgorithm.load(); }
    bool isEffectLoaded (int effectIndex) const noexcept;
    float getEffectControl (int effectIndex, int control) const noexcept;
    int getSignalChainOrder() const noexcept { return signalChainOrder.load(); }
    /** One step of the left (true) or right sequence; index 0..63. [message thread] */
    Step getStep (bool leftSequence, int index) const noexcept;

    /** Step playing for the views; -1 while the step clock stands. [any thread] */
    int getPlayingStep() const noexcept { return playingStep.load(); }
    /** Playing step plus its signed fraction; -1 while the step clock stands. [any thread] */
    double getPlayPosition() const noexcept { return playPosition.load(); }
    /** Play position 0..1 in draw mode with a running transport, else -1. [any thread] */
    double getDrawPlayPosition() const noexcept { return drawPlayPosition.load(); }
    /** Cutoffs of the current step; kept while the clock stands. [any thread] */
    double getCurrentStepValueLeft() const noexcept { return currentStepValueLeft.load(); }
    double getCurrentStepValueRight() const noexcept { return currentStepValueRight.load(); }

    int getStepClockGeneration() const noexcept { return stepClockGeneration.load(); }
    int getInfinityClockGeneration() const noexcept { return infinityClockGeneration.load(); }
    /** Generation of a completed infinity count, 0 when none. [any thread] */
    int getInfinityCycleDone() const noexcept { return infinityCycleDone.load(); }
    /** Passes counted in the current infinity cycle. [any thread] */
    int getInfinityProgress() const noexcept { return infinityProgress.load(); }
    /** Disintegration or grow passes left before the next action. [any thread] */
    int getDisintegrationCountdown() const noexcept { return disintegrationCountdown.load(); }
    /** Rate of the last prepareToPlay in Hz; 44100 before the first. [any thread] */
    double getSampleRate() const noexcept { return preparedSampleRate.load(); }
    /** Disintegration and grow passes: epoch in the high 32 bits, passes since it began in the low ones. */
    uint64_t getStepTrackerProgress() const noexcept { return stepTrackerProgress.load(); }
    int getStepClockGenerationSeen() const noexcept { return stepClockGenerationSeen.load(); }

    /** Dirty bits waiting for the next flush. [any thread] */
    uint32_t getPendingControlNotifications() const noexcept { return dirtyControls.load(); }
    /** A filter-range notice waits for the sequencer timer. [any thread] */
    bool isFilterRangeNotifyPending() const noexcept { return filterRangeNotifyPending.load(); }
    /** A freeze notice waits for the sequencer timer. [any thread] */
    bool isFreezeNotifyPending() const noexcept { return freezeNotifyPending.load(); }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    /** Takes the published pattern into the audio copy unless a publication is being written or was written
        meanwhile; returns whether it was taken. Never waits. The audio path does this at every block.
        [audio thread] */
    bool acquirePattern() noexcept;

    /** The audio thread's pattern copy. [audio thread] */
    const PatternSnapshot& getAudioPattern() const noexcept { return audioPattern; }

    /** Test hook called by the publishing thread between the two counter increments of a publication, so a
        test can hold a writer mid-publication. Null by default; set it while no edit runs. */
    void setPublicationHook (std::function<void()> hook) { publicationHook = std::move (hook); }

    /** Counts passes through the active range for one block of numSamples samples and updates the tracker.
        [audio thread] */
    static CycleCount countCycles (CycleTracker& tracker, const ClockContext& context, int numSamples,
                                   int generation) noexcept;

    //==============================================================================
    // Host parameters. Each factory builds a new parameter bound to this sequencer, puts it into its control's
    // slot (where it has one) and hands it to the caller, who owns it. The accessors may run on any thread: they
    // call the setters with fromHost set, and their getters report 0..1 (a non-finite reading the default).
    // The factories run on the thread that builds the processor. [message thread]

    /** A factory of the first 36 parameters, in registration order. */
    using HostParameterFactory = std::unique_ptr<QLExposedParameter> (QLSequencer::*)();

    std::unique_ptr<QLExposedParameter> getFilterDryWetParameter();
    std::unique_ptr<QLExposedParameter> getShuffleParameter();
    std::unique_ptr<QLExposedParameter> getSmoothParameter();
    std::unique_ptr<QLExposedParameter> getComplexityParameter();
    std::unique_ptr<QLExposedParameter> getNumOfStepsInSequencer();
    std::unique_ptr<QLExposedParameter> getQuantizationParameter();
    std::unique_ptr<QLExposedParameter> getMotionParameter();
    std::unique_ptr<QLExposedParameter> getInfinityStepsParameter();
    std::unique_ptr<QLExposedParameter> getInfinityActiveParameter();
    std::unique_ptr<QLExposedParameter> getDisActiveParameter();
    std::unique_ptr<QLExposedParameter> getDisGrowActiveParameter();
    std::unique_ptr<QLExposedParameter> getDisGrowStepsParameter();
    std::unique_ptr<QLExposedParameter> getStereoSequencerActiveParameter();
    std::unique_ptr<QLExposedParameter> getLockStepsActiveParameter();
    std::unique_ptr<QLExposedParameter> getBypassParameter();
    std::unique_ptr<QLExposedParameter> getFilterMinFrequencyParameter();
    std::unique_ptr<QLExposedParameter> getFilterMaxFrequencyParameter();
    std::unique_ptr<QLExposedParameter> getFilterResonanceParameter();
    std::unique_ptr<QLExposedParameter> getDrive1ValueParameter();
    std::unique_ptr<QLExposedParameter> getDrive1MixParameter();
    std::unique_ptr<QLExposedParameter> getDrive1ActiveParameter();
    std::unique_ptr<QLExposedParameter> getDrive1PrePostParameter();
    std::unique_ptr<QLExposedParameter> getDrive1StereoParameter();
    std::unique_ptr<QLExposedParameter> getDrive1LinkParameter();
    /** The second slot's parameters report its stored values and ignore every value set. */
    std::unique_ptr<QLExposedParameter> getDrive2ValueParameter();
    std::unique_ptr<QLExposedParameter> getDrive2MixParameter();
    std::unique_ptr<QLExposedParameter> getDrive2ActiveParameter();
    std::unique_ptr<QLExposedParameter> getDrive2PrePostParameter();
    std::unique_ptr<QLExposedParameter> getDrive2StereoParameter();
    std::unique_ptr<QLExposedParameter> getDrive2LinkParameter();
    std::unique_ptr<QLExposedParameter> getFilterTypeParameter();
    std::unique_ptr<QLExposedParameter> getFlowModeParameter();
    std::unique_ptr<QLExposedParameter> getRandomTypeParameter();
    std::unique_ptr<QLExposedParameter> getDrawModeParameter();
    /** Algorithm of drive slot 0 or 1 (slot 1 is inert). */
    std::unique_ptr<QLExposedParameter> makeDriveAlgorithmParameter (int driveIndex);
    std::unique_ptr<QLExposedParameter> getDrive1AlgorithmParameter();
    std::unique_ptr<QLExposedParameter> getDrive2AlgorithmParameter();
    /** Control 0..6 of effect slot 0 or 1 (slot 1 is inert). */
    std::unique_ptr<QLExposedParameter> getEffectControlParameter (int effectIndex, int control);
    std::unique_ptr<QLExposedParameter> getSignalChainOrderParameter();
    std::unique_ptr<QLExposedParameter> getBinaryModeParameter();
    std::unique_ptr<QLExposedParameter> getSnakeModeParameter();
    std::unique_ptr<QLExposedParameter> getSnakePauseParameter();
    /** Loaded flag of effect slot 0 or 1 (slot 1 is inert and reports 0). */
    std::unique_ptr<QLExposedParameter> getEffectLoadedParameter (int effectIndex);
    std::unique_ptr<QLExposedParameter> getFreezeParameter();
    std::unique_ptr<QLExposedParameter> getFilterPositionParameter();
    std::unique_ptr<QLExposedParameter> getFilterDepthParameter();

private:
    friend class EditScope;

    struct AtomicPoint
    {
        std::atomic<float> x { 0.0f }, y { 0.5f }, curve { 0.0f };
    };

    void beginPatternEdit();
    void endPatternEdit();
    void publishPattern();
    void publishDrawCurves (const DrawCurves& curves);
    bool acquireDrawCurves() noexcept;
    void markDirty (uint32_t bits);
    void restartStepClock() noexcept;
    void restartInfinity() noexcept;
    static uint64_t packRange (float minHz, float maxHz) noexcept;
    static std::pair<float, float> unpackRange (uint64_t packed) noexcept;
    static QLDraw::Shape sanitisedShape (QLDraw::Shape shape) noexcept;

    // Audio path helpers.
    void publishControlsToDsp() noexcept;
    void publishFilterRangeToDsp() noexcept;
    void publishDriveSettings (bool withControls) noexcept;
    bool isSlotAudible (int numChannelsInBlock) const noexcept;
    void countInfinityPasses (const ClockContext& context, int numSamples) noexcept;
    void countStepPasses (const ClockContext& context, int numSamples) noexcept;

    //==============================================================================
    QLManager& manager;
    QLPlayhead* playhead;

    // Edit bracket and notices.
    juce::CriticalSection editLock;
    int editDepth = 0;
    std::atomic<uint32_t> dirtyControls { 0 };
    std::function<void()> publicationHook;

    // Step pattern; the arrays and remix orders change only under editLock.
    Steps stepsLeft {}, stepsRight {}, sourceStepsLeft {}, sourceStepsRight {};
    std::vector<int> remixOrderLeft, remixOrderRight;
    std::atomic<juce::uint8> numSteps { 16 };
    std::atomic<juce::uint8> rangeStart { 0 }, rangeEnd { 15 };
    std::atomic<Mode> mode { Mode::steps };
    std::atomic<bool> flowMode { false };
    std::atomic<bool> lockStepsActive { false };
    std::atomic<bool> stereoSequencerActive { true };
    std::atomic<bool> snakePaused { false };
    std::atomic<bool> infinityActive { false };
    std::atomic<juce::uint8> infinitySteps { 1 };
    std::atomic<bool> disintegrationActive { false }, disGrowActive { false };
    std::atomic<juce::uint8> disGrowSteps { 1 };
    std::atomic<juce::uint8> quantization { 5 };
    std::atomic<bool> triplet { false };
    std::atomic<juce::uint8> motion { 0 };
    std::atomic<QLRandomMode> randomMode { QLRandomMode::random };
    std::atomic<double> complexity { double (0.55f) }; // held at single precision, as every set value is

    // Draw curves, guarded by drawLock.
    juce::CriticalSection drawLock;
    DrawCurves drawCurves, remixSavedDrawCurves;

    // Sound controls.
    std::atomic<uint64_t> filterFrequencyRange;
    std::atomic<float> filterResonance { 7.0f };
    std::atomic<juce::uint8> filterType { 0 };
    std::atomic<double> dryWet { 1.0 };
    std::atomic<double> smooth { 0.5 };
    std::atomic<double> shuffle { 0.0 };
    std::atomic<bool> bypass { false }, freeze { false };
    std::atomic<float> driveValue { 0.7f }, driveMix { 0.45f };
    std::atomic<bool> driveActive { false }, driveLink { false }, driveStereo { false };
    std::atomic<int> driveAlgorithm { 0 };
    std::array<std::atomic<bool>, numEffectSlots> effectLoaded;
    std::array<std::array<std::atomic<float>, numEffectControls>, numEffectSlots> effectControls;
    std::atomic<int> signalChainOrder { 0 };

    // Requests for the timer and restart counters.
    std::atomic<bool> momentaryRemixActive { false };
    std::atomic<int> pendingMomentaryRemix { -1 };
    std::atomic<bool> pendingRemixEnd { false }, pendingRandomRequest { false };
    std::atomic<double> pendingComplexity { -1.0 };
    std::atomic<bool> filterRangeNotifyPending { false }, freezeNotifyPending { false };
    std::atomic<int> stepClockGeneration { 1 }, infinityClockGeneration { 1 };
    std::atomic<int> infinityCycleDone { 0 }, infinityProgress { 0 };
    std::atomic<bool> infinityProgressNotify { false };
    std::atomic<int> disintegrationCountdown { 1 };
    std::atomic<int> snakeResetGeneration { 1 };
    juce::Random random;

    // Published pattern block: odd patternSequence while a publication is being written.
    std::atomic<int> patternSequence { 0 };
    std::array<std::atomic<double>, numPublishedSteps> publishedValues;
    std::array<std::atomic<juce::uint8>, numPublishedSteps> publishedBypassed;
    std::atomic<int> publishedNumSteps { 16 }, publishedRangeStart { 0 }, publishedRangeEnd { 15 },
        publishedMotion { 0 };
    std::atomic<int> publishedStereo { 0 }, publishedDriveActive { 0 }, publishedDriveLink { 0 },
        publishedDriveStereo { 0 };
    std::atomic<double> publishedShuffle { 0.0 };
    std::atomic<float> publishedDriveMix { 0.0f };
    PatternSnapshot audioPattern;

    // Published draw block, same protocol.
    std::atomic<int> drawSequence { 0 };
    std::array<std::atomic<int>, 2> publishedDrawNumPoints, publishedDrawLength;
    std::array<std::array<AtomicPoint, QLDraw::Shape::maxPoints>, 2> publishedDrawPoints;
    DrawCurves audioDrawCurves;

    // Values the audio path publishes for the views and the timer.
    std::atomic<int> playingStep { 0 };
    std::atomic<double> playPosition { -1.0 }, drawPlayPosition { -1.0 };
    std::atomic<double> currentStepValueLeft { 0.5 }, currentStepValueRight { 0.5 };
    std::atomic<uint64_t> stepTrackerProgress { 0 };
    std::atomic<int> stepClockGenerationSeen { 0 };
    std::atomic<bool> widenerResetRequest { false };

    // Audio-thread state (also written by prepareToPlay, which never runs beside process).
    int playingStepAudio = 0;
    double drawPlayPositionAudio = 0.0;
    CycleTracker infinityTracker, stepTracker;
    int infinityCount = 0;
    int stepTrackerAppliedGeneration = 0, stepTrackerPasses = 0, stepTrackerEpoch = 0;
    double sampleRate = 44100.0;
    /** Copy of sampleRate for the views. */
    std::atomic<double> preparedSampleRate { 44100.0 };
    int numChannels = 0;
    int maxSubBlock = 0, preparedChannels = 0;
    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> dryDelay { 0 };
    std::array<juce::SmoothedValue<float>, 2> driveStepGain;
    int chainOrderApplied = 0;
    juce::SmoothedValue<float> chainFade;
    int chainFadeSteps = 0;
    /** Samples until an order fade-out reaches 0; 0 when none is running. */
    int chainFadeOutRemaining = 0;
    juce::SmoothedValue<float> bypassFade;

    std::unique_ptr<QLStepFilter> stepFilter;
    std::unique_ptr<QLDriveProcessor> driveProcessorLeft, driveProcessorRight;
    std::unique_ptr<QLStereoWidener> stereoWidener;

    kiv::ListenerList<Listener> listeners;

    //==============================================================================
    // Sound controls
    std::array<QLExposedParameter*, (size_t) HostParameter::numSlots> hostParameters {};
    std::atomic<float> drive2Value { 0.7f }, drive2Mix { 0.3f };
    std::atomic<bool> drive2Active { false }, drive2Link { false }, drive2Stereo { false };
    std::atomic<int> drive2Algorithm { 1 };
    /** Random mode set by a host off the message thread, -1 when none waits. */
    std::atomic<int> pendingRandomMode { -1 };

    //==============================================================================
    // Sequence editing: values set by a host off the message thread, -1 when none waits.
    std::atomic<int> pendingNumSteps { -1 }, pendingDisintegrationActive { -1 }, pendingDisGrowActive { -1 },
        pendingDisGrowSteps { -1 }, pendingInfinityActive { -1 }, pendingInfinitySteps { -1 },
        pendingLockStepsActive { -1 };
    // A flow change made off the message thread is stored at once; its listener call waits for the timer.
    std::atomic<bool> flowModeNotifyPending { false };

    //==============================================================================
    // Timer
    void applyPendingHostValues();
    /** Applies a complexity deferred off the message thread, telling the host when it asked. [message thread] */
    void applyPendingComplexity();
    void disintegrateSteps (int remaining, Steps& steps);
    std::atomic<bool> pendingComplexityNotifyHost { false };
    /** Last seen epoch and pass count of the audio path's pass tracker. */
    int stepTrackerEpochSeen = 0, stepTrackerPassesSeen = 0;

    //==============================================================================
    // Generators
    void reserveGeneratorStorage();
    void remixSteps (Steps& steps, int count);
    void generateDrawCurve (const DrawCurves& settings, QLDraw::Shape& source, QLDraw::Shape& result);
    bool remixBackupValid = false, remixStartedInDraw = false;
    std::atomic<bool> remixSaved { false };
    Steps remixBackupLeft {}, remixBackupSourceLeft {}, remixBackupRight {}, remixBackupSourceRight {};
    std::vector<int> remixBackupOrderLeft, remixBackupOrderRight;

    //==============================================================================
    // Snake
    void beginSnakeBlock (double positionSamples, bool snakeMode) noexcept;
    SnakeState snakeState;

    JUCE_DECLARE_NON_COPYABLE (QLSequencer)
};
