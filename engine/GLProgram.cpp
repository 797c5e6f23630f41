/*
 * Builds shader programs from source text and keeps that text, so that a program can be rebuilt
 * whenever its GL objects are missing or belong to an older context. The order is
 * initWithByteArrays(), link(), updateUniforms(), and then use() before each draw. Without a
 * context the first two only record and check the sources, leaving the generation at 0; use() does
 * the real build once a context exists. Every GL name a program holds is valid only while its
 * stored generation matches the current one in GLContext.
 */
#include "engine/GLProgram.h"

#include <GLES2/gl2.h>

#include "engine/GLContext.h"
#include "engine/GLProgramState.h"
#include "engine/base/Log.h"

namespace engine {

const char* const GLProgram::kShaderNamePositionTextureColorNoMvp = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::kShaderNamePositionColorNoMvp = "ShaderPositionColor_noMVP";
const char* const GLProgram::kShaderNamePositionTextureA8ColorNoMvp = "ShaderPositionTextureA8Color_noMVP";
// These must match the names spelt in the shader sources. A misspelt attribute would not get its
// fixed location in linkForReal(), and a misspelt uniform would be looked up as -1.
const char* const GLProgram::kAttributeNamePosition = "a_position";
const char* const GLProgram::kAttributeNameColor = "a_color";
const char* const GLProgram::kAttributeNameTexCoord = "a_texCoord";
const char* const GLProgram::kUniformNamePMatrix = "u_PMatrix";
const char* const GLProgram::kUniformNameSampler0 = "u_texture";

namespace {

// This flag and the next are consulted on the headless paths only; real compiles and links ignore
// them.
bool s_failCompile = false;
bool s_failLink = false;
std::vector<GLProgram::Headless::Sources>& headlessRecord() {
    static std::vector<GLProgram::Headless::Sources> r;
    return r;
}

// The info log of a shader or a program (the GL calls differ only by name).
std::string infoLog(GLuint object, void (*getiv)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint len = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the terminating zero, so 1 means an empty log and 0 means none.
    if (len <= 1) return {};
    std::string s(static_cast<std::size_t>(len), '\0');
    getLog(object, len, nullptr, &s[0]);
    // Cuts the buffer at the terminator: for "error" len is 6, the zero sits at index 5, and the
    // string shrinks to 5 characters.
    s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
    return s;
}

std::string shaderLog(GLuint shader) {
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}
std::string programLog(GLuint program) {
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

// Returns 0 on failure, with the reason in logOut and no shader object left behind. On success
// logOut is not touched.
GLuint compileShader(GLenum type, const std::string& source, std::string& logOut) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        logOut = "glCreateShader failed";
        return 0;
    }
    const char* src = source.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        logOut = shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

void GLProgram::Headless::setFailCompile(bool fail) {
    s_failCompile = fail;
}
void GLProgram::Headless::setFailLink(bool fail) {
    s_failLink = fail;
}
const std::vector<GLProgram::Headless::Sources>& GLProgram::Headless::recordedSources() {
    return headlessRecord();
}
void GLProgram::Headless::clearRecord() {
    headlessRecord().clear();
}

// Positions are multiplied by the projection alone, with no model or view matrix, so vertices must
// arrive already placed in the space that u_PMatrix expects.
const char* GLProgram::getPositionTextureColorNoMVPVertexSource() {
    return "attribute vec4 a_position;\n"
           "attribute vec2 a_texCoord;\n"
           "attribute vec4 a_color;\n"
           "uniform mat4 u_PMatrix;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "void main() {\n"
           "    gl_Position = u_PMatrix * a_position;\n"
           "    v_fragmentColor = a_color;\n"
           "    v_texCoord = a_texCoord;\n"
           "}\n";
}

const char* GLProgram::getPositionTextureColorFragmentSource() {
    // GLSL ES gives fragment shaders no default float precision, so the shader would not compile
    // without the first statement. Multiplying two premultiplied colours gives a premultiplied
    // one: vertex (0.5, 0.5, 0.5, 0.5) times texel (1, 0, 0, 1) is (0.5, 0, 0, 0.5).
    return "precision mediump float;\n"
           "varying vec4 v_fragmentColor;\n"
           "varying vec2 v_texCoord;\n"
           "uniform sampler2D u_texture;\n"
           "void main() {\n"
           "    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
           "}\n";
}

GLProgram* GLProgram::createWithByteArrays(const char* vShaderSource, const char* fShaderSource) {
    auto* p = new (std::nothrow) GLProgram();
    if (!p) return nullptr;
    if (!p->initWithByteArrays(vShaderSource, fShaderSource) || !p->link()) {
        // Deleted directly, which is possible because autorelease() is reached only after
        // everything has succeeded.
        delete p;
        return nullptr;
    }
    p->updateUniforms();
    p->autorelease();
    return p;
}

GLProgram::~GLProgram() {
    if (_sharedState) {
        // The state may outlive this program if someone else holds it, so its back pointer is
        // cleared before the reference is given up.
        _sharedState->_program = nullptr;
        _sharedState->release();
    }
    releaseGLObjects();
}

// Names are deleted only in the context that made them. After a context loss, program name 5 may
// already belong to a different object in the new context, and deleting it would destroy that one.
void GLProgram::releaseGLObjects() {
    // Objects of a lost context are gone with it; only the live context's are deleted.
    if (_generation != 0 && _generation == GLContext::getGeneration() && GLContext::hasContext()) {
        if (_program) glDeleteProgram(_program);
        if (_vertShader) glDeleteShader(_vertShader);
        if (_fragShader) glDeleteShader(_fragShader);
    }
    // Cleared in either case, so the next use() sees no program and rebuilds. Cached uniform
    // locations go too, as they belong to one linked program.
    _program = _vertShader = _fragShader = 0;
    _generation = 0;
    _uniformLocations.clear();
    _uPMatrix = _uSampler = -1;
}

void GLProgram::reset() {
    releaseGLObjects();
    _compiled = false;
    _linked = false;
    _compileLog.clear();
    _linkLog.clear();
}

bool GLProgram::initWithByteArrays(const char* vShaderSource, const char* fShaderSource) {
    // The object may be initialised again in place; old GL objects and flags are dropped first so
    // that link() cannot pick up a stale result.
    if (_compiled || _linked) reset();
    _vertexSource = vShaderSource ? vShaderSource : "";
    _fragmentSource = fShaderSource ? fShaderSource : "";
    _compileLog.clear();
    if (!GLContext::hasContext()) {
        // Recorded before the failure check, so sources that are rejected show up in the record as
        // well.
        headlessRecord().push_back({_vertexSource, _fragmentSource});
        if (s_failCompile || _vertexSource.empty() || _fragmentSource.empty()) {
            _compileLog = "headless compile failure";
            log("GLProgram: compile failure: %s", _compileLog.c_str());
            return false;
        }
        _compiled = true;
        return true;
    }
    if (!compileForReal(_compileLog)) {
        log("GLProgram: compile failure: %s", _compileLog.c_str());
        return false;
    }
    _compiled = true;
    return true;
}

bool GLProgram::compileForReal(std::string& logOut) {
    releaseGLObjects();
    std::string vlog, flog;
    _vertShader = compileShader(GL_VERTEX_SHADER, _vertexSource, vlog);
    _fragShader = compileShader(GL_FRAGMENT_SHADER, _fragmentSource, flog);
    // Set even when a stage failed, so that releaseGLObjects() can still delete the stage that did
    // compile.
    _generation = GLContext::getGeneration();
    // Both stages have been compiled by now, so the log can report errors from both, the fragment
    // part on a new line after the vertex part.
    if (!_vertShader || !_fragShader) {
        logOut.clear();
        if (!_vertShader) logOut += "vertex shader: " + vlog;
        if (!_fragShader) logOut += (logOut.empty() ? "" : "\n") + std::string("fragment shader: ") + flog;
        return false;
    }
    return true;
}

bool GLProgram::linkForReal(std::string& logOut) {
    _program = glCreateProgram();
    glAttachShader(_program, _vertShader);
    glAttachShader(_program, _fragShader);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram().
    // Every program then has position at 0, colour at 1 and texture coordinates at 2. Binding a
    // name that the shader does not declare is no error, so programs without a_texCoord pass
    // through here too.
    glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, kAttributeNamePosition);
    glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, kAttributeNameColor);
    glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, kAttributeNameTexCoord);
    glLinkProgram(_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        logOut = programLog(_program);
        // The program and both shaders stay in their fields; the next releaseGLObjects() deletes
        // them.
        return false;
    }
    // The shaders are no longer needed once linked.
    glDetachShader(_program, _vertShader);
    // A shader deleted while attached is only marked for deletion, so both are detached first.
    glDetachShader(_program, _fragShader);
    glDeleteShader(_vertShader);
    glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    return true;
}

