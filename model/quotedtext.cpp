/*
 * Builds the quoted form in one pass over the text, escaping what would break the message's line;
 * the limit counts characters read, not those written.
 */
#include "model/quotedtext.h"

#include <QString>

namespace {

const int longest = 60;

} // namespace

QString quotedText(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    int characters = 0;
    for (int i = 0; i < text.size(); ++i, ++characters) {
        // Tested before a character is added, so a text of exactly 60 characters stays whole and
        // the 61st brings the ellipsis.
        if (characters == longest) {
            quoted += QChar(0x2026);
            break;
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            quoted += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            quoted += QLatin1String("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            quoted += c;
        // A character beyond the BMP takes two code units, kept together.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            quoted += text.at(++i);
    }
    return quoted + QLatin1Char('"');
}
