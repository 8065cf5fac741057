// What an RFC 2217 server sends, split at a point the input chooses. Any
// bytes give data and answers without fault; the data never hold more bytes
// than came, and whole the same as split.
#include "FuzzInput.h"

#include "serial/Rfc2217Session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t split = data[0] % size;
    Pelk::TRfc2217Session whole(4800);
    Pelk::TRfc2217Session parts(4800);
    whole.Start();
    parts.Start();
    std::vector<std::uint8_t> wholeData, wholeReply, partsData, partsReply;
    whole.Receive(data + 1, size - 1, wholeData, wholeReply);
    parts.Receive(data + 1, split, partsData, partsReply);
    parts.Receive(data + 1 + split, size - 1 - split, partsData, partsReply);
    FUZZ_CHECK(wholeData.size() <= size - 1);
    FUZZ_CHECK(wholeData == partsData);
    FUZZ_CHECK(wholeReply == partsReply);
    FUZZ_CHECK(whole.Ready() == parts.Ready());
    std::vector<std::uint8_t> wire;
    Pelk::TRfc2217Session::EncodeData(data, size, wire);
    FUZZ_CHECK(wire.size() >= size && wire.size() <= 2 * size);
    return 0;
}
