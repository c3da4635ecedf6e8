#pragma once

#include <string_view>

class QString;

// UTF-8 bytes from within a file, decoded as QString::fromUtf8 decodes the whole file: a byte
// order mark there is a character, not the mark that fromUtf8 drops at the start of its input.
QString decodeUtf8Inside(const char *begin, const char *end);
QString decodeUtf8Inside(std::string_view bytes);
