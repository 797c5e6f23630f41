#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

// Intrusive reference count. A new object has count 1; release() at count 1 deletes it.
// Main thread only.
class Ref {
public:
    void retain();
    void release();
    // Adds one pending release, carried out when the pool drains at the end of the frame.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

public:
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned int _referenceCount = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    // Releases every pending object once; objects autoreleased while draining wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// The create/init pattern: new, init(args...), autorelease on success, delete and null on failure.
template <typename T, typename... Args>
T* createWith(Args&&... args) {
    T* p = new (std::nothrow) T();
    if (p && p->init(static_cast<Args&&>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace engine

// Declares `static T* create()` over `bool init()`.
#define ENGINE_CREATE_FUNC(T)             \
    static T* create() {                  \
        return ::engine::createWith<T>(); \
    }
