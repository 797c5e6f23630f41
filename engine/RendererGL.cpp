/*
 * Queues the frame's drawing as GL commands during the visit and carries them out in one render
 * pass. Quads join a batch where they can, while render-texture, scissor and custom commands stay
 * in place as barriers between batches. render takes the whole queue, sorts it by global z and
 * lets each GL command call back into a virtual hook such as drawQuads or beginTarget. The hooks
 * share a stack of targets whose bottom is the screen; its top gives the projection, viewport and
 * clip rectangles in force. The recorder overrides the hooks to log the same pass, still using the
 * base class's target and scissor stacks.
 */
#include "engine/RendererGL.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Director.h"
#include "engine/GLContext.h"
#include "engine/GLProgram.h"
#include "engine/GLProgramCache.h"
#include "engine/GLProgramState.h"
#include "engine/GLView.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"

namespace engine {

// The source colour is added as it is, since alpha is already multiplied in. Half-transparent
// white is stored as (0.5, 0.5, 0.5, 0.5) and over black gives 0.5 per channel.
const BlendFunc BlendFunc::kAlphaPremultiplied{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

namespace {

// A 16-bit index buffer reaches 16384 quads per draw call.
constexpr std::size_t kMaxQuadsPerDraw = 16384;
// How far back a batch is looked for: queued commands, and boxes tested for overlap on the way.
constexpr std::size_t kLookBackCommands = 16;
// The budget is compared only after a batch has been tested, so one large batch can take the count
// past it before the search stops.
constexpr std::size_t kLookBackQuads = 1024;
// Boxes this close count as overlapping: the GPU's rounding of vertices must not matter.
constexpr float kOverlapMargin = 0.5f;

// One class serves three kinds: clear and color are read only for BEGIN_TARGET, path only for
// SAVE_TARGET. The retain is paired with the release in the destructor, which runs when the pass
// drops its commands.
class TargetCommand : public GLRenderCommand {
public:
    TargetCommand(Kind kind, RenderTexture* rt) : GLRenderCommand(kind), target(rt) {
        if (target) target->retain();
    }
    ~TargetCommand() override {
        if (target) target->release();
    }
    void run(GLRenderer& r) override {
        switch (getKind()) {
            case Kind::BEGIN_TARGET:
                r.beginTarget(target, clear, color);
                break;
            case Kind::END_TARGET:
                r.endTarget(target);
                break;
            case Kind::SAVE_TARGET:
                r.saveTarget(target, path);
                break;
            default:
                break;
        }
    }
    RenderTexture* target;
    bool clear = false;
    Color4F color;
    std::string path;
};

// The rectangle matters only for SCISSOR_BEGIN; the end command just undoes the innermost one.
class ScissorCommand : public GLRenderCommand {
public:
    ScissorCommand(Kind kind, const Rect& r) : GLRenderCommand(kind), rect(r) {}
    void run(GLRenderer& r) override {
        if (getKind() == Kind::SCISSOR_BEGIN) {
            r.beginScissor(rect);
        } else {
            r.endScissor();
        }
    }
    Rect rect;
};

// Rectangles that don't meet give a zero size, never a negative one, because glScissor rejects
// negative sizes. For x ranges 0..10 and 20..30, x0 is 20 and x1 is 10, so the width becomes 0 and
// everything is clipped.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX());
    float y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX());
    float y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

// GL takes an attribute's offset in the bound vertex buffer as a pointer.
const void* bufferOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

// Example: a 1080 x 1920 frame at scale 2 gives a design area of 540 x 960. Without a view, or
// with an empty frame, the context's own size is used, one unit per pixel.
Mat4 GLRenderer::getScreenProjection() {
    // One design unit is `scale` pixels on both axes (the design width is rounded up, so the
    // exact frame width / scale is used here, not the rounded one).
    Size design;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        float scale = view->getScaleY() > 0 ? view->getScaleY() : 1.f;
        design = Size(view->getFrameSize().width / scale, view->getFrameSize().height / scale);
    }
    if (design.width <= 0 || design.height <= 0) {
        if (GLContext* c = GLContext::getCurrent()) {
            design = Size(static_cast<float>(c->getWidth()), static_cast<float>(c->getHeight()));
        }
    }
    return Mat4::orthographic(0, design.width, 0, design.height, -1024, 1024);
}

// Takes the state's uniforms version as it is now, so matches can tell later whether the uniforms
// have changed since the batch was started.
QuadCommand::QuadCommand(Texture2D* tex, GLProgramState* st, const BlendFunc& b, float globalZ)
    : GLRenderCommand(Kind::QUADS),
      texture(tex),
      state(st),
      blend(b),
      uniformsVersion(st ? st->getUniformsVersion() : 0),
      _program(st ? st->getGLProgram() : nullptr) {
    setGlobalZOrder(globalZ);
    if (texture) texture->retain();
    if (state) state->retain();
    if (_program) _program->retain();
}

QuadCommand::~QuadCommand() {
    if (texture) texture->release();
    if (state) state->release();
    if (_program) _program->release();
}

void QuadCommand::run(GLRenderer& renderer) {
    renderer.drawQuads(*this);
}

// The comparison is strict and widened by the margin: with one box ending at x = 10, a box
// starting at 10.4 still overlaps, and one starting at 10.5 does not.
bool QuadCommand::Bounds::overlaps(const Bounds& o) const {
    return minX < o.maxX + kOverlapMargin && o.minX < maxX + kOverlapMargin &&
           minY < o.maxY + kOverlapMargin && o.minY < maxY + kOverlapMargin;
}

// Needs at least one quad, since the box starts from the first corner of quads[0]. All four
// corners are read because a rotated quad may have any of them as its extreme.
QuadCommand::Bounds QuadCommand::Bounds::of(const V3F_C4B_T2F_Quad* quads, std::size_t count) {
    Bounds b{quads[0].bl.x, quads[0].bl.y, quads[0].bl.x, quads[0].bl.y};
    for (std::size_t i = 0; i < count; ++i) {
        for (const V3F_C4B_T2F* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
            b.minX = std::min(b.minX, v->x);
            b.minY = std::min(b.minY, v->y);
            b.maxX = std::max(b.maxX, v->x);
            b.maxY = std::max(b.maxY, v->y);
        }
    }
    return b;
}

// Narrows down in three steps: the whole batch, then runs of kChunk quads, then single quads.
// `tested` is added to, not reset, so the caller can keep one count across several batches.
bool QuadCommand::anyOverlaps(const Bounds& box, std::size_t& tested) const {
    if (!bounds.overlaps(box)) return false;
    for (std::size_t c = 0; c < chunkBounds.size(); ++c) {
        ++tested;
        if (!chunkBounds[c].overlaps(box)) continue;
        // The last run may be partly filled: with 20 quads, run 1 covers only quads 16 to 19.
        const std::size_t end = std::min(quadBounds.size(), (c + 1) * kChunk);
        for (std::size_t i = c * kChunk; i < end; ++i) {
            ++tested;
            if (quadBounds[i].overlaps(box)) return true;
        }
    }
    return false;
}

// Keeps quads, quadBounds and chunkBounds in step; anyOverlaps relies on box i belonging to quad i
// and to run i / kChunk.
void QuadCommand::append(const V3F_C4B_T2F_Quad* q, std::size_t count, const Node* source) {
    Bounds added = Bounds::of(q, count);
    // The first quads replace the initial zero box; merging with it would stretch the bounds to
    // the world origin.
    if (quads.empty()) {
        bounds = added;
    } else {
        bounds = Bounds{std::min(bounds.minX, added.minX), std::min(bounds.minY, added.minY),
                        std::max(bounds.maxX, added.maxX), std::max(bounds.maxY, added.maxY)};
    }
    for (std::size_t i = 0; i < count; ++i) {
        Bounds b = Bounds::of(q + i, 1);
        // Tested before the box is pushed, so boxes 0, 16, 32 and so on each open a new run and
        // the others widen the last one.
        if (quadBounds.size() % kChunk == 0) {
            chunkBounds.push_back(b);
        } else {
            Bounds& c = chunkBounds.back();
            c = Bounds{std::min(c.minX, b.minX), std::min(c.minY, b.minY), std::max(c.maxX, b.maxX),
                       std::max(c.maxY, b.maxY)};
        }
        quadBounds.push_back(b);
    }
    quads.insert(quads.end(), q, q + count);
    // Only a repeat directly after itself is dropped. Quads from nodes A, A, B, A are listed as A,
    // B, A.
    if (sources.empty() || sources.back() != source) sources.push_back(source);
}

// Texture and state are compared by identity, so equal contents in two different objects do not
// batch. A state whose uniforms version has moved on no longer matches either.
bool QuadCommand::matches(const Texture2D* tex, const GLProgramState* st, const BlendFunc& b,
                          float globalZ) const {
    return tex == texture && st == state && b == blend && globalZ == getGlobalZOrder() &&
           (!st || st->getUniformsVersion() == uniformsVersion);
}

GLRenderer::GLRenderer() = default;

// Buffer names mean something only in the context generation that made them. After a context loss
// the same numbers could belong to other buffers, so they are deleted only if the generation still
// matches; generation 0 here means none were made.
GLRenderer::~GLRenderer() {
    if (_buffersGeneration && _buffersGeneration == GLContext::getGeneration() && GLContext::hasContext()) {
        glDeleteBuffers(1, &_vbo);
        glDeleteBuffers(1, &_ibo);
    }
}

// Made on first use and never released, so it outlives each batch that uses it.
Texture2D* GLRenderer::getWhiteTexture() {
    static Texture2D* white = [] {
        auto* t = new Texture2D();
        const unsigned char px[4] = {255, 255, 255, 255};
        t->initWithRGBAData(px, 1, 1);
        return t;
    }();
    return white;
}

GLProgramState* GLRenderer::getDefaultProgramState() {
    return GLProgramState::getOrCreateWithGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp));
}

