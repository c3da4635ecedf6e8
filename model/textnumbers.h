#pragma once

#include "model/byteindex.h"

#include <string_view>
#include <vector>

// Distinct texts of a table, by their UTF-8 bytes, numbered in order of first appearance. Texts
// are equal exactly when their decoded forms are, whatever invalid bytes decode to.
class TextNumbers
{
public:
    // The number of the text; added with the next number when it is new.
    int find(std::string_view raw, bool &added);
    int size() const { return keys.size(); }
    // A text by its number, as UTF-8 bytes, valid until the next text is added.
    std::string_view text(int number) const { return keys.bytesOf(number); }

private:
    // Valid UTF-8: the bytes as read where they are, otherwise as decoded.
    ByteIndex keys;
    std::vector<int> successor;
    int previous = -1;
    int guess = -1;
};
