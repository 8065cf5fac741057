// The EE settings editor's table without its window: the cells of an image
// in each format, "---" for what is not known, the device texts, what each
// column takes and refuses, the reading range from the config block and
// the text "Copy" puts on the clipboard.
#include "base/Exception.h"
#include "site/ConfigBlock.h"
#include "site/EEBlock.h"
#include "units/EESetsModel.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Quorvel1;
using Column = TEESetsModel::Column;

namespace {

// The image's top address is 0x1FF, so it holds 512 bytes and the model gives one row to each,
// with ten columns of which column 7 is titled "Hex".
TEST(EESetsModelTest, A512ByteImageHasARowPerAddressAndNoWordAtTheTop)
{
    // A highest address of 0 still gives a 512-byte image, as the row count and EndAddress below
    // confirm.
    TEEBlock image(0, TEEBlock::ImageName(0, 0));
    // StoreRead marks each byte as read from the unit, so every cell has a known value; the cast
    // keeps the low 8 bits, so address 0x1FF holds 0xFF and 0x1FE holds 0xFE.
    for (int address = 0; address <= image.TopAddress(); ++address)
        image.StoreRead(address, static_cast<std::uint8_t>(address));
    TEESetsModel model(image, nullptr);
    EXPECT_EQ(model.rowCount() + 1, 513); // and the title row
    EXPECT_EQ(model.columnCount(), 10);
    EXPECT_EQ(model.headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), "Hex");
    // A word at 0x1FF would need its high byte at 0x200, past the top, so the three word columns
    // have nothing to show there.
    for (Column column : {Column::Word, Column::Int, Column::WordHex})
        EXPECT_EQ(model.CellText(0x1FF, column), "---");
    EXPECT_EQ(model.CellText(0x1FF, Column::Byte), "255");
    // Words are little-endian: 0xFE at 0x1FE is the low byte and 0xFF at 0x1FF the high byte,
    // giving 0xFFFE, which is 65534.
    EXPECT_EQ(model.CellText(0x1FE, Column::Word), QString::number(0xFFFE));
    // Int reads the same 0xFFFE as a signed 16-bit value, 65534 - 65536 = -2, and Char on the next
    // check reads the byte 0xFE as signed, 254 - 256 = -2.
    EXPECT_EQ(model.CellText(0x1FE, Column::Int), "-2");
    EXPECT_EQ(model.CellText(0x1FE, Column::WordHex), "FFFE");
    EXPECT_EQ(model.CellText(0x1FE, Column::Char), "-2");
    // Hex always shows two uppercase digits, with a leading zero for bytes below 0x10.
    EXPECT_EQ(model.CellText(0x0A, Column::Hex), "0A");
    // A Dev byte is the first number times 8 plus the second minus 1: 0x0A = 1 * 8 + (3 - 1),
    // hence "1/3".
    EXPECT_EQ(model.CellText(0x0A, Column::Dev), "1/3");
    EXPECT_EQ(model.CellText(0x41, Column::Ch), "A");
    EXPECT_EQ(model.LowestNamed(), 0);
    EXPECT_EQ(model.EndAddress(), 0x1FF);

    // SetByte marks the byte Changed, and a changed byte shows "---" until read again, as does any
    // word using it: the word at 0x1F takes its high byte from 0x20.
    image.SetByte(0x20, 1); // changed, not yet confirmed by the unit
    EXPECT_EQ(model.CellText(0x20, Column::Byte), "---");
    EXPECT_EQ(model.CellText(0x1F, Column::Word), "---");
}

// The Ch column shows each byte as its Windows-1252 character, and a dot for
// the ones nobody can see: control characters (the code page's five unused
// bytes read as such) and the invisible soft hyphen.
class EESetsChTest : public ::testing::TestWithParam<std::pair<std::uint8_t, const char*>> {};

TEST_P(EESetsChTest, ControlCharactersShowAsADot)
{
    TEEBlock image(0, TEEBlock::ImageName(0, 0));
    const auto [byte, shown] = GetParam();
    image.StoreRead(0x10, byte);
    // The byte is streamed as an int so a failure names its number rather than printing the raw
    // character.
    EXPECT_EQ(TEESetsModel(image, nullptr).CellText(0x10, Column::Ch), QString::fromUtf8(shown)) << int(byte);
}

