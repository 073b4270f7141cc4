// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <string>
#include <string_view>

// A client's connection to a loopback port that sends bytes as the test
// says, not as a whole request: from a loopback address of its choosing
// (127.0.0.2, …, each a client of its own to the server), in plain TCP or
// in TLS without checking the server's certificate.
class RawConnection final
{
public:
    enum class Security { Plain, Tls };
    RawConnection(int port, const std::string &from = "127.0.0.1",
                  Security security = Security::Plain);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return connected_; }
    // False once the server no longer takes the bytes.
    bool send(std::string_view bytes);
    // What the server sends until it closes the connection or `bound`
    // passes (a guard against hanging, not a measure).
    std::string answer(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The server has neither answered nor closed the connection yet.
    bool waiting();

private:
    int socket_ = -1;
    SSL_CTX *context_ = nullptr;
    SSL *tls_ = nullptr;
    bool connected_ = false;
};
