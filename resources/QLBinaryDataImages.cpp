/*
 * Wraps the embedded image tables in one shared QLNamedResourceGroup and passes both lookups on to
 * it.
 */
#include "resources/QLBinaryDataImages.h"

namespace QLBinaryDataImages
{
    const QLNamedResourceGroup& getGroup() noexcept
    {
        // Built once, even when several threads call first. The values must follow the member
        // order of QLNamedResourceGroup.
        static const QLNamedResourceGroup group { namedResourceListSize, namedResourceList, originalFilenames,
                                                  resourceData, resourceSizes };
        return group;
    }

    const char* getNamedResource (const char* resourceName, int& dataSizeInBytes) noexcept
    {
        return getGroup().getNamedResource (resourceName, dataSizeInBytes);
    }

    const char* getNamedResourceOriginalFilename (const char* resourceName) noexcept
    {
        return getGroup().getNamedResourceOriginalFilename (resourceName);
    }
} // namespace QLBinaryDataImages
