#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Distinct texts of a table, by their UTF-8 bytes, numbered in order of first appearance. Texts
// are equal exactly when their decoded forms are, whatever invalid bytes decode to.
class TextNumbers
{
public:
    // The number of the text; added with the next number when it is new.
    int find(std::string_view raw, bool &added);
    // The texts by number, as UTF-8 bytes.
    const std::vector<std::string_view> &texts() const { return keyOfNumber; }

private:
    std::deque<std::string> keys;
    std::unordered_map<std::string_view, int> numbers;
    std::vector<std::string_view> keyOfNumber;
    std::vector<int> successor;
    int previous = -1;
    int guess = -1;
};
