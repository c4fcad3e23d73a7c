#include "ui/draw/QLDrawCanvas.h"
#include "ui/draw/QLDrawFactoryShapes.h"
#include "ui/draw/QLDrawShapeSampler.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
    using DrawCanvasRender = qltest::MessageThreadTest;

    constexpr juce::uint32 laneArgb = 0xFFFDF9BC;
    /** Largest difference of any colour channel that still counts as the lane colour. */
    constexpr int colourTolerance = 24;
    /** Checked places keep this distance from every point and handle, in pixels. */
    constexpr float clearance = 10.0f;

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()) });
    }

    /** The closest colour to the lane colour among the pixels around a place. */
    int nearestToLane (const juce::Image& image, juce::Point<float> at)
    {
        int best = 255;
        const auto cx = (int) std::floor (at.x), cy = (int) std::floor (at.y);
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (juce::isPositiveAndBelow (x, image.getWidth()) && juce::isPositiveAndBelow (y, image.getHeight()))
                    best = std::min (best, channelDistance (image.getPixelAt (x, y), juce::Colour (laneArgb)));
        return best;
    }
} // namespace

// Every built-in shape is drawn along its sampled path in the lane colour, inside the plot, wherever no
// point or handle covers it.
TEST_F (DrawCanvasRender, EveryFactoryShapeIsStrokedAlongItsPath)
{
    QLDrawCanvas canvas { juce::Colour (laneArgb) };
    canvas.setBounds (0, 0, 1214, 414);
    canvas.setVisibleSteps (16);
    canvas.setHighlightRange (0.0f, 1.0f);
    const auto plot = juce::Rectangle<float> (7.0f, 7.0f, 1200.0f, 400.0f);

    for (int index = 0; index < QLDraw::numFactoryShapes; ++index)
    {
        const auto& entry = QLDraw::factoryShapes()[(size_t) index];
        SCOPED_TRACE (testing::Message() << index << " " << entry.id);

        canvas.setShape (true, true, 16, 8, entry.shape);
        const auto image = widgettest::render (canvas);
        widgettest::saveForInspection (image, juce::String ("drawLane_") + entry.id);

        const auto& shape = canvas.getShape();
        std::vector<juce::Point<float>> marks;
        for (int i = 0; i < shape.numPoints; ++i)
            marks.push_back (canvas.getPointPosition (i));
        for (int k = 0; k < shape.numPoints - 1; ++k)
            marks.push_back (canvas.getHandlePosition (k));

        // The drawn path: 24 straight pieces a segment through sampled values; checked at each piece's
        // ends and at three places along it.
        QLDraw::ShapeSampler sampler;
        sampler.setShape (shape);
        std::vector<juce::Point<float>> places;
        for (int k = 0; k < shape.numPoints - 1; ++k)
        {
            const auto a = shape.points[(size_t) k].x, b = shape.points[(size_t) k + 1].x;
            auto previous = canvas.toScreen (a, sampler.valueAt (a));
            for (int j = 1; j <= 24; ++j)
            {
                const auto t = a + (float) j / 24.0f * (b - a);
                const auto next = canvas.toScreen (t, sampler.valueAt (t));
                for (const auto f : { 0.0f, 0.25f, 0.5f, 0.75f })
                    places.push_back (previous + (next - previous) * f);
                previous = next;
            }
        }

        int checked = 0, missed = 0;
        for (const auto at : places)
        {
            ASSERT_TRUE (plot.contains (at) || at.x == plot.getRight() || at.y == plot.getBottom());

            if (std::any_of (marks.begin(), marks.end(),
                             [&] (juce::Point<float> m) { return m.getDistanceFrom (at) < clearance; }))
                continue;

            ++checked;
            if (nearestToLane (image, at) > colourTolerance)
            {
                ++missed;
                ADD_FAILURE() << "no curve colour at (" << at.x << ", " << at.y << ")";
            }

            if (missed > 3)
                break;
        }

        EXPECT_GE (checked, 20);
    }
}

TEST_F (DrawCanvasRender, StepsOutsideTheRangeAreDimmedAndThePlayPositionShowsInside)
{
    QLDrawCanvas canvas { juce::Colour (laneArgb) };
    canvas.setBounds (0, 0, 334, 174);
    QLDraw::Shape flat; // 0.5 across: the curve runs at y = 87
    canvas.setShape (false, false, 16, 4, flat);
    canvas.setHighlightRange (0.5f, 1.0f);

    auto image = widgettest::render (canvas);
    const auto dim = image.getPixelAt (100, 87), bright = image.getPixelAt (250, 87);
    EXPECT_LE (channelDistance (bright, juce::Colour (laneArgb)), colourTolerance);
    EXPECT_GT (channelDistance (dim, juce::Colour (laneArgb)), 80) << "drawn at 0.3 opacity";
    EXPECT_GT (dim.getBrightness(), juce::Colour (QLDrawCanvas::backgroundArgb).getBrightness());

    // The play marker is drawn only inside the active range.
    canvas.setPlayPosition (0.25f);
    image = widgettest::render (canvas);
    EXPECT_EQ (image.getPixelAt (87, 30), juce::Colour (QLDrawCanvas::backgroundArgb));

    canvas.setPlayPosition (0.75f);
    image = widgettest::render (canvas);
    EXPECT_GT (image.getPixelAt (247, 30).getBrightness(), 0.5f);
}
