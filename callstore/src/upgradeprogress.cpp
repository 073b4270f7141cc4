// SPDX-License-Identifier: Apache-2.0
#include "callstore/callstore.h"

namespace calls {

UpgradeProgress inTenths(UpgradeProgress tell)
{
    return [tell = std::move(tell), told = std::int64_t{-1}](std::int64_t done,
                                                             std::int64_t total) mutable {
        const std::int64_t tenth = done >= total ? 10 : done * 10 / total;
        if (done == 0 && tenth < 10)
            told = -1;
        if (tenth <= told)
            return;
        told = tenth;
        tell(done, total);
    };
}

} // namespace calls
