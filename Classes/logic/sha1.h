/* SHA-1 (FIPS 180-1) with a C interface. */
#ifndef PULO_SHA1_H
#define PULO_SHA1_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SHA_DIGESTSIZE 20
#define SHA_BLOCKSIZE 64

typedef struct {
    uint32_t digest[5]; /* running hash state */
    uint32_t countLo;   /* message length in bits, low word */
    uint32_t countHi;   /* and high word */
    uint32_t data[16];  /* pending input block */
    int endianness;     /* 0 little-endian (words are swapped before compressing), 1 big-endian */
} SHAContext;

void SHAInit(SHAContext* ctx);
void SHAUpdate(SHAContext* ctx, const unsigned char* buffer, int count);
/* The context is spent afterwards; SHAInit it before using it again. */
void SHAFinal(unsigned char* output, SHAContext* ctx);
void endianTest(int* endianness);

#ifdef __cplusplus
}
#endif

#endif
