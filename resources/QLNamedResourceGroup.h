#pragma once

#include <juce_core/juce_core.h>

/** One group of embedded resources seen as parallel tables: entry i of each table belongs to the
    same resource. The tables live for the whole process and are never written. [any thread] */
struct QLNamedResourceGroup
{
    int size = 0;                                   ///< number of resources
    const char* const* names = nullptr;             ///< resource names (see makeResourceName)
    const char* const* originalFilenames = nullptr; ///< the file each resource was made from
    const char* const* data = nullptr;              ///< the bytes of each resource
    const int* sizes = nullptr;                     ///< the size of each resource in bytes

    /** Index of the resource with exactly this name, or -1 (also for a null or empty name). */
    int indexOf (const char* resourceName) const noexcept;

    /** The data of the resource with exactly this name and its size; null and 0 when no resource
        has that name. */
    const char* getNamedResource (const char* resourceName, int& dataSizeInBytes) const noexcept;

    /** The original file name of the resource with this name, or null. */
    const char* getNamedResourceOriginalFilename (const char* resourceName) const noexcept;

    /** The resource name made from a file name: blanks and dots become "_", other characters that are
        not ASCII letters, digits or "_" are dropped, and a leading digit gets a "_" in front. */
    static juce::String makeResourceName (const juce::String& fileName);
};
