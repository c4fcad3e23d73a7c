#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include "sequencer/QLSequencer.h"

#include <thread>

namespace
{
    using SequencerStoredDrawCurves = qltest::MessageThreadTest;

    QLDraw::Shape ramp (float from, float to)
    {
        QLDraw::Shape shape;
        shape.points[0] = { 0.0f, from, 0.0f };
        shape.points[1] = { 1.0f, to, 0.0f };
        return shape;
    }
} // namespace

// While a complexity change waits for the timer, getDrawCurves() shows both curves flattened towards their
// mean; an edit of one curve must not store that preview as the other one.
TEST_F (SequencerStoredDrawCurves, EditKeepsTheOtherCurveAsStoredWhileComplexityIsPending)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    s.setSequencerMode (QLSequencer::Mode::draw);
    s.setStereoSequencerActive (true);

    auto curves = s.getDrawCurves();
    curves.left = curves.sourceLeft = ramp (0.0f, 1.0f);
    curves.right = curves.sourceRight = ramp (1.0f, 0.0f);
    s.setDrawCurves (curves);

    std::thread ([&] { s.setComplexity (0.0, false, true); }).join();
    ASSERT_GE (s.getPendingComplexity(), 0.0);
    ASSERT_NE (s.getDrawCurves().right, ramp (1.0f, 0.0f)) << "the preview is flat";

    const auto edited = ramp (0.2f, 0.7f);
    s.modifyStoredDrawCurves (
        [&] (QLSequencer::DrawCurves& c)
        {
            EXPECT_EQ (c.right, ramp (1.0f, 0.0f)) << "the edit sees the stored curves";
            c.left = c.sourceLeft = edited;
            c.gridX = 100;
        });

    // A direct change cancels the pending one without touching the curves.
    s.setComplexity (s.getComplexity(), false, false);
    ASSERT_LT (s.getPendingComplexity(), 0.0);

    const auto stored = s.getDrawCurves();
    EXPECT_EQ (stored.left, edited);
    EXPECT_EQ (stored.sourceLeft, edited);
    EXPECT_EQ (stored.right, ramp (1.0f, 0.0f));
    EXPECT_EQ (stored.sourceRight, ramp (1.0f, 0.0f));
    EXPECT_EQ (stored.gridX, 64) << "stored as setDrawCurves stores";
}
