#pragma once

#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"
#include "QLTestSupport.h"
#include "core/QLManager.h"
#include "core/QLProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace paneltest
{
    inline juce::JUCEApplicationBase* noApplication()
    {
        return nullptr;
    }

    /** Makes the program count as the standalone application while it lives. */
    struct StandaloneScope
    {
        StandaloneScope() { juce::JUCEApplicationBase::createInstance = noApplication; }
        ~StandaloneScope() { juce::JUCEApplicationBase::createInstance = previous; }

        decltype (juce::JUCEApplicationBase::createInstance) previous = juce::JUCEApplicationBase::createInstance;
    };

    /** One processor for the manager a panel is built on. */
    class PanelTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { processor = std::make_unique<QLProcessor>(); }
        void TearDown() override
        {
            processor.reset();
            qltest::MessageThreadTest::TearDown();
        }

        QLManager& manager() { return processor->getManager(); }
        int undoEntries() { return manager().getUndoHistory().getNumEntries(); }

        std::unique_ptr<QLProcessor> processor;
    };

    /** Press at the centre of a component, as the framework delivers it. */
    inline void press (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (widgettest::mouseEvent (c, centre, widgettest::leftButton, centre));
    }

    /** Release at the centre, after a press there. */
    inline void release (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseUp (widgettest::mouseEvent (c, centre, widgettest::leftButton, centre));
    }

    inline void click (juce::Component& c)
    {
        widgettest::click (c, widgettest::leftButton);
    }

    /** Every descendant has a width and height of at least 0. */
    inline void expectNoNegativeSizes (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << child->getComponentID();
            EXPECT_GE (child->getHeight(), 0) << child->getComponentID();
            expectNoNegativeSizes (*child);
        }
    }

    /** Lays a component out at a size and paints it whole; nothing may go below 0 or fail. */
    inline void layOutAndPaint (juce::Component& c, int w, int h)
    {
        c.setSize (w, h);
        expectNoNegativeSizes (c);
        const auto image = uitest::render (c);
        EXPECT_TRUE (image.isValid());
    }

    /** Whether a component takes clicks itself and lets its children take them. */
    inline std::pair<bool, bool> intercepts (const juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return { self, children };
    }

    /** Whether two colours differ by at most tolerance in each channel. */
    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
               && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
               && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
               && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
    }

    /** Whether any pixel of an area of the image has this colour exactly. */
    inline bool contains (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    }
} // namespace paneltest