bool GLRenderer::glReady() const {
    return GLContext::hasContext();
}

// Enters the command in two lists: _owned decides how long it lives, _queue when it runs. The
// commands this renderer makes must come through here, as the base queue frees nothing.
void GLRenderer::own(GLRenderCommand* command) {
    _owned.emplace_back(command);
    addCommand(command);
}

// Empty input returns before findBatch and append, which both need at least one quad. A null state
// is replaced before the search, so such quads can batch with others that use the default state.
void GLRenderer::addQuads(Texture2D* texture, GLProgramState* state, const BlendFunc& blend, float globalZ,
                          const V3F_C4B_T2F_Quad* quads, std::size_t count, const Node* source) {
    if (!texture || !quads || count == 0) return;
    if (!state) state = getDefaultProgramState();
    QuadCommand* cmd = findBatch(texture, state, blend, globalZ, quads, count);
    if (!cmd) {
        cmd = new QuadCommand(texture, state, blend, globalZ);
        own(cmd);
        _lastQuads = cmd;
    }
    cmd->append(quads, count, source);
}

// Searches from the newest command backwards. Say plate A, label A, then plate B are queued: B
// doesn't fit the label batch, but if it overlaps none of its quads it may pass it and join the
// plates. Label B then fits the last batch at once.
QuadCommand* GLRenderer::findBatch(Texture2D* texture, GLProgramState* state, const BlendFunc& blend,
                                   float globalZ, const V3F_C4B_T2F_Quad* quads, std::size_t count) const {
    // A join must keep the batch within 16-bit indices: 16384 quads of 4 vertices use indices 0 to
    // 65535.
    auto fits = [&](const QuadCommand* c) {
        return c->matches(texture, state, blend, globalZ) && c->quads.size() + count <= kMaxQuadsPerDraw;
    };
    // The usual case, settled without working out any boxes. The batch must still be at the back
    // of the queue: after a scissor or target command, joining it would move the quads across that
    // command.
    if (_lastQuads && !_queue.empty() && _queue.back() == _lastQuads) {
        if (fits(_lastQuads)) return _lastQuads;
    }
    // Further back only across batches of quads: targets, scissors and custom commands keep their
    // place in the order.
    const QuadCommand::Bounds added = QuadCommand::Bounds::of(quads, count);
    std::size_t tested = 0;
    for (std::size_t n = 0; n < kLookBackCommands && n < _queue.size(); ++n) {
        auto* g = dynamic_cast<GLRenderCommand*>(_queue[_queue.size() - 1 - n]);
        // A custom command fails the cast and other kinds fail the test; both end the search,
        // because quads must not move to the other side of them.
        if (!g || g->getKind() != GLRenderCommand::Kind::QUADS) return nullptr;
        auto* c = static_cast<QuadCommand*>(g);
        // Checked before the overlap test because joining c draws the new quads after c's own, so
        // overlapping those is harmless. Only batches that are passed over need to be clear of
        // them.
        if (fits(c)) return c;
        // The new quads would be drawn before this batch: none of its quads may be under them.
        if (c->anyOverlaps(added, tested) || tested > kLookBackQuads) return nullptr;
    }
    return nullptr;
}

