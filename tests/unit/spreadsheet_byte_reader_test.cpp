// The byte cursor of the binary readers: a read past the end fails it for good, later reads
// give 0 and consume nothing, and the offset stays where the first failing read began.

#include <gtest/gtest.h>

#include "services/spreadsheet/byte_reader.h"

namespace zv::test {
namespace {

using services::spreadsheet::ByteReader;

TEST(ByteReader, ReadsLittleEndianFields) {
    ByteReader reader(std::string_view("\x01\x02\x03\x04\x05\x06\x07", 7));
    EXPECT_EQ(reader.u8(), 0x01u);
    EXPECT_EQ(reader.u16(), 0x0302u);
    EXPECT_EQ(reader.u32(), 0x07060504u);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.offset(), 7u);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, FailureIsStickyAndKeepsTheOffsetOfTheFirstFailingRead) {
    ByteReader reader(std::string_view("\x01\x02\x03", 3));
    EXPECT_EQ(reader.u16(), 0x0201u);
    EXPECT_EQ(reader.u32(), 0u);  // only one byte is left
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.offset(), 2u);
    EXPECT_EQ(reader.u8(), 0u);  // the byte that is left is not read after the failure
    EXPECT_EQ(reader.take(1), "");
    EXPECT_EQ(reader.f64(), 0.0);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.offset(), 2u);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, AFieldThatCannotBeRightFailsTheReader) {
    ByteReader reader(std::string_view("\x05\x00", 2));
    EXPECT_EQ(reader.u16(), 5u);
    reader.fail();
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.offset(), 2u);
}

}  // namespace
}  // namespace zv::test
