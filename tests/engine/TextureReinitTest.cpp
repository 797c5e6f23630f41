#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/Texture2D.h"
#include "tests/support/Screenshot.h"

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
