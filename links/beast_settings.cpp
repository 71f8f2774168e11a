// The Beast's settings: one setting letter a check mark.
#include "links/decoder_link.h"

namespace korvantis::links {

// --------------------------------------------------------------- Beast

void DecoderLink::BeastControl(const QByteArray& letters)
{
    if (letters.isEmpty() || !port_.IsOpen())
        return;
    // Every earlier write is out already (writes wait until the bytes left
    // the driver), so this purge loses no setting.
    exchange_.SaveAndPurge();
    for (char letter : letters) {
        QByteArray packet("\x1a" "1");
        packet.append(letter);
        const qint64 n = exchange_.WriteCount(packet);
        if (n != 3)
            info_.AddInfoLine(QStringLiteral("##Beast comm. failure:") + QString::number(n));
    }
}

const BeastOptionLetters kBeastOptions[kBeastOptionCount] = {
    {BeastOption::BinaryFormat, 'C', 'c', "Decoder: Beast: binary data format", "Decoder: Beast: normal data format"},
    {BeastOption::OnlyDf11And17, 'D', 'd', "Decoder: Beast: only DF11,17 on", "Decoder: Beast: only DF11,17 off"},
    // The line is the item's new caption: checked, it reads "disable time tag".
    {BeastOption::TimeTags, 'E', 'e', "Decoder: Beast: disable time tag", "Decoder: Beast: enable time tag"},
    {BeastOption::NoCrcCheck, 'F', 'f', "Decoder: Beast: CRC check off", "Decoder: Beast: CRC check on"},
    {BeastOption::SuppressDf045, 'G', 'g', "Decoder: Beast: DF0,4,5 off", "Decoder: Beast: DF0,4,5 on"},
};

bool& DecoderLink::BeastOptionMark(BeastOption option)
{
    switch (option) {
    case BeastOption::BinaryFormat: return box_.BeastBinaryFormat;
    case BeastOption::OnlyDf11And17: return BeastOnlyDf11And17;
    case BeastOption::TimeTags: return BeastTimeTags;
    case BeastOption::NoCrcCheck: return BeastNoCrcCheck;
    case BeastOption::SuppressDf045: break;
    }
    return BeastSuppressDf045;
}

void DecoderLink::SendBeastOption(BeastOption option)
{
    const BeastOptionLetters& o = kBeastOptions[static_cast<int>(option)];
    const bool checked = BeastOptionMark(option);
    BeastControl(QByteArray(1, checked ? o.On : o.Off));
    Log(QString::fromLatin1(checked ? o.LogOn : o.LogOff));
}

void DecoderLink::ToggleBeastOption(BeastOption option)
{
    bool& mark = BeastOptionMark(option);
    mark = !mark;
    if (option == BeastOption::TimeTags)
        BeastTimeTagSwitch = SwitchedTo(mark);
    SendBeastOption(option);
    Changed();
}

}  // namespace korvantis::links
