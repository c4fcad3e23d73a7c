#include "QLFuzzEntries.h"

#include "core/QLProcessor.h"
#include "core/QLXmlGuard.h"
#include "presets/QLLibraryManager.h"
#include "ui/foundation/QLPopupController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qlfuzz
{
    namespace
    {
        std::function<void (const std::string&)> failureHandler;

        void fail (const std::string& what)
        {
            if (failureHandler)
            {
                failureHandler (what);
                return;
            }

            std::fprintf (stderr, "property broken: %s\n", what.c_str());
            std::fflush (stderr);
            std::abort();
        }

        int clampedSize (size_t size)
        {
            return (int) std::min (size, (size_t) std::numeric_limits<int>::max());
        }

        /** One processor for every input: constructing one installs the factory presets, far too slow to do
            per input. Every input starts from the state saved right after construction. */
        struct SharedState
        {
            static constexpr int blockSize = 256;

            SharedState()
            {
                processor.prepareToPlay (44100.0, blockSize);
                processor.getStateInformation (initialState);
                buffer.setSize (2, blockSize);
                midi.ensureSize (256);
            }

            void restoreInitialState()
            {
                processor.setStateInformation (initialState.getData(), (int) initialState.getSize());

                auto& popups = processor.getManager().getPopupController();

                for (const auto& message : popups.getMessages())
                    popups.removePopupMessage (message.type, 0);
            }

            /** What the state writer makes must read back to the same bytes. */
            void checkStateRoundTrip (const char* context)
            {
                juce::MemoryBlock saved, again;
                processor.getStateInformation (saved);
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
                processor.getStateInformation (again);

                if (saved != again)
                    fail (std::string ("the state changed on its own round trip ") + context + ":\n"
                          + saved.toString().toStdString() + "\nbecame\n" + again.toString().toStdString());
            }

            /** One block of noise with a note and a controller; the output must be finite. */
            void renderBlock()
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 100);
                processor.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            return fail ("the output is not finite at sample " + std::to_string (i));
            }

            QLProcessor processor;
            juce::MemoryBlock initialState;
            juce::AudioBuffer<float> buffer;
            juce::MidiBuffer midi;
            juce::Random random { 1 };
        };

        SharedState* sharedState = nullptr;

        SharedState& getSharedState()
        {
            if (sharedState == nullptr)
                sharedState = new SharedState();

            return *sharedState;
        }

        /** The bytes as a host state, then as the text of the framework's binary state envelope, so that
            plain XML inputs reach the parser too. */
        void fuzzProcessorState (const uint8_t* data, size_t size)
        {
            auto& shared = getSharedState();
            auto& processor = shared.processor;

            shared.restoreInitialState();
            processor.setStateInformation (data, clampedSize (size));
            shared.checkStateRoundTrip ("after the raw bytes");
            shared.renderBlock();

            juce::MemoryOutputStream envelope;
            envelope.writeInt (0x21324356);
            envelope.writeInt (clampedSize (size));
            envelope.write (data, size);

            shared.restoreInitialState();
            processor.setStateInformation (envelope.getData(), clampedSize (envelope.getDataSize()));
            shared.checkStateRoundTrip ("after the bytes in the envelope");
            shared.renderBlock();
        }

        /** The bytes as a preset document: the guarded parser, then the library's reading, loading and
            quick-preset recall of a preset file holding them. */
        void fuzzPresetFile (const uint8_t* data, size_t size)
        {
            static const juce::String presetName { "Fuzz Input" };

            auto& shared = getSharedState();
            shared.restoreInitialState();

            QLXmlGuard::parse (data, size, true);
            QLXmlGuard::parse (data, size, false);

            auto& library = shared.processor.getManager().getLibraryManager();
            const auto file = library.getPresetFile (presetName);

            if (! file.replaceWithData (data, size))
                return fail ("the preset file could not be written: " + file.getFullPathName().toStdString());

            library.isPresetFavorite (presetName);
            library.loadPresetWithName (presetName);

            for (const auto& slot : library.getQuickPresetStates())
                if (slot.occupied)
                    library.quickPresetClicked (slot.index);

            shared.checkStateRoundTrip ("after loading the preset");
            shared.renderBlock();
        }

        /** The bytes as a sequencer element (a state's "sequencer" child or a quick-preset slot): the guarded
            parser, then the sequencer's reader; what the writer then makes must read back to the same element. */
        void fuzzSequencerState (const uint8_t* data, size_t size)
        {
            auto& shared = getSharedState();
            shared.restoreInitialState();

            auto& sequencer = shared.processor.getManager().getSequencer();

            if (const auto element = QLXmlGuard::parse (data, size))
            {
                sequencer.loadStateFromXml (element.get());

                juce::XmlElement saved ("sequencer"), again ("sequencer");
                sequencer.saveStateToXml (&saved);
                sequencer.loadStateFromXml (&saved);
                sequencer.saveStateToXml (&again);

                if (! saved.isEquivalentTo (&again, false))
                    return fail ("the sequencer element changed on its own round trip:\n"
                                 + saved.toString().toStdString() + "\nbecame\n" + again.toString().toStdString());
            }

            shared.renderBlock();
        }
    } // namespace

    const std::vector<Entry>& getEntries()
    {
        static const std::vector<Entry> entries { { "processor_state", fuzzProcessorState },
                                                  { "preset_file", fuzzPresetFile },
                                                  { "sequencer_state", fuzzSequencerState } };
        return entries;
    }

    const Entry* findEntry (const std::string& name)
    {
        for (const auto& entry : getEntries())
            if (name == entry.name)
                return &entry;

        return nullptr;
    }

    void setFailureHandler (std::function<void (const std::string&)> handler)
    {
        failureHandler = std::move (handler);
    }

    void releaseSharedState()
    {
        delete sharedState;
        sharedState = nullptr;
    }
} // namespace qlfuzz
