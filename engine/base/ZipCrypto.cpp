/*
 * Encrypts or decrypts bytes in place with a keystream drawn from three keys that change after
 * each byte. One object must therefore see an entry's bytes in order, header first, though they
 * may be split over several calls.
 */
#include "engine/base/ZipCrypto.h"

#include <zlib.h>

namespace engine {

namespace {

uint32_t crcByte(uint32_t crc, uint8_t b) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ b) & 0xff] ^ (crc >> 8);
}

}  // namespace

ZipCrypto::ZipCrypto(const std::string& password) {
    _keys[0] = 0x12345678u;
    _keys[1] = 0x23456789u;
    _keys[2] = 0x34567890u;
    for (char c : password) update(uint8_t(c));
}

uint8_t ZipCrypto::keyStream() const {
    uint32_t temp = (_keys[2] | 2) & 0xffff;
    return uint8_t((temp * (temp ^ 1)) >> 8);
}

void ZipCrypto::update(uint8_t plain) {
    _keys[0] = crcByte(_keys[0], plain);
    _keys[1] = (_keys[1] + (_keys[0] & 0xff)) * 134775813u + 1;
    _keys[2] = crcByte(_keys[2], uint8_t(_keys[1] >> 24));
}

void ZipCrypto::decrypt(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t plain = data[i] ^ keyStream();
        // Both directions feed the plain byte to the keys, which keeps them in step.
        update(plain);
        data[i] = plain;
    }
}

void ZipCrypto::encrypt(uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t plain = data[i];
        data[i] = plain ^ keyStream();
        update(plain);
    }
}

uint8_t ZipCrypto::checkByte(uint32_t flags, uint32_t crc, uint32_t dosDateTime) {
    // For example, a dosDateTime of 0x5A3C7B20 gives 0x7B.
    if (flags & 0x8) return uint8_t((dosDateTime >> 8) & 0xff);
    return uint8_t(crc >> 24);
}

}  // namespace engine