void GLRenderer::pushScissor(const Rect& worldRect) {
    own(new ScissorCommand(GLRenderCommand::Kind::SCISSOR_BEGIN, worldRect));
}

void GLRenderer::popScissor() {
    own(new ScissorCommand(GLRenderCommand::Kind::SCISSOR_END, Rect::kZero));
}

void GLRenderer::queueBeginTarget(RenderTexture* target, bool clear, const Color4F& color) {
    auto* c = new TargetCommand(GLRenderCommand::Kind::BEGIN_TARGET, target);
    c->clear = clear;
    c->color = color;
    own(c);
}

void GLRenderer::queueEndTarget(RenderTexture* target) {
    own(new TargetCommand(GLRenderCommand::Kind::END_TARGET, target));
}

void GLRenderer::queueSaveTarget(RenderTexture* target, const std::string& path) {
    auto* c = new TargetCommand(GLRenderCommand::Kind::SAVE_TARGET, target);
    c->path = path;
    own(c);
}

// The scissor test is turned off first because glClear obeys it and would leave the area outside
// the rectangle uncleared.
void GLRenderer::clearScreen() {
    if (!glReady()) return;
    GLContext* c = GLContext::getCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, c->getFramebuffer());
    glViewport(0, 0, c->getWidth(), c->getHeight());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Both lists are swapped out before anything runs, so a custom command can queue more work without
