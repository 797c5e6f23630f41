#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/SheetPixels.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

namespace {

// New pixels for a texture that is already on the GPU replace its GL object instead of leaking it.
TEST(TextureReinit, NewPixelsFreeTheUploadedObject) {
    testing_support::OffscreenGL gl(8, 8);
    PULO_REQUIRE_GL(gl);
    const unsigned char red[4] = {255, 0, 0, 255};
    const unsigned char blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto* tex = new engine::Texture2D();
    ASSERT_TRUE(tex->initWithRGBAData(red, 1, 1));
    const unsigned int first = tex->getName();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(tex->initWithRGBAData(blue, 2, 2));
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_NE(tex->getName(), 0u);
    EXPECT_EQ(tex->getPixelsWide(), 2);
    tex->release();
}

}  // namespace

namespace {

// The texture's pixels as GL holds them, rows from the top as the engine stores them.
std::vector<unsigned char> readTexture(engine::Texture2D* tex) {
    const int w = tex->getPixelsWide(), h = tex->getPixelsHigh();
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return px;
}

}  // namespace

// A texture filled band by band holds every band at its rows, keeps no copy, and asks its
// source again for a new context; a source that breaks off still gives the rows it handed over.
TEST(TextureBands, EveryBandLandsAtItsRowsAndANewContextAsksAgain) {
    testing_support::OffscreenGL gl(8, 8);
    PULO_REQUIRE_GL(gl);
    const int w = 3, h = 5;
    std::vector<unsigned char> want(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < want.size(); ++i)
        want[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : i * 11);
    int asked = 0;
    int rowsGiven = h;
    auto* tex = new engine::Texture2D();
    ASSERT_TRUE(tex->initWithBandSource(w, h, engine::Texture2D::PixelFormat::RGBA8888,
                                        [&](const engine::Texture2D::Band& band) {
                                            ++asked;
                                            for (int row = 0; row < rowsGiven; row += 2) {
                                                const int rows = std::min(2, rowsGiven - row);
                                                band(row, rows, &want[static_cast<std::size_t>(row) * w * 4]);
                                            }
                                            return rowsGiven == h;
                                        }));
    EXPECT_EQ(asked, 0);  // nothing until the first upload
    EXPECT_EQ(readTexture(tex), want);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(tex->getPixels().empty());

    ASSERT_TRUE(gl.recreate());
    rowsGiven = 3;  // the source now breaks off after three rows
    const std::vector<unsigned char> got = readTexture(tex);
    EXPECT_EQ(asked, 2);
    const std::size_t given = static_cast<std::size_t>(3) * w * 4;
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + given, got.begin()));
    tex->release();
}

// The shipped sheet goes into its texture from its fast form, band by band; a sheet whose form
// was made from another PNG, or whose form is damaged, is decoded from the PNG: the same pixels
// every way.
TEST(TextureBands, TheSheetFromItsFormOrItsPngHoldsThePngsPixels) {
    testing_support::OffscreenGL gl(8, 8);
    PULO_REQUIRE_GL(gl);
    testing_support::TempDir dir;
    const std::string assets = std::string(PULO_BINARY_DIR) + "/assets/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::Data png = files->getDataFromFile(assets + "pulo2.png");
    ASSERT_FALSE(png.empty());
    std::vector<unsigned char> want;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::Image::readPNGSize(png.data(), png.size(), &w, &h));
    ASSERT_TRUE(engine::SheetPixels::read(engine::SheetPixels::pathFor(assets + "pulo2.png"), png.data(),
                                          png.size(), w, h, want));
    // The same PNG beside the form of another sheet, and beside its own form damaged.
    ASSERT_TRUE(files->writeDataToFile(png, dir.file("stale.png")));
    const engine::Data other = files->getDataFromFile(assets + "fendal.rgba.zst");
    ASSERT_TRUE(files->writeDataToFile(other, dir.file("stale.rgba.zst")));
    ASSERT_TRUE(files->writeDataToFile(png, dir.file("damaged.png")));
    engine::Data damaged = files->getDataFromFile(assets + "pulo2.rgba.zst");
    ASSERT_GT(damaged.size(), 1000u);
    damaged[damaged.size() / 2] ^= 0x5a;
    ASSERT_TRUE(files->writeDataToFile(damaged, dir.file("damaged.rgba.zst")));

    engine::TextureCache* cache = engine::TextureCache::getInstance();
    for (const std::string& path : {assets + "pulo2.png", dir.file("stale.png"), dir.file("damaged.png")}) {
        SCOPED_TRACE(path);
        engine::Texture2D* tex = cache->addSheetImage(path);
        ASSERT_NE(tex, nullptr);
        ASSERT_EQ(tex->getPixelsWide(), w);
        const std::vector<unsigned char> got = readTexture(tex);
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        bool same = got.size() == want.size();
        for (int y = 0; same && y < h; ++y)
            same = std::equal(&want[y * row], &want[y * row] + row, &got[y * row]);
        EXPECT_TRUE(same);
        EXPECT_TRUE(tex->getPixels().empty());
        cache->removeTextureForKey(path);
    }
}
