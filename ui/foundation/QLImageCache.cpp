#include "ui/foundation/QLImageCache.h"

QLImageCache& QLImageCache::getInstance()
{
    static QLImageCache instance;
    return instance;
}

juce::Drawable* QLImageCache::getDrawable (const juce::String& key)
{
    auto& cache = getInstance();

    if (key == "warning")
    {
        if (cache.warning == nullptr)
        {
            juce::Path triangle;
            triangle.addTriangle (12.0f, 1.0f, 23.0f, 21.0f, 1.0f, 21.0f);
            auto shape = std::make_unique<juce::DrawablePath>();
            shape->setPath (triangle);
            shape->setFill (juce::Colour (0xffe6e196));
            cache.warning = std::move (shape);
        }
        return cache.warning.get();
    }

    ++cache.misses;
    return nullptr;
}

int QLImageCache::getNumMisses()
{
    return getInstance().misses;
}
