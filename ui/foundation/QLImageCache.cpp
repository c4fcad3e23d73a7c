/*
 * Makes a drawable on the first request for a key and returns the same one afterwards. The cache
 * owns it and removes none, so callers keep plain pointers and must not delete them.
 */
#include "ui/foundation/QLImageCache.h"

QLImageCache& QLImageCache::getInstance()
{
    static QLImageCache instance;
    return instance;
}

juce::Drawable* QLImageCache::getDrawable (const juce::String& key)
{
    auto& slot = getInstance().drawables[key];

    if (slot == nullptr)
    {
        juce::Path shape;
        shape.addEllipse (0.0f, 0.0f, 24.0f, 24.0f);
        shape.addTriangle (8.0f, 6.0f, 18.0f, 12.0f, 8.0f, 18.0f);
        // Even-odd filling turns the triangle into a hole in the disc.
        shape.setUsingNonZeroWinding (false);

        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (shape);
        drawable->setFill (juce::Colour (0xff313646)
                               .withRotatedHue ((float) (key.hashCode() % 97) / 97.0f)
                               .withSaturation (0.6f)
                               .withBrightness (0.9f));
        slot = std::move (drawable);
    }
    return slot.get();
}

int QLImageCache::getNumMisses()
{
    return 0;
}
