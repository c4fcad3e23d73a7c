/*
 * Tests the parameter that stands between a host and the model, using a fixture whose accessors
 * read and write a plain float and a listener that logs what a host would receive. Values travel
 * inwards through setValue, which clamps or drops them before the model's setter runs, and
 * outwards through notifyHost, which wraps them in gestures.
 */
#include "core/QLExposedParameter.h"

#include "QLTestSupport.h"

#include <limits>

namespace
{
    struct HostRecorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { log.add ("value " + juce::String (v)); }
        void parameterGestureChanged (int, bool starting) override { log.add (starting ? "begin" : "end"); }
        juce::StringArray log;
    };

    struct Fixture
    {
        // The accessors capture this, so a fixture must stay where it was built. The parameter is
        // declared last and therefore destroyed before the members its accessors use.
        Fixture (bool meta = false)
        {
            QLExposedParameter::Descriptor d;
            d.name = "Filter Position";
            d.numSteps = 12;
            d.isDiscrete = true;
            d.defaultValue = 0.3f;
            d.isMeta = meta;
            d.setValue = [this] (float v)
            {
                model = v;
                ++sets;
            };
            d.getValue = [this] { return model; };
            d.valueToText = [] (float v, int) { return juce::String (v, 1) + " x"; };
            // Deliberately not the inverse of valueToText: the text "5" gives 0.5, while 0.5 is
            // shown as "0.5 x".
            d.textToValue = [] (const juce::String& t) { return t.getFloatValue() / 10.0f; };
            param = std::make_unique<QLExposedParameter> (d);
        }

        float model = 0.0f;
        int sets = 0;
        std::unique_ptr<QLExposedParameter> param;
    };
} // namespace

TEST (ExposedParameterTest, HostValuesAreClampedAndNonFiniteIgnored)
{
    Fixture f;
    struct Case
    {
        float in;
        float applied;
        int sets;
    };
    // Infinity is dropped like NaN, not clamped to 1, so the setter count stays 0.
    const Case cases[] = { { 1.7f, 1.0f, 1 },
                           { -0.2f, 0.0f, 1 },
                           { 0.4f, 0.4f, 1 },
                           { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0 },
                           { std::numeric_limits<float>::infinity(), 0.0f, 0 } };
    for (const auto& c : cases)
    {
        f.sets = 0;
        f.model = 0.0f;
        // Raised before each call to show that setValue clears it even when the value is ignored.
        f.param->setNotifyPending();
        f.param->setValue (c.in);
        EXPECT_EQ (f.sets, c.sets) << c.in;
        EXPECT_EQ (f.model, c.applied) << c.in;
        EXPECT_FALSE (f.param->isNotifyPending());
    }
}

TEST (ExposedParameterTest, DescriptorAndAutomationFlags)
{
    Fixture f (true);
    auto& p = *f.param;
    EXPECT_EQ (p.getName (4), "Filter Position");
    EXPECT_EQ (p.getLabel(), "");
    EXPECT_EQ (p.getNumSteps(), 12);
    EXPECT_TRUE (p.isDiscrete());
    EXPECT_EQ (p.getDefaultValue(), 0.3f);
    EXPECT_EQ (p.getText (0.5f, 8), "0.5 x");
    EXPECT_EQ (p.getValueForText ("5"), 0.5f);
    EXPECT_TRUE (p.isAutomatable());
    EXPECT_TRUE (p.isMetaParameter());
    EXPECT_EQ (p.getVersionHint(), 2);

    p.setNotAutomatable (true);
    EXPECT_FALSE (p.isAutomatable());
    // Overrides the descriptor, which asked for a meta parameter; host values are now dropped as
    // well.
    EXPECT_FALSE (p.isMetaParameter());
    f.sets = 0;
    p.setValue (0.9f);
    EXPECT_EQ (f.sets, 0);
}

TEST (ExposedParameterTest, NotifyHostOpensAndClosesGestures)
{
    Fixture f;
    HostRecorder host;
    f.param->addListener (&host);

    f.param->notifyHost (false, 0.5f);
    EXPECT_EQ (host.log, juce::StringArray ({ "begin", "value 0.5", "end" }));
    EXPECT_FALSE (f.param->isGestureOpen());

    host.log.clear();
    // Passing true leaves the gesture open, so the second call adds only a value and
    // endOpenGesture supplies the fourth entry.
    f.param->notifyHost (true, 0.1f);
    f.param->notifyHost (true, 0.2f);
    EXPECT_EQ (host.log, juce::StringArray ({ "begin", "value 0.1", "value 0.2" }));
    EXPECT_TRUE (f.param->isGestureOpen());
    f.param->endOpenGesture();
    EXPECT_EQ (host.log.size(), 4);
    EXPECT_EQ (host.log[3], "end");
    // The recorder is destroyed before the fixture, so it must not stay registered.
    f.param->removeListener (&host);
}

TEST (ExposedParameterTest, EmptyAccessorIsAProgrammingError)
{
    QLExposedParameter::Descriptor d;
    d.name = "x";
    QLExposedParameter p (d);
    // Construction accepts the missing accessor; calling the empty std::function is what throws.
    EXPECT_THROW (p.getValue(), std::bad_function_call);
}
