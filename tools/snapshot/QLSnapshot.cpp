// Renders the editor of a fresh instance at its default size to a PNG, or, given a panel name, that panel
// as it shows in the editor, or the whole editor with the sequencer panel in one of its other layouts:
// veltrace_snapshot OUTPUT.png [header|control|sequencer|bottom|drive|library|settings|info|expanded|draw|
// snake].

#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLEditor.h"
#include "ui/foundation/QLInfoPanel.h"
#include "ui/panels/QLBottomPanel.h"
#include "ui/panels/QLControlPanel.h"
#include "ui/panels/QLDriveSelector.h"
#include "ui/panels/QLHeaderPanel.h"
#include "ui/panels/QLLibraryPanel.h"
#include "ui/panels/QLSettingsPanel.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLTestEnvironment.h"

namespace
{
    /** The named panel, brought into view; null for an unknown name. */
    juce::Component* showPanel (QLEditor& editor, QLManager& manager, const juce::String& name)
    {
        if (name == "header")
            return editor.getHeaderPanel();
        if (name == "control")
            return editor.getControlPanel();
        if (name == "sequencer")
            return editor.getSequencerPanel();
        if (name == "bottom")
            return editor.getBottomPanel();
        if (name == "drive")
        {
            editor.getSequencerPanel()->onShowDriveSelector (0);
            return editor.getDriveSelector();
        }
        if (name == "library")
        {
            manager.setShowLibrary (true, false);
            return editor.getLibraryPanel();
        }
        if (name == "settings")
        {
            manager.setExtraPanel (2);
            return editor.getSettingsPanel();
        }
        if (name == "info")
        {
            manager.setExtraPanel (1);
            return editor.getInfoPanel();
        }
        if (name == "expanded")
        {
            editor.getSequencerPanel()->setExpanded (true);
            return &editor;
        }
        if (name == "draw" || name == "snake")
        {
            manager.getSequencer().setSequencerMode (name == "draw" ? QLSequencer::Mode::draw
                                                                    : QLSequencer::Mode::snake);
            // The panel follows the mode on its next tick.
            editor.getSequencerPanel()->timerCallback();
            return &editor;
        }
        return nullptr;
    }

    int run (const juce::File& output, const juce::String& panelName)
    {
        QLProcessor processor;
        auto& manager = processor.getManager();
        manager.setEditorHeight (QLManager::defaultEditorHeight, false);
        std::unique_ptr<QLEditor> editor (dynamic_cast<QLEditor*> (processor.createEditor()));
        if (editor == nullptr)
            return 1;

        // The whole editor shows the instance playing its start-up preset: two seconds of a tone through
        // the processor with the transport running, the views' timers run in between.
        if (panelName.isEmpty())
        {
            processor.setPlayConfigDetails (2, 2, 44100.0, 512);
            processor.prepareToPlay (44100.0, 512);
            processor.getPlayhead().setSync (false);
            processor.getPlayhead().setPlaying (true);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            double phase = 0.0;

            for (int block = 0; block < 172; ++block)
            {
                for (int i = 0; i < 512; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / 44100.0)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, 0.25f * (float) std::sin (phase));

                processor.processBlock (buffer, midi);

                if (block % 8 == 0)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }

        juce::Component* target = editor.get();
        if (panelName.isNotEmpty())
        {
            target = showPanel (*editor, manager, panelName);
            if (target == editor.get())
                editor->resized();
            if (target == nullptr)
            {
                std::fprintf (stderr, "unknown panel: %s\n", panelName.toRawUTF8());
                return 2;
            }
        }

        // Renders the window around the panel, so the panel shows over its own background.
        const auto whole = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto area = target == editor.get()
                              ? editor->getLocalBounds()
                              : editor->getLocalArea (target->getParentComponent(), target->getBounds());
        const auto image = whole.getClippedImage (area);

        output.deleteFile();
        juce::FileOutputStream out (output);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return 3;

        std::printf ("%s: %d x %d\n", output.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
        editor.reset();
        return 0;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT.png [panel]\n", argv[0]);
        return 2;
    }

    qltest::setUpTestProcess();
    const juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]),
                argc > 2 ? juce::String (argv[2]) : juce::String());
}
