#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A decoded picture in memory: 8-bit RGBA (with alpha) or RGB (without), rows from the top.
// PNG only; the bytes are kept exactly as stored (no premultiplication, no colour change).
class Image : public Ref {
public:
    enum class Format { NONE, RGB888, RGBA8888 };

    Image() = default;

    // Resolves the name through the file search paths, then decodes the file.
    bool initWithImageFile(const std::string& path);
    // Decodes PNG bytes.
    bool initWithImageData(const unsigned char* data, std::size_t len);
    // The size a PNG's header gives, within the sides the decoder takes; false when it has none.
    static bool readPNGSize(const unsigned char* data, std::size_t len, int* width, int* height);
    // Copies raw RGBA8 pixels (len must be at least w * h * 4; bitsPerComponent must be 8).
    bool initWithRawData(const unsigned char* data, std::size_t len, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    const unsigned char* getData() const { return _data.empty() ? nullptr : _data.data(); }
    std::size_t getDataLen() const { return _data.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFormat() const { return _format; }
    bool hasAlpha() const { return _format == Format::RGBA8888; }
    int getBytesPerPixel() const {
        return _format == Format::RGBA8888 ? 4 : (_format == Format::RGB888 ? 3 : 0);
    }
    bool isPremultipliedAlpha() const { return _premultiplied; }
    // The file this image was decoded from (resolved), empty otherwise.
    const std::string& getFilePath() const { return _filePath; }
    // Hands the pixel bytes over to `out` without a copy; the image is left empty.
    void takeData(std::vector<unsigned char>& out);

    // Writes a PNG: RGBA with the exact bytes, or RGB (alpha dropped) when isToRGB.
    bool saveToFile(const std::string& path, bool isToRGB = false) const;

    // The same PNG as bytes (for callers that upload or hash it).
    static bool encodePNG(const unsigned char* pixels, int width, int height, bool hasAlpha, bool isToRGB,
                          std::vector<unsigned char>& out);

private:
    std::vector<unsigned char> _data;
    int _width = 0;
    int _height = 0;
    Format _format = Format::NONE;
    bool _premultiplied = false;
    std::string _filePath;
};

}  // namespace engine
