// SPDX-License-Identifier: Apache-2.0
#include "config/variantconfig.h"

#include "e1/signalling/r2variants.h"

namespace ambaro {

const e1::R2Variant *parseVariant(const JsonNode &node)
{
    const e1::R2Variant *variant = e1::variantNamed(node.text());
    // A null pointer means an unknown name; fail throws, so callers never receive null.
    if (!variant)
        node.fail("deve ser uma das variantes R2: " + e1::variantNames());
    return variant;
}

} // namespace ambaro
