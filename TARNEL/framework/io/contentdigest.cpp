/*
 * Computes a 128-bit XXH3 digest, either piece by piece over a state the object owns or in one
 * call. Both ways give the same bytes for the same content, however it was cut into pieces.
 */
#include "contentdigest.h"

#include <new>

#include <xxhash.h>

namespace qvo::io {

namespace {

QByteArray bytesOf(XXH128_hash_t hash)
{
    XXH128_canonical_t canonical;
    // The canonical form fixes the byte order, so the 16 bytes do not depend on the processor.
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), int(sizeof canonical.digest));
}

} // namespace

void ContentDigest::Free::operator()(XXH3_state_s *state) const
{
    XXH3_freeState(state);
}

ContentDigest::ContentDigest() : state_(XXH3_createState())
{
    // XXH3_createState returns null when memory runs out.
    if (!state_)
        throw std::bad_alloc();
    XXH3_128bits_reset(state_.get());
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(const char *data, qint64 size)
{
    XXH3_128bits_update(state_.get(), data, std::size_t(size));
}

QByteArray ContentDigest::result() const
{
    return bytesOf(XXH3_128bits_digest(state_.get()));
}

QByteArray ContentDigest::of(const QByteArray &bytes)
{
    return bytesOf(XXH3_128bits(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace qvo::io
