#pragma once

#include <string>
#include <unordered_map>

#include "engine/GLProgram.h"

namespace engine {

// The built-in programs by name, plus any the game stores. Built-in programs are made on first
// use and rebuilt in place after a context loss, so holders keep their pointers.
class GLProgramCache {
public:
    static GLProgramCache* getInstance();

    // Null when the name is unknown.
    GLProgram* getGLProgram(const std::string& key);
    // Retains `program` under `key`, replacing what was there.
    void addGLProgram(GLProgram* program, const std::string& key);

    // The context was re-created: rebuilds every built-in program in place.
    void reloadDefaultGLPrograms();

private:
    GLProgramCache() = default;
    ~GLProgramCache();
    GLProgram* makeBuiltin(const std::string& key);
    static bool builtinSources(const std::string& key, const char*& vsrc, const char*& fsrc);

    std::unordered_map<std::string, GLProgram*> _programs;
};

}  // namespace engine