// disturbing the loop; that work waits for the next pass.
void GLRenderer::render() {
    std::vector<RenderCommand*> batch;
    batch.swap(_queue);
    std::vector<std::unique_ptr<GLRenderCommand>> owned;
    owned.swap(_owned);
    // The last batch has left the queue and will be freed, so later quads must not join it.
    _lastQuads = nullptr;
    // Stability keeps begin, draws and end in queue order at equal z. Target and scissor commands
    // keep z 0, so they enclose only work that is also queued at z 0.
    std::stable_sort(batch.begin(), batch.end(), [](RenderCommand* a, RenderCommand* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    });
    _drawCalls = 0;
    _targets.clear();
    TargetState screen;
    if (GLContext* c = GLContext::getCurrent()) {
        screen.fbo = c->getFramebuffer();
        screen.viewport[2] = c->getWidth();
        screen.viewport[3] = c->getHeight();
    }
    screen.projection = getScreenProjection();
    // The screen stays at the bottom for the whole pass, so the hooks can use _targets.back()
    // without checking.
    _targets.push_back(screen);
    if (glReady()) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        glViewport(0, 0, screen.viewport[2], screen.viewport[3]);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Resets the remembered blend, so the first batch with any other blend sets it in GL
        // instead of trusting what an earlier pass left.
        _currentBlend = BlendFunc{0, 0};
    }
    for (RenderCommand* c : batch) {
        // GL commands have an empty execute and need the renderer passed to run; the rest go
        // through the runCustom hook.
        if (auto* g = dynamic_cast<GLRenderCommand*>(c)) {
            g->run(*this);
        } else {
            runCustom(c);
        }
        ++_executed;
    }
    // Commands are freed here, after every one has run: what they retained goes with them.
}