// The space and the no-break space count as visible and are kept, and 0x2E shows its own dot, so a
// dot in this column alone does not tell a real dot from a hidden byte.
INSTANTIATE_TEST_SUITE_P(Bytes, EESetsChTest,
                         ::testing::Values(std::pair<std::uint8_t, const char*>{0x00, "."},
                                           std::pair<std::uint8_t, const char*>{0x09, "."},
                                           std::pair<std::uint8_t, const char*>{0x0A, "."},
                                           std::pair<std::uint8_t, const char*>{0x1F, "."},
                                           std::pair<std::uint8_t, const char*>{0x7F, "."},
                                           std::pair<std::uint8_t, const char*>{0x81, "."},
                                           std::pair<std::uint8_t, const char*>{0x9D, "."},
                                           std::pair<std::uint8_t, const char*>{0xAD, "."},
                                           std::pair<std::uint8_t, const char*>{0x20, " "},
                                           std::pair<std::uint8_t, const char*>{0x2E, "."},
                                           std::pair<std::uint8_t, const char*>{0x41, "A"},
                                           std::pair<std::uint8_t, const char*>{0x80, "\u20ac"},
                                           std::pair<std::uint8_t, const char*>{0xA0, "\u00a0"},
                                           std::pair<std::uint8_t, const char*>{0xE9, "\u00e9"}));

// One text typed into a column, with the stored value it must parse to, or the exception message
// it must raise.
struct TCellCase {
    int column;
    const char* text;
    std::optional<std::uint16_t> value; // none: refused
    // Checked only when value is empty.
    const char* error = "";
};

class EESetsCellTest : public ::testing::TestWithParam<TCellCase> {};

TEST_P(EESetsCellTest, EachColumnTakesOnlyWhatItCanHold)
{
    const TCellCase& c = GetParam();
    // An accepted text is checked by the value ParseCell returns and nothing else.
    if (c.value) {
        EXPECT_EQ(TEESetsModel::ParseCell(c.column, c.text).value, *c.value);
        return;
    }
    try {
        TEESetsModel::ParseCell(c.column, c.text);
        // Reached only when ParseCell returns without throwing, which a refused case must not do.
        ADD_FAILURE() << "accepted " << c.text;
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.error));
    }
}

// Byte takes 0 to 255; Char takes -128 to 127 and stores -1 as 0xFF; Hex takes at most two digits;
// Word takes 0 to 65535; Int stores -1 as 0xFFFF and refuses 40000, past the signed 16-bit range;
// WordHex takes either case; Dev takes "none" or n/m with n 0 to 31 and m 1 to 8, so "2/8" is 2 *
// 8 + 7 = 0x17 and "31/8" is 255, like "none"; Ch takes exactly one character; Name takes nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, EESetsCellTest,
    ::testing::Values(TCellCase{Column::Byte, "255", 255}, TCellCase{Column::Byte, "300", {}, "Invalid value: 300"},
                      TCellCase{Column::Byte, "-1", {}, "Invalid value: -1"},
                      TCellCase{Column::Char, "-1", 0xFF}, TCellCase{Column::Char, "128", {}, "Invalid value: 128"},
                      TCellCase{Column::Hex, "FF", 255}, TCellCase{Column::Hex, "1FF", {}, "Invalid value: 1FF"},
                      TCellCase{Column::Hex, "FZ", {}, "Invalid value: FZ"},
                      TCellCase{Column::Hex, "ZZ", {}, "Invalid value: ZZ"},
                      TCellCase{Column::Word, "65535", 0xFFFF},
                      TCellCase{Column::Word, "65536", {}, "Invalid value: 65536"},
                      TCellCase{Column::Int, "-1", 0xFFFF}, TCellCase{Column::Int, "40000", {}, "Invalid value: 40000"},
                      TCellCase{Column::WordHex, "12aB", 0x12AB},
                      TCellCase{Column::WordHex, "12G", {}, "Invalid value: 12G"},
                      TCellCase{Column::Dev, "1/1", 0x08}, TCellCase{Column::Dev, "0/1", 0x00}, TCellCase{Column::Dev, "2/8", 0x17},
                      TCellCase{Column::Dev, "none", 0xFF}, TCellCase{Column::Dev, "31/8", 0xFF},
                      TCellCase{Column::Dev, "12", {}, "Invalid device string: 12"},
                      TCellCase{Column::Dev, "0/0", {}, "Invalid device string: 0/0"},
                      TCellCase{Column::Dev, "1/9", {}, "Invalid device string: 1/9"},
                      TCellCase{Column::Dev, "32/1", {}, "Invalid device string: 32/1"},
                      TCellCase{Column::Ch, "A", 65}, TCellCase{Column::Ch, "", {}, "Invalid value: "},
                      TCellCase{Column::Ch, "AB", {}, "Invalid value: AB"},
                      TCellCase{Column::Name, "x", {}, "Invalid edit cell"}));

