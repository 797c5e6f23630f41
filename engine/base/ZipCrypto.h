#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The traditional PKWARE zip encryption (three 32-bit keys driven by CRC-32). Weak by today's
// standards; it is what the package archives use and what every zip tool reads.
class ZipCrypto {
public:
    static const size_t kHeaderSize = 12;

    explicit ZipCrypto(const std::string& password);

    void decrypt(uint8_t* data, size_t length);
    void encrypt(uint8_t* data, size_t length);

    // The byte the last header byte must decrypt to: the high byte of the DOS time when the
    // entry has a data descriptor (flag bit 3), else the high byte of the CRC.
    static uint8_t checkByte(uint32_t flags, uint32_t crc, uint32_t dosDateTime);

private:
    uint8_t keyStream() const;
    void update(uint8_t plain);

    uint32_t _keys[3];
};

}  // namespace engine
