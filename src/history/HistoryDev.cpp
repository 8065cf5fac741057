#include "history/HistoryDev.h"

#include <QTextStream>

namespace Quorvel1 {

THistoryDev::THistoryDev(const TDeviceKey& key, const QString& name, const QString& units, int exponent)
    : typeByte_(key.TypeByte())
{
    Address = key.Address();
    SetName(name);
    Exponent = std::int8_t(exponent);
    Units = units.isEmpty() ? ' ' : char(units.at(0).toLatin1());
}

void THistoryDev::Print(QTextStream& out) const
{
    out << MakeName() << ' ' << NameText() << '\n';
}

unsigned THistoryDev::UnitNo() const
{
    return DevClassOf(typeByte_) == DevClassAsm ? (Address >> 5) & 0x1F : Address >> 3;
}

std::int16_t THistoryDev::Convert(std::uint16_t raw) const
{
    // The "no value" word reads as the not-set marker's value: a cell whose
    // converted value is the marker has no value.
    return raw == NoValueWord ? NoValue() : std::int16_t(raw);
}

QString THistoryDev::MakeName() const
{
    return QStringLiteral("%1:%2").arg(typeByte_, 2, 16, QChar('0')).arg(Address, 4, 16, QChar('0'));
}

} // namespace Quorvel1
