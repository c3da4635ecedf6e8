#pragma once

#include <QtGlobal>

#include <string_view>
#include <vector>

// Byte strings, numbered in the order they were added and found again by their bytes. They are
// kept in one block with an open-addressing table over them rather than in a node each, which a
// table of many distinct names or time points otherwise spends its time allocating.
class ByteIndex
{
public:
    ByteIndex();

    static quint32 hash(std::string_view bytes);
    // The number of the bytes, or -1 when they were never added.
    int find(std::string_view bytes, quint32 hash);
    // Adds bytes that find does not know and returns their number.
    int add(std::string_view bytes, quint32 hash);
    // Whether the bytes come after every string so far, shorter strings first and strings of
    // one length by their bytes, as every string did after those before it. Such bytes are new
    // without a look at the table, and generated tables name their texts in that order.
    bool beyondAll(std::string_view bytes) const
    {
        if (!ascending || keys.empty())
            return ascending;
        const std::string_view last = bytesOf(int(keys.size()) - 1);
        return last.size() != bytes.size() ? last.size() < bytes.size() : last < bytes;
    }
    // Adds bytes for which beyondAll holds, without hashing them until a look-up needs them.
    int append(std::string_view bytes);
    // The number of the bytes, added when they are new.
    int numberOf(std::string_view bytes);
    // The bytes of a number, valid until the next add.
    std::string_view bytesOf(int number) const
    {
        const Key &key = keys[std::size_t(number)];
        return std::string_view(bytes.data() + key.offset, key.size);
    }
    int size() const { return int(keys.size()); }

private:
    struct Key
    {
        quint32 offset;
        quint32 size;
    };
    // A key's hash beside its number, -1 for a free bucket.
    struct Bucket
    {
        quint32 hash;
        int key;
    };

    void rehash(std::size_t size);
    void insert(quint32 hash, int key);
    void indexAppended();

    std::vector<char> bytes;
    std::vector<Key> keys;
    std::vector<Bucket> buckets;
    // The keys before this one are in the buckets.
    std::size_t indexed = 0;
    bool ascending = true;
};
