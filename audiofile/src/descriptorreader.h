// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace audiofile {

// A file open for reading, read from its start to its end; closed with its
// owner.
class DescriptorReader final
{
public:
    explicit DescriptorReader(int descriptor) : descriptor_(descriptor) {}
    ~DescriptorReader();
    DescriptorReader(const DescriptorReader &) = delete;
    DescriptorReader &operator=(const DescriptorReader &) = delete;

    // Up to bytes.size() of the next bytes, fewer only at the end: how many;
    // 0 at the end or when reading failed (problem() then says why).
    std::size_t read(std::span<unsigned char> bytes);
    const std::string &problem() const { return problem_; }

private:
    int descriptor_;
    std::string problem_;
};

} // namespace audiofile
