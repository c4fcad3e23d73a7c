// Snake mode's part of the audio path: the transport as the game's step clock sees it.

#include "sequencer/QLSequencer.h"

#include "core/QLPlayhead.h"

#include <algorithm>

void QLSequencer::beginSnakeBlock (double positionSamples, bool snakeMode) noexcept
{
    QLSnakeGame::BlockInfo info;
    info.snakeMode = snakeMode;

    if (snakeMode)
    {
        const auto stepLength = playhead->stepLength;
        const auto index = std::min<int> (playhead->getQuantizationIndex(), QLPlayhead::numDivisions - 1);

        info.resetGeneration = snakeResetGeneration.load();
        info.paused = snakePaused.load();
        info.playing = playhead->isPlaying();
        info.stepLength = stepLength;
        info.bpm = playhead->getBpm();

        // A host's musical position keeps the game on the host's grid; otherwise the sample position.
        info.stepPosition = playhead->hasPpqPosition
                                ? playhead->ppqPosition / (QLPlayhead::divisions[(size_t) index] * 4.0)
                                : positionSamples / stepLength;
    }

    snakeState.beginBlock (info);
}
