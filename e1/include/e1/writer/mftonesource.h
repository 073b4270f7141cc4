// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/writer/audiosource.h"

struct r2_mf_tx_state_s;

namespace e1 {

// One MF register signal from spandsp's R2 MF transmitter (−11 dBm0 a tone).
class MfToneSource final : public AudioSource
{
public:
    MfToneSource(bool forward, int signal);
    ~MfToneSource() override;
    MfToneSource(const MfToneSource &) = delete;
    MfToneSource &operator=(const MfToneSource &) = delete;

    void fill(std::span<std::int16_t> samples) override;

private:
    r2_mf_tx_state_s *transmitter_;
};

} // namespace e1
