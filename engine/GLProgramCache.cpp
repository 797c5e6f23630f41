/*
 * Maps names to shared programs, building the built-in ones on demand and storing others that
 * callers add. getGLProgram() looks in the map first and falls back to makeBuiltin(), which takes
 * its sources from builtinSources(). reloadDefaultGLPrograms() uses the same source table to
 * rebuild entries inside the existing objects, so pointers handed out earlier remain usable. The
 * map holds one reference to each program, and lookups do not add one.
 */
#include "engine/GLProgramCache.h"

#include "engine/base/Log.h"

namespace engine {

namespace {

// Has no texture coordinate, and its fragment stage has no sampler. The sampler location is
// therefore -1 and GLProgram skips setting it.
const char* positionColorVertexSource() {
    return "attribute vec4 a_position;\n"
           "attribute vec4 a_color;\n"
           "uniform mat4 u_PMatrix;\n"
           "varying vec4 v_fragmentColor;\n"
           "void main() {\n"
           "    gl_Position = u_PMatrix * a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "}\n";
}

const char* positionColorFragmentSource() {
    return "precision mediump float;\n"
           "varying vec4 v_fragmentColor;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor;\n"
           "}\n";
}

const char* positionTextureA8ColorFragmentSource() {
    // Only the alpha of the texel is used: an alpha-only texture samples as (0, 0, 0, a), so
    // multiplying by the whole texel would turn the text black.
    return "precision mediump float;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "uniform sampler2D u_texture;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord).a;\n"
           "}\n";
}

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    // Lives for the whole process: nodes hold its programs until the very end.
    static GLProgramCache* instance = new GLProgramCache();
    return instance;
}

GLProgramCache::~GLProgramCache() {
    for (auto& kv : _programs) kv.second->release();
}

// Compares names by content. For an unknown name it returns false and leaves both pointers as they
// were.
bool GLProgramCache::builtinSources(const std::string& key, const char*& vsrc, const char*& fsrc) {
    if (key == GLProgram::kShaderNamePositionTextureColorNoMvp) {
        vsrc = GLProgram::getPositionTextureColorNoMVPVertexSource();
        fsrc = GLProgram::getPositionTextureColorFragmentSource();
        return true;
    }
    if (key == GLProgram::kShaderNamePositionTextureA8ColorNoMvp) {
        vsrc = GLProgram::getPositionTextureColorNoMVPVertexSource();
        fsrc = positionTextureA8ColorFragmentSource();
        return true;
    }
    if (key == GLProgram::kShaderNamePositionColorNoMvp) {
        vsrc = positionColorVertexSource();
        fsrc = positionColorFragmentSource();
        return true;
    }
    return false;
}

GLProgram* GLProgramCache::makeBuiltin(const std::string& key) {
    const char* vsrc = nullptr;
    const char* fsrc = nullptr;
    if (!builtinSources(key, vsrc, fsrc)) return nullptr;
    // The reference that comes with the new object becomes the cache's own, so there is no
    // retain() here, unlike in addGLProgram().
    auto* p = new (std::nothrow) GLProgram();
    if (!p) return nullptr;
    // A built-in program that fails to build stays in the cache (drawing with it is skipped), so
    // callers always get the same object and a later reload can mend it.
    if (p->initWithByteArrays(vsrc, fsrc) && p->link()) p->updateUniforms();
    return p;
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second;
    GLProgram* p = makeBuiltin(key);
    // Unknown names are not stored, so a program added under that name later is found normally.
    if (p) _programs.emplace(key, p);
    return p;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    // Retained before the old entry is released, because both may be the same object: with a count
    // of 1, releasing first would destroy it, while this order goes 1, 2, 1.
    program->retain();
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs.emplace(key, program);
    }
}

void GLProgramCache::reloadDefaultGLPrograms() {
    for (auto& kv : _programs) {
        const char* vsrc = nullptr;
        const char* fsrc = nullptr;
        // Programs under other names are left alone; they rebuild themselves from their kept
        // sources at their next use().
        if (!builtinSources(kv.first, vsrc, fsrc)) continue;
        GLProgram* p = kv.second;
        // initWithByteArrays() resets only a program that had compiled or linked. Resetting here
        // also clears the leftovers of one whose last build failed.
        p->reset();
        if (p->initWithByteArrays(vsrc, fsrc) && p->link()) {
            p->updateUniforms();
        } else {
            // The program stays in the map unlinked, so use() returns false for it until a later
            // reload succeeds.
            log("GLProgramCache: cannot rebuild %s", kv.first.c_str());
        }
    }
}

}  // namespace engine