bool GLProgram::link() {
    _linkLog.clear();
    if (!_compiled) {
        _linkLog = "not compiled";
        log("GLProgram: link failure: %s", _linkLog.c_str());
        return false;
    }
    if (_generation == 0) {
        // Made headless: the real link waits for a context.
        if (s_failLink) {
            _linkLog = "headless link failure";
            log("GLProgram: link failure: %s", _linkLog.c_str());
            return false;
        }
        // Here "linked" only means that the sources were accepted: isLinked() is true while
        // getProgram() still returns 0.
        _linked = true;
        return true;
    }
    // Shader names from another generation mean nothing in the current context, so they cannot be
    // linked there.
    if (_generation != GLContext::getGeneration() || !GLContext::hasContext()) {
        _linkLog = "the context of the compiled shaders is gone";
        log("GLProgram: link failure: %s", _linkLog.c_str());
        return false;
    }
    if (!linkForReal(_linkLog)) {
        log("GLProgram: link failure: %s", _linkLog.c_str());
        return false;
    }
    _linked = true;
    return true;
}

void GLProgram::updateUniforms() {
    _uniformLocations.clear();
    if (!_program || _generation != GLContext::getGeneration()) {
        _uPMatrix = _uSampler = -1;
        return;
    }
    _uPMatrix = glGetUniformLocation(_program, kUniformNamePMatrix);
    _uSampler = glGetUniformLocation(_program, kUniformNameSampler0);
    // glUniform1i() writes to the program in use, so this one is bound first, and it stays bound
    // afterwards. The sampler is set to texture unit 0.
    glUseProgram(_program);
    if (_uSampler >= 0) glUniform1i(_uSampler, 0);
}

