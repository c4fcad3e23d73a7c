#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

/** The process-wide drawables of the embedded images (stand-in). */
class QLImageCache
{
public:
    /** The shared cache. [message thread] */
    static QLImageCache& getInstance();

    /** The drawable for a key (stand-in: a small made-up drawable for any key). [message thread] */
    static juce::Drawable* getDrawable (const juce::String& key);

    /** Lookups of unknown keys so far. [message thread] */
    static int getNumMisses();

private:
    std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables;
};