void GLRenderer::runCustom(RenderCommand* command) {
    command->execute();
}

// Makes the buffers anew for each context generation and grows the index buffer when a batch needs
// more. Indices depend only on a quad's position in the batch, so they are reused between draws.
void GLRenderer::ensureBuffers(std::size_t quads) {
    if (_buffersGeneration != GLContext::getGeneration()) {
        // Buffers of a lost context are gone with it.
        _vbo = _ibo = 0;
        _iboQuads = 0;
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        _buffersGeneration = GLContext::getGeneration();
    }
    if (quads > _iboQuads) {
        // Starts at 2048 quads, so small batches that grow a little don't cause an upload each
        // time.
        std::size_t n = std::max<std::size_t>(quads, std::min<std::size_t>(kMaxQuadsPerDraw, 2048));
        std::vector<unsigned short> idx(n * 6);
        for (std::size_t i = 0; i < n; ++i) {
            // Each quad becomes two triangles of the same winding: quad 0 gives 0, 1, 2 and 3, 2,
            // 1 (bl, br, tl and tr, tl, br), and quad 1 the same plus 4.
            auto b = static_cast<unsigned short>(i * 4);
            unsigned short* o = &idx[i * 6];
            o[0] = b;
            o[1] = static_cast<unsigned short>(b + 1);
            o[2] = static_cast<unsigned short>(b + 2);
            o[3] = static_cast<unsigned short>(b + 3);
            o[4] = static_cast<unsigned short>(b + 2);
            o[5] = static_cast<unsigned short>(b + 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned short)),
                     idx.data(), GL_STATIC_DRAW);
        _iboQuads = n;
    }
}

namespace {

// Whether any quad reaches into the target's clip space.
bool anyQuadInView(const std::vector<V3F_C4B_T2F_Quad>& quads, const Mat4& projection) {
    for (const V3F_C4B_T2F_Quad& q : quads) {
        // The start values lie outside the -1..1 range on the wrong side, so they can't cause a
        // false hit: if all corners are right of x = 2, minX stays 2 and the quad is still
        // rejected.
        float minX = 2, maxX = -2, minY = 2, maxY = -2;
        for (const V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            float p[3];
            projection.transformPoint(v->x, v->y, v->z, p);
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        // Compares the box, not single corners, so a quad larger than the target counts even with
        // every corner outside. Merely touching an edge does not count.
        if (maxX > -1.f && minX < 1.f && maxY > -1.f && minY < 1.f) return true;
    }
    return false;
}

}  // namespace

void GLRenderer::drawQuads(QuadCommand& cmd) {
    if (!glReady() || cmd.quads.empty() || !cmd.state) return;
    // A picture not on the GPU yet whose quads all lie outside the target would show nothing: it
    // is not drawn, so its decode and upload wait until it first comes into view (a strip's
    // icons beyond the screen's edge).
    if (!cmd.texture->isUploaded() && !anyQuadInView(cmd.quads, _targets.back().projection)) return;
    // Comes after the view test, as binding is what would bring the picture to the GPU. If the
    // texture or the program cannot be set up, the batch is skipped and not counted as a draw
    // call.
    if (!cmd.texture->bind()) return;
    // The vertices are already in world coordinates, so the current target's projection is the
    // only matrix needed.
    if (!cmd.state->apply(_targets.back().projection.m)) return;
    if (cmd.blend != _currentBlend) {
        glBlendFunc(cmd.blend.src, cmd.blend.dst);
        _currentBlend = cmd.blend;
    }
    ensureBuffers(cmd.quads.size());
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Replaces the buffer's whole contents, so the batch's vertices start at 0, as the shared
    // indices expect.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cmd.quads.size() * sizeof(V3F_C4B_T2F_Quad)),
                 cmd.quads.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          bufferOffset(offsetof(V3F_C4B_T2F, x)));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          bufferOffset(offsetof(V3F_C4B_T2F, r)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          bufferOffset(offsetof(V3F_C4B_T2F, u)));
    // With an index buffer bound, the null pointer means offset 0 in it.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.quads.size() * 6), GL_UNSIGNED_SHORT, nullptr);
    ++_drawCalls;
}

