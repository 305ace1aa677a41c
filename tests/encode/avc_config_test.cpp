/*
 * Checks the Annex B helpers. length_prefixed turns start-code-delimited units into units with
 * 4-byte big-endian length prefixes. avc_decoder_config builds the decoder configuration record
 * from the parameter-set units in the encoder's header output, and fails when there are none.
 */
#include "avc_config.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace barsmith::encode;

namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values)
{
    std::vector<std::byte> out;
    for (int v : values)
        out.push_back(std::byte(v));
    return out;
}

}

TEST(AvcConfig, AnnexBBecomesLengthPrefixedWhateverTheStartCodes)
{
    // A 4-byte start code, then a 3-byte one; a zero byte before the next
    // start code is padding, not part of the unit.
    auto stream = bytes({ 0, 0, 0, 1, 0x67, 0x64, 0x00, 0x28, 0xac, 0, 0, 1, 0x68, 0xee, 0x3c, 0x80, 0, 0, 0, 0, 1, 0x65, 0x88, 0x00, 0x01 });
    // Each start code, whether 3 or 4 bytes, becomes a 4-byte length: 5 for the first unit and 4
    // for each of the next two, with the padding zero dropped.
    EXPECT_EQ(length_prefixed(stream),
        bytes({ 0, 0, 0, 5, 0x67, 0x64, 0x00, 0x28, 0xac, 0, 0, 0, 4, 0x68, 0xee, 0x3c, 0x80, 0, 0, 0, 4, 0x65, 0x88, 0x00, 0x01 }));
}

TEST(AvcConfig, RecordHoldsTheParameterSetsAndHighProfileTail)
{
    auto headers = bytes({ 0, 0, 0, 1, 0x67, 0x64, 0x00, 0x33, 0xac, 0, 0, 0, 1, 0x68, 0xee, 0x3c, 0x80, 0, 0, 0, 1, 0x06, 0x05, 0x01 });
    auto record = avc_decoder_config(headers);
    ASSERT_TRUE(record) << record.error();
    // Bytes 1–3 of the record copy the three bytes that follow the first unit's header byte (0x64,
    // 0x00, 0x33). The third input unit does not appear in the record.
    EXPECT_EQ(*record,
        bytes({ 1, 0x64, 0x00, 0x33, 0xff, 0xe1, 0, 5, 0x67, 0x64, 0x00, 0x33, 0xac, 1, 0, 4, 0x68, 0xee, 0x3c, 0x80, 0xfd, 0xf8, 0xf8, 0 }));
}

TEST(AvcConfig, NoParameterSetsIsAnError)
{
    EXPECT_FALSE(avc_decoder_config(bytes({ 0, 0, 1, 0x65, 0x88 })));
    // Empty input must fail as well.
    EXPECT_FALSE(avc_decoder_config({}));
}
