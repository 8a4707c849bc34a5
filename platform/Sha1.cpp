#include "platform/Sha1.h"

#include <openssl/evp.h>

#include "foundation/Format.h"

namespace mw {

Sha1::Digest Sha1::digest(const void* bytes, size_t size)
{
    Digest result {};
    unsigned int length = 0;
    // Fails only when the library cannot allocate; the digest is then all zero.
    (void)EVP_Digest(bytes, size, result.data(), &length, EVP_sha1(), nullptr);
    return result;
}

std::string Sha1::hex(const Digest& digest)
{
    return hexDigits(digest.data(), digest.size());
}

} // namespace mw
