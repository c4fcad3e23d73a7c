/*
 * Supplies the preset tests with factory documents held in memory, user preset files on disk, a
 * listener that logs notifications as text, and a fixture that builds a library over a temporary
 * folder. A test usually passes the fixture's factory group to makeLibrary, writes user files
 * below the folder, calls the library, and then compares its state, the log, the popups and the
 * file bytes. The library is built on the processor's manager, so the processor has to outlive it.
 */
#pragma once

#include "core/QLConstants.h"
#include "core/QLProcessor.h"
#include "presets/QLFactoryPresets.h"
#include "presets/QLLibraryManager.h"
#include "presets/QLPresetFile.h"

#include "QLTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace presettest
{
    /** Windows can hold no file named after a device (CON, NUL, ...). */
#if JUCE_WINDOWS
    constexpr bool onWindows = true;
#else
    constexpr bool onWindows = false;
#endif

    /** The text of a built-in factory document as the program's writer makes it. */
    inline std::string factoryDocumentText (const juce::String& name, const juce::String& previousName = {})
    {
        juce::XmlElement root (presetRootTag);
        root.setAttribute ("plugin-version", "2.0.0");
        root.setAttribute ("name", name);
        root.setAttribute ("favorite", "0");
        root.setAttribute ("pv", "2.0.0");

        // The attribute is left out altogether when there is no former name, so a document without
        // one differs from a document with an empty one.
        if (previousName.isNotEmpty())
            root.setAttribute ("factoryPreviousName", previousName);

        root.createNewChildElement ("midiMappings");
        // The name goes into the body as well, so the documents of two presets differ in more than
        // their root attributes.
        root.createNewChildElement ("sequencer")->setAttribute ("fixture", name);
        return root.toString (QLPresetFile::getTextFormat()).toStdString();
    }

    /** A factory group held in memory: names with optional former names, or raw bytes. */
    class FixtureGroup
    {
    public:
        struct Entry
        {
            juce::String name;
            juce::String previousName;
            // When set, the document has zero bytes and previousName is not used. The name still
            // goes into the group's list.
            bool empty = false;
        };

        explicit FixtureGroup (const std::vector<Entry>& entries)
        {
            texts.reserve (entries.size());

            for (const auto& e : entries)
                texts.push_back (e.empty ? std::string() : factoryDocumentText (e.name, e.previousName));

            // The documents hold raw pointers into texts, so they are built in a second loop,
            // after texts has reached its final size. A later reallocation would move the strings,
            // and with them the bytes of short strings that are stored in place.
            std::vector<QLFactoryPresets::Document> docs;

            for (size_t i = 0; i < entries.size(); ++i)
                docs.push_back ({ entries[i].name, texts[i].data(), (int) texts[i].size() });

            presets = std::make_unique<QLFactoryPresets> (std::move (docs));
        }

        /** The standard fixture: the start-up preset and two more, the third renamed from "003 Old Mids". */
        static FixtureGroup standard()
        {
            return FixtureGroup ({ { "001 Vuvoze Vadirare", {} },
                                   { "002 Alternating Pulse", {} },
                                   { "003 Analog Mids", "003 Old Mids" } });
        }

        const QLFactoryPresets& get() const noexcept { return *presets; }
        // The index is not checked; it counts in the order of the entries given to the
        // constructor.
        const std::string& bytes (int index) const { return texts[(size_t) index]; }

    private:
        // Owns the bytes that the documents in presets point to. It is declared first and so
        // destroyed last. Moving a group hands over the vector's storage as a whole, which keeps
        // those pointers valid, and the unique_ptr below rules out copies.
        std::vector<std::string> texts;
        std::unique_ptr<QLFactoryPresets> presets;
    };

    inline std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        // The result is not looked at, so a missing file and an empty one both give an empty
        // string. A test that must tell them apart has to ask for existence separately.
        file.loadFileAsData (block);
        return block.getSize() == 0 ? std::string()
                                    : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    inline void writeText (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        // Writes UTF-8 without a byte order mark, with CRLF line ends.
        file.replaceWithText (text, false, false, "\r\n");
    }

    /** A user preset file with a sequencer child and optional extra attributes. */
    inline juce::XmlElement makeUserPreset (const juce::String& name, bool favourite = false)
    {
        juce::XmlElement root (presetRootTag);
        root.setAttribute ("plugin-version", "2.0.0");
        root.setAttribute ("name", name);
        root.setAttribute ("favorite", favourite ? "1" : "0");
        root.setAttribute ("pv", "2.0.0");
        root.createNewChildElement ("sequencer")->setAttribute ("sound", name);
        return root;
    }

    inline void writeUserPreset (const juce::File& file, const juce::String& name, bool favourite = false)
    {
        file.getParentDirectory().createDirectory();
        // A fatal assertion needs a function that returns void, and it leaves only this helper:
        // after a failed write the calling test is marked as failed but runs on.
        ASSERT_TRUE (QLPresetFile::writeDocument (file, makeUserPreset (name, favourite)));
    }

    /** Sets the loaded preset name the way a host state does. */
    inline void setLoadedName (QLLibraryManager& lib, const juce::String& name)
    {
        juce::XmlElement state ("state");
        // The state carries nothing but the name, so loading it also empties the quick-preset bank
        // and the last path. Set the name before filling slots.
        state.setAttribute ("loadedPreset", name);
        lib.loadStateFromXml (&state, false);
    }

    /** Records library notifications as text: "list", "loaded <name>", "quick", "favourite". */
    struct LibraryRecorder : QLLibraryManager::Listener
    {
        void presetListChanged() override { log.add ("list"); }
        void loadedPresetChanged (const juce::String& name) override { log.add ("loaded " + name); }
        void quickPresetsChanged() override { log.add ("quick"); }
        void presetFavoriteChanged() override { log.add ("favourite"); }
        // All kinds of notification share one list, so a single comparison checks their content
        // and their order. A recorder local to a test must be removed from a library that outlives
        // it.
        juce::StringArray log;
    };

    /** The types of the popups on a controller, oldest first. */
    inline std::vector<QLPopupType> popupTypes (const QLPopupController& controller)
    {
        std::vector<QLPopupType> types;

        for (const auto& m : controller.getMessages())
            types.push_back (m.type);

        return types;
    }

    /** Closes every popup (on the message thread). */
    inline void clearPopups (QLPopupController& controller)
    {
        for (const auto& m : controller.getMessages())
            controller.removePopupMessage (m.type, 0);
    }

    /** A processor for its manager, a fresh presets folder and a library over it. */
    class LibraryTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            // getChildFile only builds the path, so the folder itself is not created here.
            folder = qltest::makeTempFolder ("presets").getChildFile ("Presets");
            processor = std::make_unique<QLProcessor>();
        }

        void TearDown() override
        {
            // The library goes first because it was given the processor's manager. Messages still
            // queued are then pumped while the processor is alive.
            library.reset();
            qltest::pumpMessages (5);
            processor.reset();
        }

        QLManager& manager() { return processor->getManager(); }
        QLPopupController& popups() { return manager().getPopupController(); }

        QLLibraryManager& makeLibrary (const QLFactoryPresets& presets)
        {
            // Without this the new library would be constructed while the old one still existed on
            // the same folder. References returned by an earlier call are invalid from here on.
            library.reset();
            library = std::make_unique<QLLibraryManager> (manager(), folder, presets);
            return *library;
        }

        juce::File userFile (const juce::String& name) const { return folder.getChildFile (name + ".vtrc"); }
        juce::File factoryFile (const juce::String& name) const
        {
            return folder.getChildFile ("Factory").getChildFile (name + ".vtrc");
        }

        // Members are destroyed in reverse order, so the library also goes before the processor
        // and this factory group if TearDown did not reset it.
        FixtureGroup group = FixtureGroup::standard();
        juce::File folder;
        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLLibraryManager> library;
    };
} // namespace presettest
