#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

// The ranking key of an order's or a bill's line: its item or ware id, its name (blanks
// around it aside) and its price, so that lines rank apart where the papers print them
// apart (a tea line renamed "چای بدون شکر" is not the plain tea, nor is a tea sold at
// another price). The same UTF-8 bytes from a record and from its stored bytes.
namespace RankingKey {

inline QString of(const QString &id, const QString &name, double price)
{
    return id + QChar(0x1f) + name.trimmed() + QChar(0x1f) + QString::number(price, 'g', 17);
}

inline std::string of(std::string_view id, std::string_view name, double price)
{
    const auto plain = [](char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f; };
    std::string key;
    key.reserve(id.size() + name.size() + 26);
    key.append(id);
    key.push_back('\x1f');
    if (name.empty() || (plain(name.front()) && plain(name.back())))
        key.append(name);
    else
        key.append(QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed().toStdString());
    key.push_back('\x1f');
    key.append(QByteArray::number(price, 'g', 17).toStdString());
    return key;
}

// The key without its price: the line's item or ware and its name. A returned line whose
// key no sale of the period made is taken off the first entry of the same ware sold in it
// (a return at another price than the sale's).
inline QString ware(const QString &key) { return key.left(key.lastIndexOf(QChar(0x1f))); }

} // namespace RankingKey
