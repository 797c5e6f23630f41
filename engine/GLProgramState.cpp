/*
 * Keeps uniform values by name on the CPU side and replays them into a GL program when a draw
 * applies the state. Setters touch just the map and the version counter, so they work without a
 * context; apply is where GL calls happen. A state is either shared, hanging off its program, or
 * separate, holding a reference to the program.
 */
#include "engine/GLProgramState.h"

#include <GLES2/gl2.h>

#include "engine/GLProgram.h"

namespace engine {

// Built on the first request and then handed out again, so a uniform set through one holder of the
// shared state shows up for the others.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    if (!program->_sharedState) {
        auto* s = new (std::nothrow) GLProgramState();
        if (!s) return nullptr;
        s->_program = program;  // the program owns this state; no retain back
        program->_sharedState = s;
    }
    return program->_sharedState;
}

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* s = new (std::nothrow) GLProgramState();
    if (!s) return nullptr;
    s->_program = program;
    // Marks the retain below as this state's to give back; the destructor releases the program
    // just when this flag is set.
    s->_ownsProgramRef = true;
    program->retain();
    s->autorelease();
    return s;
}

GLProgramState::~GLProgramState() {
    if (_ownsProgramRef && _program) _program->release();
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    Uniform u{Uniform::Kind::VEC2, {value.x, value.y}, 0};
    // Replaces the whole entry, kind included, so a name set as a float before becomes a vec2 and
    // getUniformFloat then returns false for it. The version rises even when the value is the
    // same.
    _uniforms[name] = u;
    ++_version;
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    Uniform u{Uniform::Kind::FLOAT, {value, 0.f}, 0};
    _uniforms[name] = u;
    ++_version;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    Uniform u{Uniform::Kind::INT, {0.f, 0.f}, value};
    _uniforms[name] = u;
    ++_version;
}

bool GLProgramState::getUniformVec2(const std::string& name, Vec2& out) const {
    auto it = _uniforms.find(name);
    if (it == _uniforms.end() || it->second.kind != Uniform::Kind::VEC2) return false;
    out = Vec2(it->second.f[0], it->second.f[1]);
    return true;
}

bool GLProgramState::getUniformFloat(const std::string& name, float& out) const {
    auto it = _uniforms.find(name);
    if (it == _uniforms.end() || it->second.kind != Uniform::Kind::FLOAT) return false;
    out = it->second.f[0];
    return true;
}

bool GLProgramState::apply(const float projection[16]) {
    // The program must be current first, because glUniform calls write to the program in use.
    if (!_program || !_program->use()) return false;
    _program->setUniformsForBuiltins(projection);
    for (const auto& kv : _uniforms) {
        int loc = _program->getUniformLocation(kv.first);
        // A negative location means the linked program has no active uniform of that name; the
        // stored value stays in the map.
        if (loc < 0) continue;
        switch (kv.second.kind) {
            case Uniform::Kind::FLOAT:
                glUniform1f(loc, kv.second.f[0]);
                break;
            case Uniform::Kind::VEC2:
                glUniform2f(loc, kv.second.f[0], kv.second.f[1]);
                break;
            case Uniform::Kind::INT:
                glUniform1i(loc, kv.second.i);
                break;
        }
    }
    return true;
}

}  // namespace engine
