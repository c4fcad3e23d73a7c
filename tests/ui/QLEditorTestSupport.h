#pragma once

#include "QLTestSupport.h"
#include "core/QLProcessor.h"
#include "ui/foundation/QLEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace editortest
{
    /** The editor the processor creates for the host, owned by the caller. */
    inline std::unique_ptr<QLEditor> createEditor (QLProcessor& processor)
    {
        return std::unique_ptr<QLEditor> (dynamic_cast<QLEditor*> (processor.createEditor()));
    }

    /** A mouse event on a component at a local position, as the framework delivers it. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                        juce::Point<float> downPosition = {}, bool dragged = false)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, time, downPosition, time, 1, dragged);
    }

    /** A press at a component's centre as the editor's nested mouse listener receives it. */
    inline void pressOn (QLEditor& editor, juce::Component& target,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        editor.mouseDown (mouseEvent (target, centre, mods, centre));
    }

    /** The processor state as the host saves it. */
    inline juce::MemoryBlock savedState (QLProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
    /** One processor with its editor open, not on the desktop. */
    class EditorFixture : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<QLProcessor>();
            editor = createEditor (*processor);
            ASSERT_NE (editor, nullptr);
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            qltest::MessageThreadTest::TearDown();
        }

        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLEditor> editor;
    };

} // namespace editortest
