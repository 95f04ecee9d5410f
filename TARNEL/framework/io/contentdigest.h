#pragma once

#include <QByteArray>

#include <memory>

struct XXH3_state_s;

namespace qvo::io {

// The digest a configuration's content is known by between its saves
// (XXH3, 128 bits): what it tells apart is a change another program made,
// not a forgery, so a hash made for speed serves, and it reads a large file
// at the speed of memory where a cryptographic one cost a save a fifth.
class ContentDigest
{
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest &) = delete;
    ContentDigest &operator=(const ContentDigest &) = delete;

    void add(const char *data, qint64 size);
    void add(const QByteArray &bytes) { add(bytes.constData(), bytes.size()); }
    // The digest of everything added so far (16 bytes); adding may go on.
    QByteArray result() const;

    // The digest of bytes, all at once.
    static QByteArray of(const QByteArray &bytes);

private:
    struct Free
    {
        void operator()(XXH3_state_s *state) const;
    };
    std::unique_ptr<XXH3_state_s, Free> state_;
};

} // namespace qvo::io
