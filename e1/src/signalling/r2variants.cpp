// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/r2variants.h"

#include <algorithm>

namespace e1 {

// Looks variants up in kVariants by exact name and joins their names and descriptions into text.
// The assertion stops the build when a listed variant fails eachMeaningOnce.
static_assert(std::ranges::all_of(kVariants, [](const R2Variant *variant) {
    return eachMeaningOnce(*variant);
}));

const R2Variant *variantNamed(std::string_view name)
{
    // The elements are pointers, so the iterator is dereferenced once more to give the variant
    // itself.
    const auto found = std::ranges::find(kVariants, name, &R2Variant::name);
    return found == std::end(kVariants) ? nullptr : *found;
}

GroupB meaningB(std::string_view variant, int signal)
{
    const R2Variant *named = variantNamed(variant);
    // An unknown name gives the same answer as a signal the variant leaves unused.
    return named ? named->meaningB(signal) : GroupB::Unused;
}

std::string variantNames()
{
    std::string names;
    for (const R2Variant *variant : kVariants) {
        if (!names.empty())
            names += ", ";
        names += variant->name;
    }
    return names;
}

std::string variantList()
{
    std::string list;
    for (const R2Variant *variant : kVariants) {
        if (!list.empty())
            list += ", ";
        list += std::string(variant->name) + " (" + std::string(variant->description) +
                (variant == kVariants[0] ? ", the default)" : ")");
    }
    return list;
}

} // namespace e1
