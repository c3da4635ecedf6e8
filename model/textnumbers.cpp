#include "model/textnumbers.h"

#include "model/tablecells.h"
#include "model/utf8text.h"

#include <QString>

#include <string>

int TextNumbers::find(std::string_view raw, bool &added)
{
    added = false;
    // Tables tend to name texts in the same order again and again, or to repeat one on
    // consecutive rows: the text that followed this one last time is the first guess. A key is
    // valid UTF-8, so only the bytes of its own text equal it.
    int number = guess >= 0 && raw == keys.bytesOf(guess) ? guess : -1;
    if (number < 0) {
        const bool ascii = TableCells::isAscii(raw);
        const std::string decoded = ascii ? std::string() : decodeUtf8Inside(raw).toStdString();
        const std::string_view key = ascii ? raw : std::string_view(decoded);
        number = keys.numberOf(key);
        added = number == int(successor.size());
        if (added)
            successor.push_back(-1);
    }
    if (previous >= 0)
        successor[std::size_t(previous)] = number;
    previous = number;
    guess = successor[std::size_t(number)];
    return number;
}
