/*
 * Gives the draw editor tests a real processor, a plug-in window and the editor inside it, rebuilt
 * for each test. The editor and the fixture's accessors reach the sequencer and undo history
 * through the same manager, so a test can act on the editor and read the outcome there.
 */
#pragma once

#include "QLBareProcessor.h"
#include "QLTestSupport.h"
#include "core/QLUndoHistory.h"
#include "ui/draw/QLDrawEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace drawtest
{
    /** A plug-in window of the tests' own holding one draw editor, which covers it unless placed otherwise. */
    class Host : public juce::AudioProcessorEditor
    {
    public:
        Host (QLProcessor& owner, int width, int height)
            : juce::AudioProcessorEditor (owner)
            , drawEditor (owner.getManager())
        {
            addAndMakeVisible (drawEditor);
            // Sizing comes after the editor is added, because it triggers resized(), which gives
            // the editor its first bounds.
            setSize (width, height);
        }

        void resized() override
        {
            if (! placed)
                drawEditor.setBounds (getLocalBounds());
        }

        /** Gives the draw editor its own bounds from now on. */
        void place (juce::Rectangle<int> bounds)
        {
            // Once set, the flag is not cleared, so later changes of the host's size leave the
            // editor's bounds alone.
            placed = true;
            drawEditor.setBounds (bounds);
        }

        QLDrawEditor drawEditor;

    private:
        bool placed = false;
    };

    /** A processor on the sequencer's defaults with a 1024 x 600 host around its draw editor. */
    class DrawEditorFixture : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<qltest::BareProcessor>();
            host = std::make_unique<Host> (*processor, 1024, 600);
        }

        void TearDown() override
        {
            // The window goes before the processor, because it and its draw editor were built on
            // the processor and its manager.
            host.reset();
            processor.reset();
            qltest::MessageThreadTest::TearDown();
        }

        QLDrawEditor& editor() { return host->drawEditor; }
        QLSequencer& sequencer() { return processor->getManager().getSequencer(); }
        QLUndoHistory& undo() { return processor->getManager().getUndoHistory(); }

        template <typename ComponentType = juce::Component>
        ComponentType& child (const char* id)
        {
            // The search covers direct children. A missing ID and a child of another type both
            // give null, and the exception then fails the test with the ID in its message.
            auto* c = dynamic_cast<ComponentType*> (editor().findChildWithID (id));
            if (c == nullptr)
                throw std::runtime_error (std::string ("no child ") + id);
            return *c;
        }

        QLDrawCanvas& leftLane() { return child<QLDrawCanvas> ("drawLeft"); }
        QLDrawCanvas& rightLane() { return child<QLDrawCanvas> ("drawRight"); }

        std::unique_ptr<qltest::BareProcessor> processor;
        std::unique_ptr<Host> host;
    };
} // namespace drawtest
