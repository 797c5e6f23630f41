#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class GLProgram;

// A program with the values of its own uniforms. Values are kept by name whether or not a context
// exists, and sent to GL each time the state is applied.
class GLProgramState : public Ref {
public:
    // The one state shared by every node that takes `program` (owned by the program). Null for null.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // A state of its own (autoreleased); it retains the program. Null for null.
    static GLProgramState* create(GLProgram* program);

    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return _program; }

    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformInt(const std::string& name, int value);

    // Stored values (what the next draw sends); false when the name was never set.
    bool getUniformVec2(const std::string& name, Vec2& out) const;
    bool getUniformFloat(const std::string& name, float& out) const;

    // Uses the program and sends the projection, the sampler and every stored uniform.
    // False when the program cannot be used (headless, or it failed to build).
    bool apply(const float projection[16]);

    // Identifies the stored values, so draws with equal states batch together.
    unsigned int getUniformsVersion() const { return _version; }

private:
    friend class GLProgram;
    GLProgramState() = default;

    struct Uniform {
        enum class Kind { FLOAT, VEC2, INT } kind;
        float f[2];
        int i;
    };
    GLProgram* _program = nullptr;
    bool _ownsProgramRef = false;  // the shared state does not retain its owner
    std::map<std::string, Uniform> _uniforms;
    unsigned int _version = 0;
};

}  // namespace engine