bool GLProgram::use() {
    if (!GLContext::hasContext() || !_linked) return false;
    if (_generation != GLContext::getGeneration() || !_program) {
        // Made headless, or in a context that has been lost: build it now from the kept sources.
        std::string logText;
        if (!compileForReal(logText)) {
            log("GLProgram: compile failure: %s", logText.c_str());
            // Further calls to use() now fail at the first check instead of compiling the same
            // broken sources for every draw. The program has to be initialised and linked again to
            // recover.
            _linked = false;
            return false;
        }
        if (!linkForReal(logText)) {
            log("GLProgram: link failure: %s", logText.c_str());
            _linked = false;
            return false;
        }
        // Locations may differ after a new link, so they are looked up again before anything is
        // drawn.
        updateUniforms();
    }
    glUseProgram(_program);
    return true;
}

int GLProgram::getUniformLocation(const std::string& name) {
    if (!_program || _generation != GLContext::getGeneration()) return -1;
    auto it = _uniformLocations.find(name);
    if (it != _uniformLocations.end()) return it->second;
    int loc = glGetUniformLocation(_program, name.c_str());
    // A result of -1 is cached as well, so asking repeatedly for an unknown name does not query GL
    // again.
    _uniformLocations.emplace(name, loc);
    return loc;
}

void GLProgram::setUniformsForBuiltins(const float projection[16]) {
    // Writes to the program in use, so use() must have succeeded on this object first. ES 2
    // accepts only GL_FALSE for the transpose argument, so the matrix must be column-major.
    if (_uPMatrix >= 0) glUniformMatrix4fv(_uPMatrix, 1, GL_FALSE, projection);
    if (_uSampler >= 0) glUniform1i(_uSampler, 0);
}

}  // namespace engine
