#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The process-wide drawables of the embedded images. */
class QLImageCache
{
public:
    /** The shared cache. [message thread] */
    static QLImageCache& getInstance();

    /** The drawable of an image by name, or null. [message thread] */
    static juce::Drawable* getDrawable (const juce::String& key);

    /** Lookups of unknown names so far. [message thread] */
    static int getNumMisses();

private:
    std::unique_ptr<juce::Drawable> warning;
    int misses = 0;
};
