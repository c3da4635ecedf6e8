#include "model/textnumbers.h"

#include "model/tablecells.h"
#include "model/utf8text.h"

#include <QString>

int TextNumbers::find(std::string_view raw, bool &added)
{
    added = false;
    // Tables tend to name texts in the same order again and again, or to repeat one on
    // consecutive rows: the text that followed this one last time is the first guess. A key is
    // valid UTF-8, so only the bytes of its own text equal it.
    int number = guess >= 0 && raw == keyOfNumber[std::size_t(guess)] ? guess : -1;
    if (number < 0) {
        const bool ascii = TableCells::isAscii(raw);
        std::string key = ascii ? std::string() : decodeUtf8Inside(raw).toStdString();
        const std::string_view lookup = ascii ? raw : std::string_view(key);
        auto known = numbers.find(lookup);
        if (known == numbers.end()) {
            keys.push_back(ascii ? std::string(raw) : std::move(key));
            known = numbers.emplace(keys.back(), int(numbers.size())).first;
            keyOfNumber.push_back(known->first);
            successor.push_back(-1);
            added = true;
        }
        number = known->second;
    }
    if (previous >= 0)
        successor[std::size_t(previous)] = number;
    previous = number;
    guess = successor[std::size_t(number)];
    return number;
}
