#pragma once
// A device as the history store keeps it: its key, name, units and exponent,
// and values that are already decoded (fixed point at that exponent), so
// that a log table read from the store shows them through the same cells,
// CSV and charts as a table read from a log file.
//
// Stored values go into the table's raw words as they are; two words are
// taken for the states: NotSetWord (the reading's own no-value marker, shown
// "-----") and NoValueWord (a reading without value, shown empty).
#include "site/Dev.h"

namespace Quorvel1 {

class THistoryDev : public TDev {
public:
    static constexpr std::uint16_t NotSetWord = 0x8001;
    static constexpr std::uint16_t NoValueWord = 0x8000;

    THistoryDev(const TDeviceKey& key, const QString& name, const QString& units, int exponent);

    void Print(QTextStream& out) const override;
    unsigned UnitNo() const override;
    std::int16_t Convert(std::uint16_t raw) const override;
    bool IsKind() const override { return typeByte_ == DevTripInput || typeByte_ == DevOnOffOutput; }
    std::uint8_t DevType() const override { return typeByte_; }
    std::int16_t NoValue() const override { return std::int16_t(NotSetWord); }
    QString MakeName() const override;

private:
    std::uint8_t typeByte_;
};

} // namespace Quorvel1