// Only the innermost rectangle is set, since beginScissor has already cut it to the ones around
// it.
void GLRenderer::applyScissor(const TargetState& state) {
    if (state.scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = state.scissors.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::lround(r.origin.x)), static_cast<GLint>(std::lround(r.origin.y)),
              static_cast<GLsizei>(std::lround(r.size.width)),
              static_cast<GLsizei>(std::lround(r.size.height)));
}

// Example: on a 1080-pixel-wide viewport showing 540 units, x = 135 projects to -0.5, and (-0.5 +
// 1) * 0.5 * 1080 gives pixel 270.
void GLRenderer::beginScissor(const Rect& worldRect) {
    TargetState& t = _targets.back();
    // Design units of this target to its framebuffer pixels.
    float a[3], b[3];
    t.projection.transformPoint(worldRect.getMinX(), worldRect.getMinY(), 0, a);
    t.projection.transformPoint(worldRect.getMaxX(), worldRect.getMaxY(), 0, b);
    auto px = [&t](float ndc) { return t.viewport[0] + (ndc + 1.f) * 0.5f * t.viewport[2]; };
    auto py = [&t](float ndc) { return t.viewport[1] + (ndc + 1.f) * 0.5f * t.viewport[3]; };
    // The corners are put in order again because a projection may flip an axis, which would make
    // the size negative.
    float x0 = std::min(px(a[0]), px(b[0])), x1 = std::max(px(a[0]), px(b[0]));
    float y0 = std::min(py(a[1]), py(b[1])), y1 = std::max(py(a[1]), py(b[1]));
    Rect r(x0, y0, x1 - x0, y1 - y0);
    if (!t.scissors.empty()) r = intersect(t.scissors.back(), r);
    t.scissors.push_back(r);
    // The stack is kept even without a context, because the recorder reads the resulting rectangle
    // from it.
    if (glReady()) applyScissor(t);
}

// Goes back to the enclosing rectangle, or turns clipping off when none is left. An end without a
// begin in this target does nothing.
void GLRenderer::endScissor() {
    TargetState& t = _targets.back();
    if (t.scissors.empty()) return;
    t.scissors.pop_back();
    if (glReady()) applyScissor(t);
}

