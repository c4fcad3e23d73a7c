// The plug-in loaded from its bundle, driven as demanding hosts drive it: every rate and block size with
// hostile input and random MIDI, re-preparing without release, bypass and hostile state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#define QLROBUST_HOSTED 1
#include "QLRobustnessCases.h"
#include "QLVst3PluginLoader.h"

namespace
{
    using qlvst3test::loadPlugin;

    /** The framework's VST3 wrapper exports a bypass parameter of its own ("byps") when the processor
        has none; bypassing through it skips the processor's latency-compensated bypass. */
    bool isTheWrappersOwnBypass (const juce::AudioProcessorParameter* parameter)
    {
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);

        if (hosted == nullptr)
            return false;

        const auto id = hosted->getParameterID();
        return id == juce::String (0x62797073) || (id == "0" && parameter->getName (32) == "Bypass");
    }

    /** The host's state (its own XML around the component and controller states) with other bytes as
        the component's state, so they reach the plug-in. */
    juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& componentState)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock result;

        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return result;

        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (componentState.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock result;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                result.fromBase64Encoding (component->getAllSubText());

        return result;
    }

    class Vst3RobustnessAtRate : public ::testing::TestWithParam<double>
    {
    };

} // namespace

TEST_P (Vst3RobustnessAtRate, EveryBlockPlanAndSignalGivesFiniteOutputWithoutSubnormals)
{
    const auto rate = GetParam();
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    qlrobust::RunningPlayHead playHead;
    playHead.sampleRate = rate;
    plugin->setPlayHead (&playHead);
    juce::Random rng ((juce::int64) rate);
    // The wrapper's own bypass passes the input untouched, denormals included: it stays off.
    auto* bypass = plugin->getBypassParameter();
    const auto* leaveAlone = isTheWrappersOwnBypass (bypass) ? bypass : nullptr;

    for (const auto& plan : qlrobust::blockPlans())
    {
        qlrobust::prepare (*plugin, rate, plan.maxBlock);
        const auto length = juce::jmax (2 * plan.maxBlock, 2048);

        for (const auto signal : qlrobust::allSignals)
        {
            const auto failure = qlrobust::renderAndCheck (*plugin, plan, signal, length, rng, &playHead, leaveAlone);
            EXPECT_TRUE (failure.empty()) << plan.name() << ", " << qlrobust::nameOf (signal) << ": " << failure;
        }

        // After all of that, and with whatever values the parameters were left at, bypass still nulls.
        if (bypass != nullptr && leaveAlone == nullptr)
        {
            const auto failure = qlrobust::bypassNullFailure (*plugin, *bypass, rate, plan);
            EXPECT_TRUE (failure.empty()) << failure;
        }
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

TEST_P (Vst3RobustnessAtRate, AbsurdBurstsLeaveATailAtMostFortyDecibelsAboveAFullScaleBurst)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Our own state from scratch, inside the host's envelope, so that the plug-in reads it.
    const auto state = withComponentState (qlrobust::saveState (*plugin), qlrobust::freshProcessorState());
    ASSERT_GT (state.getSize(), 0u);

    const auto failure = qlrobust::burstTailFailure (*plugin, state, GetParam(), qlrobust::burstPlans());
    EXPECT_TRUE (failure.empty()) << failure;
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst3RobustnessAtRate, ::testing::ValuesIn (qlrobust::sampleRates), qlrobust::rateName);

TEST (Vst3Robustness, PreparesAgainAtNewRatesWithoutARelease)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    qlrobust::RunningPlayHead playHead;
    plugin->setPlayHead (&playHead);
    const auto failure = qlrobust::prepareAgainWithoutRelease (*plugin, &playHead);
    EXPECT_TRUE (failure.empty()) << failure;
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

TEST (Vst3Robustness, ParameterFuzzFromTheAudioAndMessageThreadsAtOnce)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_GE (plugin->getParameters().size(), 59);

    auto* bypass = plugin->getBypassParameter();
    const auto* leaveAlone = isTheWrappersOwnBypass (bypass) ? bypass : nullptr;

    for (const auto& [rate, block] : { std::pair { 44100.0, 512 }, std::pair { 192000.0, 7 } })
    {
        qlrobust::RunningPlayHead playHead;
        playHead.sampleRate = rate;
        plugin->setPlayHead (&playHead);
        qlrobust::prepare (*plugin, rate, block);

        const auto failure = qlrobust::parameterFuzzFailure (*plugin, block, (int) rate, &playHead, leaveAlone);
        EXPECT_TRUE (failure.empty()) << rate << " Hz, blocks up to " << block << ": " << failure;
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}

TEST (Vst3Robustness, BypassNullsAgainstTheInputDelayedByTheReportedLatency)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();

    if (bypass == nullptr || isTheWrappersOwnBypass (bypass))
        GTEST_SKIP() << "the plug-in has no bypass parameter of its own yet";

    const auto failure = qlrobust::bypassNullFailure (*plugin, *bypass);
    EXPECT_TRUE (failure.empty()) << failure;
    plugin->releaseResources();
}

TEST (Vst3Robustness, StateRoundTripGivesTheSameBytesAndHostileStatesChangeNothing)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    qlrobust::prepare (*plugin, 48000.0, 256);

    const auto saved = qlrobust::saveState (*plugin);
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_EQ (qlrobust::bytesOf (qlrobust::saveState (*plugin)), qlrobust::bytesOf (saved));

    const auto component = componentStateOf (saved);
    ASSERT_GT (component.getSize(), 0u);
    juce::Random rng (4);

    // Each as the component state inside the host's own envelope, which hands it to the plug-in. (The
    // host's envelope itself is read by the host's copy of the framework, not by the plug-in.)
    for (const auto& [name, state] : qlrobust::hostileStates (component, rng))
    {
        const auto wrapped = withComponentState (saved, state);
        plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        EXPECT_EQ (qlrobust::bytesOf (qlrobust::saveState (*plugin)), qlrobust::bytesOf (saved)) << name;
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    }

    plugin->releaseResources();
}
