/*
 * Expands Pascal-style placeholders in a format text with a list of typed arguments.
 * pascalFormat() walks the text once, copying plain characters, turning "%%" into "%" and parsing
 * each placeholder into an optional index, alignment, width, precision and type; readNumber()
 * reads the numeric parts and integerText() renders d, u and x. A malformed placeholder, a missing
 * argument or a wrong argument type throws FormatError through fail().
 */
#include "core/AppErrors.h"
#include "core/Translations.h"

// Translations are written with Pascal placeholders ("%s", "%d", "%1:s", "%-10s", "%.3d"), whose
// meaning QString::arg() does not share: arg() never fails and numbers its markers differently.

namespace {
[[noreturn]] void fail(const QString& format)
{
    throw FormatError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Reads a run of digits at `pos`; -1 when there is none.
int readNumber(const QString& format, qsizetype& pos)
{
    int value = -1;
    while (pos < format.size() && format.at(pos).isDigit()) {
        // The first digit starts from 0, replacing the -1 that means no digits; "12" gives 1, then
        // 1*10+2 = 12, and the 100000 cap stops a long run before the int overflows.
        value = (value < 0 ? 0 : value * 10) + format.at(pos).digitValue();
        if (value > 100000)
            fail(format);
        ++pos;
    }
    return value;
}

QString integerText(const QString& format, QChar type, const FmtArg& arg, int precision)
{
    const qint64* number = std::get_if<qint64>(&arg);
    if (!number)
        fail(format);
    QString digits;
    bool negative = false;
    switch (type.toLower().unicode()) {
    case 'd':
        negative = *number < 0;
        // Negating after the cast to unsigned also covers the smallest qint64, whose signed
        // negation would overflow.
        digits = QString::number(negative ? -static_cast<quint64>(*number) : static_cast<quint64>(*number));
        break;
    case 'u':
        digits = QString::number(static_cast<quint64>(*number));
        break;
    default: // 'x'
        // A negative number shows its 64-bit two's complement: -1 gives "FFFFFFFFFFFFFFFF".
        digits = QString::number(static_cast<quint64>(*number), 16).toUpper();
        break;
    }
    // Zeros go before the digits and the sign is added after: "%.3d" with -5 gives "-005".
    if (precision > digits.size())
        digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
    return negative ? QLatin1Char('-') + digits : digits;
}
} // namespace

QString pascalFormat(const QString& format, const QList<FmtArg>& args)
{
    QString out;
    out.reserve(format.size());
    qsizetype argIndex = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const QChar c = format.at(pos++);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (pos >= format.size())
            fail(format);
        if (format.at(pos) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++pos;
            continue;
        }
        // %[index:][-][width][.precision]type
        int number = readNumber(format, pos);
        if (pos < format.size() && format.at(pos) == QLatin1Char(':')) {
            if (number < 0)
                fail(format);
            // An explicit index moves the running index, so "%1:s %s" takes argument 1 and then
            // argument 2.
            argIndex = number;
            ++pos;
            number = -1;
        }
        bool leftAlign = false;
        // A "-" is taken only when no number came before it, as in "%-10s" or "%1:-10s".
        if (number < 0 && pos < format.size() && format.at(pos) == QLatin1Char('-')) {
            leftAlign = true;
            ++pos;
        }
        const int width = number >= 0 ? number : readNumber(format, pos);
        int precision = -1;
        if (pos < format.size() && format.at(pos) == QLatin1Char('.')) {
            ++pos;
            precision = readNumber(format, pos);
            if (precision < 0)
                fail(format);
        }
        if (pos >= format.size())
            fail(format);
        const QChar type = format.at(pos++);
        if (argIndex >= args.size())
            fail(format);
        const FmtArg& arg = args.at(argIndex++);

        QString piece;
        switch (type.toLower().unicode()) {
        case 's': {
            const QString* text = std::get_if<QString>(&arg);
            if (!text)
                fail(format);
            // A precision cuts a string to that many characters.
            piece = precision >= 0 ? text->left(precision) : *text;
            break;
        }
        case 'd':
        case 'u':
        case 'x':
            piece = integerText(format, type, arg, precision);
            break;
        default:
            fail(format);
        }
        // The width pads with spaces and never cuts a longer piece.
        if (width > piece.size())
            piece = leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}
