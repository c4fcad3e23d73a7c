#pragma once

/** The five modes the sequencer-mode chooser offers. The sequencer keeps them as its mode (steps, draw,
    binary, snake) and its flow switch: Flow and Gated are the steps mode with the switch on and off. */
enum class QLSequencerMode : int
{
    flow = 0,
    gated = 1,
    draw = 2,
    binary = 3,
    snake = 4
};
