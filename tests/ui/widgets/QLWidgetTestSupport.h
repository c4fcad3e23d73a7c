#pragma once

#include "../QLUiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace widgettest
{
    /** A mouse event on the component at a local position, as the framework delivers it. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                        juce::Point<float> downPosition = {}, bool dragged = false,
                                        juce::Time time = juce::Time::getCurrentTime())
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, time, downPosition, time, 1, dragged);
    }

    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    /** Press and release at the centre with the given button. */
    inline void click (juce::Component& component, juce::ModifierKeys mods)
    {
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        component.mouseDown (mouseEvent (component, centre, mods, centre));
        component.mouseUp (mouseEvent (component, centre, mods, centre));
    }

    /** The component painted into an ARGB image of its size. */
    inline juce::Image render (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    /** Writes the image as a PNG into the folder named by VELTRACE_RENDER_DIR, when set, for looking at
        the widgets; nothing otherwise. */
    inline void saveForInspection (const juce::Image& image, const juce::String& name)
    {
        uitest::saveIfAsked (image, name);
    }

    /** A square drawable of the given size, filled in the colour. */
    inline std::unique_ptr<juce::Drawable> squareDrawable (float size, juce::Colour colour)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, size, size);
        drawable->setPath (path);
        drawable->setFill (colour);
        return drawable;
    }

    /** Where the drawable's own bounds land in its parent, with its current transform. */
    inline juce::Rectangle<float> placedBounds (const juce::Drawable& drawable)
    {
        return drawable.getDrawableBounds().transformedBy (drawable.getTransform());
    }
} // namespace widgettest
