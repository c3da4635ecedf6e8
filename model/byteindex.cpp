/*
 * Numbers byte strings in order of arrival and finds them again through a hash table that is
 * filled lazily. A string beyond all earlier ones is appended without being hashed, and the next
 * look-up that needs the table first catches up on such keys. Buckets hold hashes and numbers, so
 * growing the table does not read the strings again.
 */
#include "model/byteindex.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

quint64 mix(quint64 h, quint64 word)
{
    h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 31);
}

} // namespace

ByteIndex::ByteIndex()
    : buckets(64, Bucket {0, -1})
{ }

quint32 ByteIndex::hash(std::string_view text)
{
    const char *begin = text.data();
    std::size_t size = text.size();
    quint64 h = 0x9E3779B97F4A7C15ULL ^ size;
    for (; size >= 8; begin += 8, size -= 8) {
        quint64 word;
        std::memcpy(&word, begin, 8);
        h = mix(h, word);
    }
    if (size > 0) {
        // The last 1 to 7 bytes are padded with zeros. The size in the starting value sets a text
        // apart from the same text with zero bytes after it.
        quint64 word = 0;
        std::memcpy(&word, begin, size);
        h = mix(h, word);
    }
    return quint32((h * 0x94D049BB133111EBULL) >> 32);
}

int ByteIndex::find(std::string_view text, quint32 hash)
{
    indexAppended();
    const std::size_t mask = buckets.size() - 1;
    // The mask wraps the probe, as the bucket count is a power of two. A free bucket ends the
    // search, so the table must never fill up.
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const Bucket &bucket = buckets[s];
        if (bucket.key < 0)
            return -1;
        if (bucket.hash == hash && bytesOf(bucket.key) == text)
            return bucket.key;
    }
}

int ByteIndex::add(std::string_view text, quint32 hash)
{
    indexAppended();
    // Has to be judged before append, which makes text the last key. Once false, it stays false.
    ascending = beyondAll(text);
    const int key = append(text);
    indexed = keys.size();
    // At most half full, so that a miss ends soon.
    if (2 * keys.size() > buckets.size())
        rehash(buckets.size() * 2);
    insert(hash, key);
    return key;
}

int ByteIndex::append(std::string_view text)
{
    // Offsets of 32 bits keep the keys small; more is refused as a load beyond memory is.
    if (bytes.size() + text.size() > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    const int key = int(keys.size());
    keys.push_back(Key {quint32(bytes.size()), quint32(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return key;
}

int ByteIndex::numberOf(std::string_view text)
{
    if (beyondAll(text))
        return append(text);
    const quint32 h = hash(text);
    const int known = find(text, h);
    return known >= 0 ? known : add(text, h);
}

void ByteIndex::indexAppended()
{
    if (indexed == keys.size())
        return;
    // With 100 keys, 64 buckets grow to 256 in one rehash.
    std::size_t size = buckets.size();
    while (size < 2 * keys.size())
        size *= 2;
    if (size > buckets.size())
        rehash(size);
    // All at once, the slots written independently of each other.
    for (; indexed < keys.size(); ++indexed)
        insert(hash(bytesOf(int(indexed))), int(indexed));
}

void ByteIndex::insert(quint32 hash, int key)
{
    const std::size_t mask = buckets.size() - 1;
    std::size_t s = hash & mask;
    while (buckets[s].key >= 0)
        s = (s + 1) & mask;
    buckets[s] = Bucket {hash, key};
}

void ByteIndex::rehash(std::size_t size)
{
    std::vector<Bucket> old(size, Bucket {0, -1});
    old.swap(buckets);
    for (const Bucket &bucket : old) {
        if (bucket.key >= 0)
            insert(bucket.hash, bucket.key);
    }
}
