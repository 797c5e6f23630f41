/*
 * Checks the SHA-1 functions against known digests. A message goes through SHAInit, any number of
 * SHAUpdate calls and one SHAFinal, with the context carrying the state between them, and the
 * digest is compared as lower-case hex.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/logic/sha1.h"

namespace {

// The high half of a byte comes first, so 0xda becomes "da".
std::string hex(const unsigned char* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

// Feeds the message in pieces of the given size, the last one possibly shorter; 0 means all in one
// call. An empty message never reaches SHAUpdate, so its digest comes from SHAInit and SHAFinal
// alone.
std::string sha1InPieces(const std::string& message, size_t piece) {
    SHAContext ctx;
    SHAInit(&ctx);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(message.data());
    size_t left = message.size();
    if (piece == 0) piece = left ? left : 1;
    while (left > 0) {
        size_t n = std::min(piece, left);
        SHAUpdate(&ctx, p, int(n));
        p += n;
        left -= n;
    }
    unsigned char digest[SHA_DIGESTSIZE];
    SHAFinal(digest, &ctx);
    return hex(digest, sizeof digest);
}

// Padding needs one byte and an 8-byte length: 55 bytes just fill a 64-byte block, while 56 and 64
// need a second one.
TEST(Sha1, StandardVectors) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    };
    for (const auto& c : cases) EXPECT_EQ(sha1InPieces(c.first, 0), c.second) << c.first.size();
}

// Sizes around 64 leave a partly filled block between calls: after 65 bytes one block is done and
// one byte waits for the next call.
TEST(Sha1, FeedingInPiecesGivesTheSameDigest) {
    std::string message;
    for (int i = 0; i < 1024; ++i) message += char(i & 0xff);
    const char* whole = "5b00669c480d5cffbdfa8bdba99561160f2d1b77";
    for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(0)})
        EXPECT_EQ(sha1InPieces(message, piece), whole) << piece;
    std::string million(1000000, 'a');
    for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65)})
        EXPECT_EQ(sha1InPieces(million, piece), "34aa973cd4c4daa4f61eeb2bdbad27316534016f") << piece;
}

// The flag starts at -1, which neither kind of host gives, so a call that leaves it unset fails.
TEST(Sha1, EndianTestReportsThisHost) {
    int flag = -1;
    endianTest(&flag);
    EXPECT_EQ(flag, __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 1);
}

}  // namespace
