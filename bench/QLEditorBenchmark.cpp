// Times the editor window: opening and closing it on a processor, repainting it whole at its largest
// size (1267 x 950, the limit on a 1000-pixel display), and refreshing the presets list over 500 user
// presets with the All and the Favorite filter. Prints the mean and best of each; a measurement, not a
// test. Run under an X server (xvfb-run); the optional argument is the number of rounds.

#include "core/QLProcessor.h"
#include "presets/QLLibraryManager.h"
#include "ui/foundation/QLEditor.h"
#include "ui/panels/QLPresetsList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLTestEnvironment.h"

namespace
{
    struct Timing
    {
        double meanMs = 0.0, bestMs = 0.0;
    };

    Timing measure (int rounds, const std::function<void()>& body)
    {
        body(); // warm-up: fonts, images and the tooltip window are built on first use
        Timing t { 0.0, 1.0e9 };
        for (int i = 0; i < rounds; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            body();
            const auto ms =
                std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            t.meanMs += ms / rounds;
            t.bestMs = std::min (t.bestMs, ms);
        }
        return t;
    }

    std::unique_ptr<QLEditor> open (QLProcessor& processor)
    {
        return std::unique_ptr<QLEditor> (dynamic_cast<QLEditor*> (processor.createEditor()));
    }
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File (juce::String (qltest::setUpTestProcess()));
    const int rounds = argc > 1 ? std::max (1, juce::String (argv[1]).getIntValue()) : 50;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        QLProcessor processor;

        const auto openClose = measure (rounds, [&] { open (processor).reset(); });

        auto editor = open (processor);
        editor->setSize (1267, 950);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        const auto repaint = measure (rounds,
                                      [&]
                                      {
                                          juce::Graphics g (image);
                                          editor->paintEntireComponent (g, false);
                                      });
        editor.reset();

        // 500 user presets as the program saves them, every fifth a favourite.
        QLLibraryManager library (processor.getManager(), home.getChildFile ("bench-presets"));
        for (int i = 0; i < 500; ++i)
        {
            const auto name = "Bench " + juce::String (i).paddedLeft ('0', 3);
            library.savePreset (name);
            if (i % 5 == 0)
                library.setPresetFavorite (name);
        }
        library.updatePresetList();

        QLPresetsList list (library);
        list.setBounds (0, 0, 939, 603);
        const auto refreshAll = measure (rounds, [&] { list.refreshRows (false); });
        list.getFilterButton (3).onClick();
        const auto refreshFavorite = measure (rounds, [&] { list.refreshRows (false); });
        // As a library looks between saves: the folder last changed a while ago.
        home.getChildFile ("bench-presets")
            .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
        const auto refreshFavoriteOld = measure (rounds, [&] { list.refreshRows (false); });

        std::printf ("%-34s %10s %10s\n", "case", "mean ms", "best ms");
        std::printf ("%-34s %10.3f %10.3f\n", "editor open and close", openClose.meanMs, openClose.bestMs);
        std::printf ("%-34s %10.3f %10.3f\n", "editor repaint at 1267 x 950", repaint.meanMs, repaint.bestMs);
        std::printf ("%-34s %10.3f %10.3f\n", "presets list refresh, All", refreshAll.meanMs, refreshAll.bestMs);
        std::printf ("%-34s %10.3f %10.3f\n", "presets list refresh, Favorite", refreshFavorite.meanMs,
                     refreshFavorite.bestMs);
        std::printf ("%-34s %10.3f %10.3f\n", "  the same, folder unchanged", refreshFavoriteOld.meanMs,
                     refreshFavoriteOld.bestMs);
    }

    home.deleteRecursively();
    return 0;
}
