#pragma once

#include "resources/QLNamedResourceGroup.h"

/** The factory preset files embedded in the program (the ".vtrc" files of resources/presets), one resource each,
    in file-name order. The tables are generated at build time; each ends with a null entry.
    Read-only: [any thread]. */
namespace QLBinaryDataFactoryPresets
{
    /** Number of resources in the group (0 when no preset file was embedded). */
    extern const int namedResourceListSize;

    /** Resource names, e.g. "_001_Vuvoze_Vadirare_vtrc" for "001 Vuvoze Vadirare.vtrc". */
    extern const char* const namedResourceList[];

    /** The file names the resources were made from, in the order of namedResourceList. */
    extern const char* const originalFilenames[];

    /** The bytes of each resource and their sizes, in the same order. */
    extern const char* const resourceData[];
    extern const int resourceSizes[];

    /** The group as one set of tables. */
    const QLNamedResourceGroup& getGroup() noexcept;

    /** The data of the resource with exactly this name and its size in bytes; null and size 0 for a
        null, empty or unknown name. */
    const char* getNamedResource (const char* resourceName, int& dataSizeInBytes) noexcept;

    /** The original file name of a resource, or null for an unknown name. */
    const char* getNamedResourceOriginalFilename (const char* resourceName) noexcept;
} // namespace QLBinaryDataFactoryPresets
