/*
 * Checks the built VST3 bundle from the outside, through JUCE's own hosting classes: first what a
 * scan reports, then what a loaded instance does. The scan test reads the bundle directly, while
 * the others each load a fresh instance, so no state passes between them. A null instance ends a
 * test at once, because what follows dereferences it.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>

#include "QLVst3PluginLoader.h"

namespace
{
    const juce::String bundlePath { VELTRACE_VST3_BUNDLE };
    using qlvst3test::loadPlugin;
} // namespace

TEST (Vst3HostTest, TheBundleHoldsOneEffectWithOurIdentity)
{
    // Stops here with the path in the message, so a bundle that was not built is not mistaken for
    // a failed scan.
    ASSERT_TRUE (juce::File (bundlePath).isDirectory()) << bundlePath;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    // Fatal, because types[0] is read next.
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Veltrace 2");
    EXPECT_EQ (d.manufacturerName, "Quenlark");
    EXPECT_EQ (d.version, "2.0.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3HostTest, LayoutsMidiAndPrograms)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Veltrace 2");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // A single program is listed in the component's unit information, where hosts read its name.
    struct ProgramNameReader : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            // A successful queryInterface hands over a counted reference, which the release at the
            // end of the visit gives back.
            Steinberg::Vst::IUnitInfo* units = nullptr;
            auto* component = client.getIComponentPtr();
            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk)
                return;

            Steinberg::Vst::ProgramListInfo list {};
            Steinberg::Vst::String128 name {};
            // The conditions run in order: the list must be read before its id can be used to ask
            // for the name. If one fails, programName stays empty and the comparison with
            // "Default" fails.
            if (units->getProgramListCount() == 1 && units->getProgramListInfo (0, list) == Steinberg::kResultOk
                && list.programCount >= 1 && units->getProgramName (list.id, 0, name) == Steinberg::kResultOk)
                programName = juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name));
            units->release();
        }

        juce::String programName;
    } reader;

    plugin->getExtensions (reader);
    EXPECT_EQ (reader.programName, "Default");

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Input and output must match: mono to stereo is refused although both sets are accepted on
    // their own.
    const Case cases[] = { { Set::mono(), Set::mono(), true },
                           { Set::stereo(), Set::stereo(), true },
                           { Set::mono(), Set::stereo(), false } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Vst3HostTest, ProcessesAudioAndRestoresItsState)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Replaces the 44.1 kHz and 512 samples that the loader asked for.
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The fixed seed gives the same noise on every run.
    juce::Random rng (7);

    for (int block = 0; block < 20; ++block)
    {
        // processBlock writes its output over the input, so both channels are refilled with noise
        // from -1 to 1 before each block.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, rng.nextFloat() * 2.0f - 1.0f);

        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    // Saving, restoring and saving again must give identical bytes, so reading a state may not
    // alter what is written next.
    juce::MemoryBlock state, again;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    plugin->setStateInformation (state.getData(), int (state.getSize()));
    plugin->getStateInformation (again);
    EXPECT_EQ (state, again);
    plugin->releaseResources();
}

TEST (Vst3HostTest, TheHostsBypassIsTheBypassParameterAndThereIsNoSecond)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Past our 59 the framework's wrapper lists its MIDI controller proxies.
    const auto parameters = plugin->getParameters();
    // Fatal, since parameters[14] is read below.
    ASSERT_GE (parameters.size(), 59);

    int bypassCount = 0;
    for (auto* p : parameters)
        if (p->getName (100) == "Bypass")
            ++bypassCount;

    EXPECT_EQ (bypassCount, 1);

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    // The host's bypass must be the very object at index 14, not merely one of the same name, so
    // moving that parameter breaks this test.
    EXPECT_EQ (bypass->getParameterIndex(), 14);
    EXPECT_EQ (parameters[14], bypass);
}