// The new entry starts with no scissors, so rectangles opened outside do not clip drawing into the
// texture.
void GLRenderer::beginTarget(RenderTexture* target, bool clear, const Color4F& color) {
    TargetState s;
    target->targetMapping(s.projection, s.viewport);
    s.fbo = target->bindFramebuffer();
    // Pushed before the early return, so that endTarget finds an entry to pop even when there is
    // no framebuffer.
    _targets.push_back(s);
    if (!glReady() || !s.fbo) return;
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glDisable(GL_SCISSOR_TEST);
    if (clear) {
        glClearColor(color.r, color.g, color.b, color.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GLRenderer::endTarget(RenderTexture*) {
    // The screen's entry is never popped, so an end without a begin leaves the stack usable.
    if (_targets.size() <= 1) return;
    _targets.pop_back();
    if (!glReady()) return;
    const TargetState& s = _targets.back();
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    // beginTarget switched the scissor test off, so the outer target's rectangle has to be set
    // again here.
    applyScissor(s);
}

// Runs at its place in the queue, so the picture holds what was drawn into the target before this
// command. Failures are only logged; the pass goes on.
void GLRenderer::saveTarget(RenderTexture* target, const std::string& path) {
    std::vector<unsigned char> rgba;
    if (!target->readPixels(rgba)) {
        log("RenderTexture: nothing to save to %s (no GL context)", path.c_str());
        return;
    }
    Image img;
    const int w = static_cast<int>(target->getContentSize().width);
    const int h = static_cast<int>(target->getContentSize().height);
    if (!img.initWithRawData(rgba.data(), rgba.size(), w, h, 8) || !img.saveToFile(path)) {
        log("RenderTexture: cannot save %s", path.c_str());
    }
    // The read-back rebinds; go back to the target being drawn.
    if (glReady()) glBindFramebuffer(GL_FRAMEBUFFER, _targets.back().fbo);
}

// --- the recorder ---

std::vector<const RecordingRenderer::Target*> RecordingRenderer::targetsOf(const RenderTexture* rt) const {
    // The pointers lead into _record and are valid only until another target is recorded or the
    // record is cleared.
    std::vector<const Target*> out;
    for (const Target& t : _record)
        if (t.renderTexture == rt) out.push_back(&t);
    return out;
}

// Opens a screen entry if none is open, for instance after clearRecord. _open holds indices, as
// pointers would dangle when _record grows.
RecordingRenderer::Target& RecordingRenderer::current() {
    if (_open.empty()) {
        _record.emplace_back();
        _open.push_back(_record.size() - 1);
    }
    return _record[_open.back()];
}

// The screen's entry must exist before the base class runs the commands, since their hooks write
// to the open target.
void RecordingRenderer::render() {
    // Each pass starts on the screen.
    _open.clear();
    _record.emplace_back();
    _open.push_back(_record.size() - 1);
    GLRenderer::render();
}

void RecordingRenderer::drawQuads(QuadCommand& command) {
    Target& t = current();
    char line[64];
    std::snprintf(line, sizeof line, "quads %zu tex %u", command.quads.size(),
                  command.texture ? command.texture->getId() : 0u);
    t.commands.emplace_back(line);
    t.drawnNodes.insert(t.drawnNodes.end(), command.sources.begin(), command.sources.end());
}

void RecordingRenderer::beginTarget(RenderTexture* target, bool clear, const Color4F& color) {
    // Also pushes the target's state, which the base beginScissor needs to turn design units into
    // this texture's pixels.
    GLRenderer::beginTarget(target, clear, color);  // keeps the mapping for scissors
    Target t;
    t.renderTexture = target;
    t.cleared = clear;
    t.clearColor = color;
    _record.push_back(t);
    // From here the log goes to this entry until endTarget; the outer target then continues in its
    // old entry, not a new one.
    _open.push_back(_record.size() - 1);
}

void RecordingRenderer::endTarget(RenderTexture* target) {
    GLRenderer::endTarget(target);
    // Keeps the pass's first entry, the screen, open in the same way as the base class's stack.
    if (_open.size() > 1) _open.pop_back();
}

// Only the path is noted; no pixels are read and no file is written.
void RecordingRenderer::saveTarget(RenderTexture*, const std::string& path) {
    current().commands.push_back("save " + path);
}

void RecordingRenderer::beginScissor(const Rect& worldRect) {
    // The base call has to come first: it pushes the rectangle read below. The log therefore shows
    // framebuffer pixels after cutting to outer rectangles, not the design units passed in.
    GLRenderer::beginScissor(worldRect);
    const Rect& r = _targets.back().scissors.back();
    char line[96];
    std::snprintf(line, sizeof line, "scissor %g %g %g %g", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    current().commands.emplace_back(line);
}

void RecordingRenderer::endScissor() {
    GLRenderer::endScissor();
    current().commands.emplace_back("scissor end");
}

void RecordingRenderer::runCustom(RenderCommand* command) {
    // Logged before it runs, so the entry goes to the target that was open at that moment.
    current().commands.emplace_back("custom");
    command->execute();
}

}  // namespace engine
