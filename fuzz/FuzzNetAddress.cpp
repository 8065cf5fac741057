// A network line's address as a user types it where a port name goes. Any
// text gives an address or one message naming it; an address written back
// as "scheme://HOST:PORT" parses into the same address.
#include "FuzzInput.h"

#include "serial/NetAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(QuorvelFuzz::ByteArray(data, size));
    const Pelk::TNetAddressParse parsed = Pelk::ParseNetAddress(text);
    FUZZ_CHECK(parsed.Address.has_value() == parsed.Error.isEmpty());
    if (!parsed.Address) {
        FUZZ_CHECK(parsed.Error.startsWith(QStringLiteral("Invalid network address \"")));
        return 0;
    }
    FUZZ_CHECK(Pelk::IsNetAddress(text));
    FUZZ_CHECK(parsed.Address->Port != 0);
    const char* scheme = parsed.Address->Kind == Pelk::NetLineKind::Raw ? Pelk::RawScheme : Pelk::Rfc2217Scheme;
    const Pelk::TNetAddressParse again = Pelk::ParseNetAddress(QLatin1String(scheme) + parsed.Address->HostPort());
    FUZZ_CHECK(again.Address && *again.Address == *parsed.Address);
    return 0;
}
