/*
 * Computes a SHA-1 digest from input given in pieces of any length. SHAInit must come first, then
 * any number of SHAUpdate calls, then one SHAFinal. The context's data words double as a byte
 * buffer: SHAUpdate fills it and compresses it whenever 64 bytes are complete, and the bit count
 * tells how many bytes are waiting.
 */
#include "Classes/logic/sha1.h"

#include <string.h>

#define ROTL(x, n) (((x) << (n)) | ((x) >> (32 - (n))))

void endianTest(int* endianness) {
    uint32_t probe = 1;
    unsigned char first;
    memcpy(&first, &probe, 1);
    *endianness = first == 1 ? 0 : 1;
}

static void byteReverse(uint32_t* buffer, int byteCount) {
    /* Works on whole words only; the callers pass 64 or 56 bytes. */
    int count = byteCount / (int)sizeof(uint32_t);
    for (int i = 0; i < count; i++) {
        uint32_t v = buffer[i];
        buffer[i] = (v << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
    }
}

static void SHATransform(SHAContext* ctx) {
    uint32_t w[80];
    for (int i = 0; i < 16; i++) w[i] = ctx->data[i];
    for (int i = 16; i < 80; i++) w[i] = ROTL(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = ctx->digest[0], b = ctx->digest[1], c = ctx->digest[2], d = ctx->digest[3],
             e = ctx->digest[4];
    for (int i = 0; i < 80; i++) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t t = ROTL(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = ROTL(b, 30);
        b = a;
        a = t;
    }
    ctx->digest[0] += a;
    ctx->digest[1] += b;
    ctx->digest[2] += c;
    ctx->digest[3] += d;
    ctx->digest[4] += e;
}

static void compressBlock(SHAContext* ctx) {
    /* The input was copied in as bytes, but the transform needs big-endian words, so little-endian
       machines swap them in place. */
    if (ctx->endianness != 1) byteReverse(ctx->data, SHA_BLOCKSIZE);
    SHATransform(ctx);
}

void SHAInit(SHAContext* ctx) {
    endianTest(&ctx->endianness);
    ctx->digest[0] = 0x67452301u;
    ctx->digest[1] = 0xEFCDAB89u;
    ctx->digest[2] = 0x98BADCFEu;
    ctx->digest[3] = 0x10325476u;
    ctx->digest[4] = 0xC3D2E1F0u;
    ctx->countLo = 0;
    ctx->countHi = 0;
}

void SHAUpdate(SHAContext* ctx, const unsigned char* buffer, int count) {
    if (count <= 0) return;
    uint32_t len = (uint32_t)count;
    uint32_t old = ctx->countLo;
    ctx->countLo = old + (len << 3);
    /* A sum smaller than the old value means the low word wrapped, so one is carried. The shift by
       3 drops the top three bits of len, which the next line adds to the high word. */
    if (ctx->countLo < old) ctx->countHi++;
    ctx->countHi += len >> 29;

    unsigned char* block = (unsigned char*)ctx->data;
    /* Bits to bytes, modulo 64: after 70 bytes, 6 are waiting and there is room for 58. */
    uint32_t pending = (old >> 3) & 0x3f;
    if (pending) {
        uint32_t room = SHA_BLOCKSIZE - pending;
        if (len < room) {
            memcpy(block + pending, buffer, len);
            return;
        }
        memcpy(block + pending, buffer, room);
        compressBlock(ctx);
        buffer += room;
        len -= room;
    }
    while (len >= SHA_BLOCKSIZE) {
        memcpy(block, buffer, SHA_BLOCKSIZE);
        compressBlock(ctx);
        buffer += SHA_BLOCKSIZE;
        len -= SHA_BLOCKSIZE;
    }
    memcpy(block, buffer, len);
}

void SHAFinal(unsigned char* output, SHAContext* ctx) {
    unsigned char* block = (unsigned char*)ctx->data;
    uint32_t pending = (ctx->countLo >> 3) & 0x3f;
    block[pending++] = 0x80;
    /* The length needs the last 8 bytes. A 55-byte message just fits with its marker (56); a
       60-byte one reaches 61, so this block is zero-filled and compressed and the length goes into
       another. */
    if (pending > 56) {
        memset(block + pending, 0, SHA_BLOCKSIZE - pending);
        compressBlock(ctx);
        pending = 0;
    }
    memset(block + pending, 0, 56 - pending);
    /* Only the first 14 words are swapped. The two length words are stored as native numbers, so
       SHATransform is called directly rather than through compressBlock, which would swap them. */
    if (ctx->endianness != 1) byteReverse(ctx->data, 56);
    ctx->data[14] = ctx->countHi;
    ctx->data[15] = ctx->countLo;
    SHATransform(ctx);
    for (int i = 0; i < 5; i++) {
        output[i * 4] = (unsigned char)(ctx->digest[i] >> 24);
        output[i * 4 + 1] = (unsigned char)(ctx->digest[i] >> 16);
        output[i * 4 + 2] = (unsigned char)(ctx->digest[i] >> 8);
        output[i * 4 + 3] = (unsigned char)ctx->digest[i];
    }
    memset(ctx, 0, sizeof *ctx);
}
