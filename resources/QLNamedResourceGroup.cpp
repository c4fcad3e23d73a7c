/*
 * Finds a resource by a linear, case-sensitive search of the name table and uses its index in the
 * parallel tables, while makeResourceName derives such names from file names.
 */
#include "resources/QLNamedResourceGroup.h"

#include <cstring>

int QLNamedResourceGroup::indexOf (const char* resourceName) const noexcept
{
    // A default-constructed group has no name table and so finds nothing.
    if (resourceName == nullptr || *resourceName == 0 || names == nullptr)
        return -1;

    // Names are compared whole: two names may share a hash.
    for (int i = 0; i < size; ++i)
        if (names[i] != nullptr && std::strcmp (names[i], resourceName) == 0)
            return i;

    return -1;
}

const char* QLNamedResourceGroup::getNamedResource (const char* resourceName, int& dataSizeInBytes) const noexcept
{
    const auto index = indexOf (resourceName);

    if (index < 0 || data == nullptr || sizes == nullptr)
    {
        // The size is written on failure too, so the caller's variable does not keep an old value.
        dataSizeInBytes = 0;
        return nullptr;
    }

    dataSizeInBytes = sizes[index];
    return data[index];
}

const char* QLNamedResourceGroup::getNamedResourceOriginalFilename (const char* resourceName) const noexcept
{
    const auto index = indexOf (resourceName);
    return index < 0 || originalFilenames == nullptr ? nullptr : originalFilenames[index];
}

juce::String QLNamedResourceGroup::makeResourceName (const juce::String& fileName)
{
    juce::String result;

    for (auto c : fileName)
    {
        if (c == ' ' || c == '.')
            result << '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            result << juce::String::charToString (c);
    }

    // Tested after characters were dropped, since that can bring a digit to the front: "-2
    // pole.png" becomes "2_pole_png" and then "_2_pole_png".
    if (result.isNotEmpty() && juce::CharacterFunctions::isDigit (result[0]))
        result = "_" + result;

    return result;
}