TEST(EESetsModelTest, ARefusedEntryLeavesTheCellAndTheImageAsTheyWere)
{
    TEEBlock image(0, TEEBlock::ImageName(5, 0x0C05));
    image.StoreRead(8, 17);
    TEESetsModel model(image, nullptr);
    // An offline model marks no cell editable, so edits are enabled first.
    model.SetEditable(true);
    QString reported;
    // setData reports a refused entry through this hook and returns false, rather than throwing
    // ParseCell's exception.
    model.SetErrorHook([&](const QString& message) { reported = message; });
    EXPECT_FALSE(model.setData(model.index(8, Column::Byte), "300", Qt::EditRole));
    EXPECT_EQ(reported, "Invalid value: 300");
    EXPECT_EQ(model.data(model.index(8, Column::Byte), Qt::DisplayRole).toString(), "17");
    EXPECT_EQ(image.GetState(8), EEState::Read);

    // -2 is 0xFFFE, split little-endian into 0xFE at 8 and 0xFF at 9, and both bytes become
    // Changed.
    EXPECT_TRUE(model.setData(model.index(8, Column::Int), "-2", Qt::EditRole));
    EXPECT_EQ(image.GetByte(8), 0xFE);
    EXPECT_EQ(image.GetByte(9), 0xFF);
    EXPECT_EQ(image.GetState(9), EEState::Changed);
    // Edit does nothing to the byte at the top, so a byte never read keeps NoValue.
    model.Edit(0x1FF, Column::Word, "1"); // no word at the top: nothing
    EXPECT_EQ(image.GetState(0x1FF), EEState::NoValue);
}

TEST(EESetsModelTest, OfflineNoCellIsEditable)
{
    TEEBlock image(0, TEEBlock::ImageName(5, 0x0C05));
    TEESetsModel model(image, nullptr);
    EXPECT_FALSE(model.flags(model.index(3, Column::Byte)) & Qt::ItemIsEditable);
    model.SetEditable(true);
    EXPECT_TRUE(model.flags(model.index(3, Column::Byte)) & Qt::ItemIsEditable);
    // The Name column stays read-only even with edits enabled.
    EXPECT_FALSE(model.flags(model.index(3, Column::Name)) & Qt::ItemIsEditable);
}

TEST(EESetsModelTest, TheConfigBlockNamesRowsAndBoundsTheReadingRange)
{
    // The first entry holds the application text and name; each later entry is an address and a
    // name, given out of order, with address 32 named twice.
    const TConfigBlock block(0x0C05, {"012-005,FRIDGE5", "64,END", "16,FIRST", "32,SETPOINT", "32,SETPT2", "900,FAR"});
    // A highest address of 900 gives a 2048-byte image, top 0x7FF.
    TEEBlock image(block.HighestAddress(), TEEBlock::ImageName(5, 0x0C05));
    ASSERT_EQ(image.TopAddress(), 0x7FF);
    TEESetsModel model(image, &block);
    // LowestNamed is 16, the lowest address named, and EndAddress is 64, the address named END,
    // not 900, the highest.
    EXPECT_EQ(model.LowestNamed(), 16);
    EXPECT_EQ(model.EndAddress(), 64);
    // Of the two names at 32, the later one shows.
    EXPECT_EQ(model.CellText(32, Column::Name), "SETPT2");
    EXPECT_EQ(model.CellText(900, Column::Name), "FAR");

    image.StoreRead(16, 200);
    image.StoreRead(17, 1);
    const QStringList lines = model.CopyText().split('\n');
    EXPECT_EQ(lines.at(0), "Addr\tName\tByte\tChar\tWord\tInt");
    // Byte 200 reads as Char 200 - 256 = -56, and the word 200 + 1 * 256 = 456 fits Int unchanged.
    EXPECT_EQ(lines.at(17), "16\tFIRST\t200\t-56\t456\t456");
    // The word at 17 needs byte 18, which was never read.
    EXPECT_EQ(lines.at(18), "17\t\t1\t1\t---\t---");
}

} // namespace
