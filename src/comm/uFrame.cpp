/*
 * Builds outgoing command frames as raw bytes: "#", the channel digits, 'F' or 'S', the payload
 * and ';', with text payloads copied unescaped.
 */
#include "uFrame.h"

#include "uNumberText.h"

#include <string>

QByteArray MakeNumberFrame(int channel, double value)
{
    std::string s = "#";
    s += std::to_string(channel);
    s += 'F';
    AppendFloat(s, value, DecimalMark());
    s += ';';
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray MakeTextFrame(int channel, const QString &text)
{
    QByteArray f = "#" + QByteArray::number(channel) + "S";
    f += text.toUtf8();
    f += ';';
    return f;
}
