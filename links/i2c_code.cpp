// The I2C tuner code: sent to the own decoder, shown and parsed.
#include "links/decoder_link.h"

#include <algorithm>

#include "platform/numtext.h"

namespace korvantis::links {

namespace {

// The cast to unsigned char keeps chars above 127 non-negative; a negative result from
// HexDigitValue means the char is not a hex digit.
int HexDigit(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

// Characters above 127 never count as hex digits here.
bool IsHex(QChar c) { return c.unicode() <= 127 && HexDigit(c.toLatin1()) >= 0; }

}  // namespace

// --------------------------------------------------------------- I2C

void DecoderLink::SendI2cCode()
{
    // Nothing is sent without an open port or with the code switched off. Otherwise the decoder
    // pauses for the exchange and restarts afterwards, even when no reply came.
    if (!port_.IsOpen() || I2cItemChecked == kI2cOff)
        return;
    DecoderPause();
    int got = 0;
    if (I2cItemChecked == kI2cFlex) {
        // I2cCode[0] holds the byte count, capped again here. The frame is command 0x54, the
        // count, then the bytes, n+2 in all; code {2, 0xC0, 0x12} sends 54 02 C0 12.
        const int n = std::min<int>(I2cCode[0], kI2cMaxBytes);
        exchange_.DecoderCommand[0] = 0x54;
        exchange_.DecoderCommand[1] = static_cast<uint8_t>(n);
        for (int i = 1; i <= n; ++i)
            exchange_.DecoderCommand[1 + i] = I2cCode[i];
        got = exchange_.SendAndReceive(static_cast<uint8_t>(n + 2));
    } else {
        // The fixed code is requested with a count of zero.
        got = exchange_.Command({0x54, 0x00});
    }
    if (got < 1) {
        info_.AddInfoLine(QStringLiteral("I2C: no reply from the decoder"));
    } else {
        // Reply codes 0 to 3 report failures; any other first byte goes unreported.
        switch (exchange_.DecoderReply[0]) {
        case 0: info_.AddInfoLine(QStringLiteral("I2C: failed to claim bus")); break;
        case 1: info_.AddInfoLine(QStringLiteral("I2C: bus-error")); break;
        case 2: info_.AddInfoLine(QStringLiteral("I2C: ACK-error")); break;
        case 3: info_.AddInfoLine(QStringLiteral("I2C: ACK- & bus-error")); break;
        default: break;
        }
    }
    DecoderRestart();
}

void DecoderLink::ChooseFixedI2cCode()
{
    I2cItemChecked = kI2cFix;
    SendI2cCode();
    Changed();
}

void DecoderLink::ChooseIndividualI2cCode()
{
    I2cItemChecked = kI2cFlex;
    SendI2cCode();
    Changed();
}

void DecoderLink::ClampI2cCode()
{
    if (I2cCode[0] > kI2cMaxBytes)
        I2cCode[0] = kI2cMaxBytes;
}

QString DecoderLink::I2cDisplayText() const
{
    QString s;
    const int n = std::min<int>(I2cCode[0], kI2cMaxBytes);
    for (int i = 1; i <= n; ++i) {
        s += QLatin1Char('-');
        // Each byte becomes a dash and two hex digits, high nibble first, so {2, 0x1A, 0x05} reads
        // -1A-05.
        s += QLatin1Char(kHexDigits[I2cCode[i] >> 4]);
        s += QLatin1Char(kHexDigits[I2cCode[i] & 15]);
    }
    return s;
}

QString DecoderLink::ParseI2cText(const QString& text, uint8_t code[17])
{
    uint8_t bytes[kI2cMaxBytes] = {};
    int count = 0;
    const int len = static_cast<int>(text.size());
    int i = 0;
    for (;;) {
        // Any run of non-hex characters separates numbers, so "c0 ff,12" parses as three bytes.
        while (i < len && !IsHex(text[i]))
            ++i;
        if (i >= len)
            break;
        const int start = i;
        unsigned value = 0;
        while (i < len && IsHex(text[i])) {
            // The cap at 0x10000 keeps long digit runs from overflowing while still exceeding 255,
            // so "12345" is rejected as not a byte.
            value = std::min<unsigned>(value * 16 + static_cast<unsigned>(HexDigit(text[i].toLatin1())), 0x10000);
            ++i;
        }
        if (value > 255)
            return QStringLiteral("\"") + text.mid(start, i - start) +
                   QStringLiteral("\" is not a byte: each number must be 00 to FF");
        if (count == kI2cMaxBytes)
            return QStringLiteral("The I2C-code takes at most ") + QString::number(kI2cMaxBytes) +
                   QStringLiteral(" bytes");
        bytes[count++] = static_cast<uint8_t>(value);
    }
    // code is written only once the whole text has parsed and is left unchanged when an error is
    // returned; empty text gives count 0 and an empty QString.
    code[0] = static_cast<uint8_t>(count);
    for (int k = 0; k < count; ++k)
        code[1 + k] = bytes[k];
    return QString();
}

}  // namespace korvantis::links
