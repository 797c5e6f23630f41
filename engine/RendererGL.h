#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/base/Math.h"
#include "engine/base/Types.h"

namespace engine {

class GLProgram;
class GLProgramState;
class GLRenderer;
class Node;
class RenderTexture;
class Texture2D;

struct V3F_C4B_T2F {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F bl, br, tl, tr;
};

struct BlendFunc {
    unsigned int src;
    unsigned int dst;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Colours and textures are premultiplied by alpha.
    static const BlendFunc kAlphaPremultiplied;
};

// Commands the GL renderer makes and owns for the length of one pass. Each retains what it draws
// with (textures, program states, render textures), so the nodes that queued it may go away
// before the pass runs.
class GLRenderCommand : public RenderCommand {
public:
    enum class Kind { QUADS, BEGIN_TARGET, END_TARGET, SAVE_TARGET, SCISSOR_BEGIN, SCISSOR_END };
    Kind getKind() const { return _kind; }
    void execute() override {}
    virtual void run(GLRenderer& renderer) = 0;

protected:
    explicit GLRenderCommand(Kind kind) : RenderCommand(Type::OTHER), _kind(kind) {}

private:
    Kind _kind;
};

// Quads that share a texture, a program state and a blend: one draw call.
class QuadCommand : public GLRenderCommand {
public:
    QuadCommand(Texture2D* texture, GLProgramState* state, const BlendFunc& blend, float globalZ);
    ~QuadCommand() override;
    void run(GLRenderer& renderer) override;

    bool matches(const Texture2D* texture, const GLProgramState* state, const BlendFunc& blend,
                 float globalZ) const;
    // Appends quads and grows the bounds.
    void append(const V3F_C4B_T2F_Quad* quads, std::size_t count, const Node* source);

    // An axis-aligned box in world coordinates.
    struct Bounds {
        float minX, minY, maxX, maxY;
        bool overlaps(const Bounds& o) const;
        static Bounds of(const V3F_C4B_T2F_Quad* quads, std::size_t count);
    };

    Texture2D* texture;
    GLProgramState* state;
    BlendFunc blend;
    unsigned int uniformsVersion;
    std::vector<V3F_C4B_T2F_Quad> quads;
    // The nodes whose quads these are, in order (identities for the recorder; not retained).
    std::vector<const Node*> sources;
    // Covers every quad (empty while there is none).
    Bounds bounds{0, 0, 0, 0};
    // Each quad's box, and one box per run of kChunk quads, so overlap tests skip most quads.
    static constexpr std::size_t kChunk = 16;
    std::vector<Bounds> quadBounds;
    std::vector<Bounds> chunkBounds;
    // True when a quad of this batch overlaps `box`; counts the boxes tested into `tested`.
    bool anyOverlaps(const Bounds& box, std::size_t& tested) const;

private:
    GLProgram* _program;  // kept alive with the state
};

// The GL ES 2 renderer: quads batched by texture, program and blend as they are queued, custom
// commands, render-texture begin/end (drawn into in queue order) and nested scissor rectangles.
// Without a context it still queues and runs the pass, but draws nothing.
class GLRenderer : public Renderer {
public:
    GLRenderer();
    ~GLRenderer() override;

    void clearScreen() override;
    void render() override;

    // Queues quads already in world (design) coordinates. Joins the last queued batch when that
    // one has the same texture, program state (and uniforms), blend and global z; failing that, a
    // recent such batch when no quad queued after it overlaps the new ones (drawing the new quads
    // earlier then changes no pixel), so interleaved runs like labels on plates stay few calls.
    void addQuads(Texture2D* texture, GLProgramState* state, const BlendFunc& blend, float globalZ,
                  const V3F_C4B_T2F_Quad* quads, std::size_t count, const Node* source);

    // Clipping: everything queued between the two is cut to `worldRect` (design units of the
    // current target); nested rectangles intersect.
    void pushScissor(const Rect& worldRect);
    void popScissor();

    // Render-texture work (RenderTexture queues these).
    void queueBeginTarget(RenderTexture* target, bool clear, const Color4F& color);
    void queueEndTarget(RenderTexture* target);
    void queueSaveTarget(RenderTexture* target, const std::string& path);

    // A 1x1 white texture for untextured quads (colour layers), so they batch with sprites.
    static Texture2D* getWhiteTexture();
    // The shared state of the built-in position-texture-colour program.
    static GLProgramState* getDefaultProgramState();

    // The screen's projection: the design area (0, 0, W, H) of the GL view.
    static Mat4 getScreenProjection();

    // Draw calls of the last pass (for tests and benchmarks).
    unsigned int getDrawCallCount() const { return _drawCalls; }

    // The hooks the commands call in the render pass; the recorder overrides them.
    virtual void drawQuads(QuadCommand& command);
    virtual void beginTarget(RenderTexture* target, bool clear, const Color4F& color);
    virtual void endTarget(RenderTexture* target);
    virtual void saveTarget(RenderTexture* target, const std::string& path);
    virtual void beginScissor(const Rect& worldRect);
    virtual void endScissor();
    virtual void runCustom(RenderCommand* command);

protected:
    void own(GLRenderCommand* command);

    struct TargetState {
        unsigned int fbo = 0;
        int viewport[4] = {0, 0, 0, 0};
        Mat4 projection;
        std::vector<Rect> scissors;  // framebuffer pixels
    };
    bool glReady() const;
    void applyScissor(const TargetState& state);
    void ensureBuffers(std::size_t quads);
    // The batch the new quads may join, or null.
    QuadCommand* findBatch(Texture2D* texture, GLProgramState* state, const BlendFunc& blend, float globalZ,
                           const V3F_C4B_T2F_Quad* quads, std::size_t count) const;

    std::vector<std::unique_ptr<GLRenderCommand>> _owned;
    QuadCommand* _lastQuads = nullptr;
    std::vector<TargetState> _targets;
    unsigned int _vbo = 0;
    unsigned int _ibo = 0;
    std::size_t _iboQuads = 0;
    uint32_t _buffersGeneration = 0;
    unsigned int _drawCalls = 0;
    BlendFunc _currentBlend{0, 0};
};

// A headless back end that keeps a log of each pass instead of drawing: per target (the screen,
// or a render texture) whether and with what colour it was cleared, which nodes drew into it and
// which commands ran. Custom commands still run.
class RecordingRenderer : public GLRenderer {
public:
    struct Target {
        const RenderTexture* renderTexture = nullptr;  // null: the screen
        bool cleared = false;
        Color4F clearColor;
        std::vector<const Node*> drawnNodes;
        // "quads <n> tex <id>", "custom", "save <path>", "scissor <x> <y> <w> <h>", "scissor end"
        std::vector<std::string> commands;
    };

    // Targets in the order their drawing began, over every pass since the last clearRecord.
    const std::vector<Target>& getTargets() const { return _record; }
    // The targets of one render texture.
    std::vector<const Target*> targetsOf(const RenderTexture* rt) const;
    void clearRecord() {
        _record.clear();
        _open.clear();
    }

    void render() override;
    void drawQuads(QuadCommand& command) override;
    void beginTarget(RenderTexture* target, bool clear, const Color4F& color) override;
    void endTarget(RenderTexture* target) override;
    void saveTarget(RenderTexture* target, const std::string& path) override;
    void beginScissor(const Rect& worldRect) override;
    void endScissor() override;
    void runCustom(RenderCommand* command) override;

private:
    Target& current();
    std::vector<Target> _record;
    std::vector<std::size_t> _open;  // indices of targets begun and not ended
};

}  // namespace engine
