#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a value that is dragged up and down or typed: the slider body draws nothing, only its
    text box shows, in the extra-bold font. [message thread] */
class QLStepperSliderLAF : public juce::LookAndFeel_V4
{
public:
    /** The slider's text box: centred decimal text; the wheel does nothing; while editing, a dark
        strip behind the editor. [message thread] */
    class StepperSliderTextBox : public juce::Label
    {
    public:
        explicit StepperSliderTextBox (QLStepperSliderLAF& look);

        /** @internal */
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
        /** @internal */
        void paint (juce::Graphics& g) override;
        /** @internal */
        void resized() override;

    protected:
        /** @internal */
        juce::TextEditor* createEditorComponent() override;

    private:
        QLStepperSliderLAF& look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepperSliderTextBox)
    };

    /** Font height in percent of the label height. */
    float fontPercent = 19.0f;
    /** Vertical inset of the editing strip in percent of the text box height. */
    float editorInsetPercent = 30.0f;
    /** Text colour of the editor. */
    juce::Colour textColour { 0xffe5e5e6 };

    /** @internal */
    juce::Font getLabelFont (juce::Label& label) override;
    /** @internal */
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                           juce::Slider&) override
    {
    }
    /** @internal */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
};
