#pragma once

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSnakeComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace snaketest
{
    using Direction = QLSnakeGame::Direction;

    /** The cell one step from a cell in a direction, the board's edges wrapping. */
    inline int neighbour (int cell, int direction)
    {
        auto row = cell / QLSnakeGame::columns;
        auto column = cell % QLSnakeGame::columns;

        switch (direction)
        {
            case QLSnakeGame::right: column = (column + 1) % QLSnakeGame::columns; break;
            case QLSnakeGame::down: row = (row + 1) % QLSnakeGame::rows; break;
            case QLSnakeGame::left: column = (column + QLSnakeGame::columns - 1) % QLSnakeGame::columns; break;
            default: row = (row + QLSnakeGame::rows - 1) % QLSnakeGame::rows; break;
        }

        return row * QLSnakeGame::columns + column;
    }

    /** A real processor in snake mode whose blocks the test runs on its own thread, with the transport
        running on its own clock; the game moves only inside advance. */
    class SnakeEngine
    {
    public:
        static constexpr int blockSize = 256;

        SnakeEngine()
        {
            processor.prepareToPlay (44100.0, blockSize);
            auto& playhead = processor.getPlayhead();
            playhead.setSync (false);
            playhead.setBpm (480.0);
            sequencer().setSequencerMode (QLSequencer::Mode::snake);
            processBlock();
        }

        ~SnakeEngine() { processor.releaseResources(); }

        QLSequencer& sequencer() { return processor.getManager().getSequencer(); }
        const QLSequencer::SnakeState& game() { return sequencer().getSnakeState(); }

        void processBlock()
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        /** Runs blocks with the transport playing until the head has moved once; the direction it took,
            or -1 when it did not move. Stops the transport again. */
        int advance()
        {
            processor.getPlayhead().setPlaying (true);
            const auto before = game().getHeadCell();

            for (int i = 0; i < 2000 && game().getHeadCell() == before; ++i)
                processBlock();

            processor.getPlayhead().setPlaying (false);
            processBlock();
            const auto after = game().getHeadCell();

            for (int d = 0; d < 4; ++d)
                if (neighbour (before, d) == after)
                    return d;

            return -1;
        }

        /** The directions of the next moves. */
        std::vector<int> moves (int count)
        {
            std::vector<int> result;
            for (int i = 0; i < count; ++i)
                result.push_back (advance());
            return result;
        }

        /** Empties the snapshot ring; how many snapshots waited. */
        int drainSnapshots()
        {
            QLSequencer::SnakeSnapshot s;
            int n = 0;
            while (sequencer().readSnakeSnapshot (s))
                ++n;
            return n;
        }

        qltest::BareProcessor processor;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
    };
} // namespace snaketest
