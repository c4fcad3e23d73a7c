#pragma once

#include "core/QLListenerList.h"
#include "sequencer/QLRandomMode.h"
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

/** The step sequencer of one processor instance: the model of the two 64-step sequences, their draw
    curves and every sound control, the lock-free hand-over of the edited pattern to the audio thread, and
    the audio path that plays it through the step filter and the drive/effect slot.

    Edits run on the message thread (or a host thread) inside a recursive edit lock; when the outermost
    edit ends, the pattern is published to an audio-side block guarded by a sequence counter. The audio
    thread takes a consistent copy at the start of every block or keeps its previous one; it never locks,
    waits or allocates. Listeners hear of changes on the message thread only. */
class QLSequencer
{
public:
    static constexpr int maxSteps = 64;
    static constexpr int numPublishedSteps = 2 * maxSteps;
    static constexpr int numEffectControls = 7;
    static constexpr int numEffectSlots = 2;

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
            return locked == other.locked && bypassed == other.bypassed
                   && normalizedCutoff == other.normalizedCutoff;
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
        read as 0. No locks, no waiting, no allocation. [audio thread] */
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
    std::atomic<double> complexity { 0.55 };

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

    JUCE_DECLARE_NON_COPYABLE (QLSequencer)
};
