#pragma once

// The engine's base and the game's logic are built without the layers above them.
#ifdef PULO_ENGINE_FREE
#error "engine-free code includes GL"
#endif

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class GLProgramState;

// A vertex + fragment program. With a GL context the sources are compiled and linked at once;
// without one they are only kept (the headless backend) and compiled when first drawn with a context.
//
// Conventions for custom fragment shaders linked with the built-in vertex source
// (GLProgram::getPositionTextureColorNoMVPVertexSource()):
//   varying vec4 v_fragmentColor;   the vertex colour, premultiplied by its alpha
//   varying vec2 v_texCoord;        the texture coordinate
//   uniform sampler2D u_texture;    the sprite's texture (unit 0); texels are premultiplied
//   uniform mat4 u_PMatrix;         the projection (vertex stage)
// The result is blended with (ONE, ONE_MINUS_SRC_ALPHA), so write premultiplied colour.
class GLProgram : public Ref {
public:
    static const char* const kShaderNamePositionTextureColorNoMvp;
    static const char* const kShaderNamePositionColorNoMvp;
    // For one-byte alpha textures (text): the texel's alpha is the coverage of the vertex colour.
    static const char* const kShaderNamePositionTextureA8ColorNoMvp;

    static const char* const kAttributeNamePosition;  // "a_position"
    static const char* const kAttributeNameColor;     // "a_color"
    static const char* const kAttributeNameTexCoord;  // "a_texCoord"
    static const char* const kUniformNamePMatrix;     // "u_PMatrix"
    static const char* const kUniformNameSampler0;    // "u_texture"

    enum VertexAttrib { VERTEX_ATTRIB_POSITION = 0, VERTEX_ATTRIB_COLOR = 1, VERTEX_ATTRIB_TEX_COORD = 2 };

    // Compiles, links and updates uniforms; null (with the compile or link log) on failure.
    static GLProgram* createWithByteArrays(const char* vShaderSource, const char* fShaderSource);

    static const char* getPositionTextureColorNoMVPVertexSource();
    static const char* getPositionTextureColorFragmentSource();

    GLProgram() = default;
    ~GLProgram() override;

    // Compiles both stages. False (logged as a compile failure) when either does not compile.
    bool initWithByteArrays(const char* vShaderSource, const char* fShaderSource);
    // Links the compiled stages. False (logged as a link failure) when linking fails.
    bool link();
    // Looks up the built-in uniforms after a link.
    void updateUniforms();
    // Forgets the GL objects (deleting those of the live context), so the program can be
    // initialised again in place; holders keep the same object.
    void reset();

    bool isLinked() const { return _linked; }
    const std::string& getVertexSource() const { return _vertexSource; }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    const std::string& getCompileLog() const { return _compileLog; }
    const std::string& getLinkLog() const { return _linkLog; }

    // Makes the program current (compiling it first when it was made headless or in a lost
    // context). False when it cannot be used.
    bool use();
    // Location of a uniform, -1 when unknown (or headless).
    int getUniformLocation(const std::string& name);
    // Sets the projection and the sampler of the current program.
    void setUniformsForBuiltins(const float projection[16]);
    unsigned int getProgram() const { return _program; }

    // The one state that nodes share when they take this program (GLProgramState::getOrCreateWithGLProgram).
    GLProgramState* getSharedState() const { return _sharedState; }

    // The headless backend: what programs were given, and forced failures for tests.
    struct Headless {
        struct Sources {
            std::string vertex;
            std::string fragment;
        };
        static void setFailCompile(bool fail);
        static void setFailLink(bool fail);
        static const std::vector<Sources>& recordedSources();
        static void clearRecord();
    };

private:
    friend class GLProgramState;
    bool compileForReal(std::string& logOut);
    bool linkForReal(std::string& logOut);
    void releaseGLObjects();

    std::string _vertexSource;
    std::string _fragmentSource;
    std::string _compileLog;
    std::string _linkLog;
    bool _compiled = false;
    bool _linked = false;
    unsigned int _program = 0;
    unsigned int _vertShader = 0;
    unsigned int _fragShader = 0;
    uint32_t _generation = 0;  // the context the GL objects belong to, 0 for none
    int _uPMatrix = -1;
    int _uSampler = -1;
    std::unordered_map<std::string, int> _uniformLocations;
    GLProgramState* _sharedState = nullptr;
};

}  // namespace engine
