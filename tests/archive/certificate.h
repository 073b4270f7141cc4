// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>

// A self-signed certificate for the host (an address or a name), good for
// a day, and its key, made by openssl.
bool makeCertificate(const std::string &host, const std::filesystem::path &certificate,
                     const std::filesystem::path &key);
