#pragma once

#include <cstdint>

/** The fixed user messages and questions; stored as one byte. 0, 3 and 4 are unused. */
enum class QLPopupType : uint8_t
{
    presetLoadFailed = 1,
    presetSaveFailed = 2,
    importFailed = 5,
    exportFailed = 6,
    exportFilesFailed = 7,
    factoryInstallFailed = 8,
    exporting = 9,
    importing = 10,
    replacePresets = 11,
    presetNameExists = 12,
    controllerMapped = 13
};
