// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/mftonesource.h"

#include "e1/signalling/mfsignal.h"
#include "spandspheaders.h"

namespace e1 {

// Given nullptr, spandsp allocates the transmitter's state itself, so the destructor must free it.
MfToneSource::MfToneSource(bool forward, int signal) : transmitter_(r2_mf_tx_init(nullptr, forward))
{
    r2_mf_tx_put(transmitter_, mfCharacter(signal));
}

MfToneSource::~MfToneSource()
{
    r2_mf_tx_free(transmitter_);
}

void MfToneSource::fill(std::span<std::int16_t> samples)
{
    // The tone's phase lives in transmitter_, so successive buffers continue one tone.
    r2_mf_tx(transmitter_, samples.data(), static_cast<int>(samples.size()));
}

} // namespace e1
