#pragma once

// The engine's base and the game's logic are built without the layers above them.
#ifdef PULO_ENGINE_FREE
#error "engine-free code includes the director"
#endif

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class TransitionScene;

// The frame loop and the scene stack.
//
// Frame: (1) dt, below the float epsilon jump to 7; (2) poll input; (3) scheduler pass unless
// paused; (4) set_render_mode(isRenderPauseEffective()); (5) when g_render_mode != 0 only the pending scene
// switch is done; (6) clear, pending switch, visit (the running scene, then the notification node),
// render pass, frame count, swap; (7) drain the autorelease pool.
//
// Scene requests (replace, push, pop) are carried out at the next switch. A second request before
// that switch is refused with a log. A request made while a transition runs is held and issued
// when it has ended; further ones are refused.
class Director : public Ref {
public:
    static constexpr const char* kEventComeToForeground = "event_come_to_foreground";

    static Director* getInstance();
    // Ends every scene and frees the director (tests and shut-down).
    static void destroyInstance();

    GLView* getOpenGLView() const { return _view; }
    void setOpenGLView(GLView* view);

    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;

    // Paces the desktop runner; ignored headless.
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    // The director owns the renderer; a GL back end replaces the headless one here.
    void setRenderer(Renderer* renderer);
    // Not owned; the rendering layer installs its cache.
    TextureCache* getTextureCache() const { return _textureCache; }
    void setTextureCache(TextureCache* cache) { _textureCache = cache; }

    // Null before the first switch; the transition scene while one runs.
    Scene* getRunningScene() const { return _runningScene; }

    // A node above every scene (the desktop's ads): drawn after the running scene in each drawn
    // frame, running from when it is set until it is replaced or the director ends, whatever the
    // scene changes. Retained; null removes it.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode; }
    // The stack entry beneath the top; null with fewer than two.
    Scene* getPreviousScene() const;
    const std::vector<Scene*>& getSceneStack() const { return _sceneStack; }
    bool isInTransition() const { return _transition != nullptr; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Replaces the top as replaceScene does and drops every scene beneath it (cleaned up at once:
    // a push has already exited them), so the new scene is the stack's only entry.
    void replaceAllScenes(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // Pops the top; `makeTransition` wraps the new top (the incoming scene).
    void popSceneWithTransition(const std::function<TransitionScene*(Scene* incoming)>& makeTransition);
    template <class T>
    void popSceneWithTransition(float duration) {
        popSceneWithTransition([duration](Scene* s) -> TransitionScene* { return T::create(duration, s); });
    }

    // While stopped the loop runs nothing; after the restart the next dt is 0.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return !_invalid; }

    // The director's own pause (skips the scheduler pass); distinct from renderPaused.
    void pause() { _paused = true; }
    void resume() { _paused = false; }
    bool isPaused() const { return _paused; }

    // At the next frame: ends and cleans up every scene and stops the loop.
    void end() { _purgeRequested = true; }
    bool isEnded() const { return _ended; }

    // One frame with the time since the last one measured by the clock.
    void mainLoop();
    // One frame with the given dt (seconds).
    void mainLoop(float dt);

    unsigned int getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    // Raised by screens with nothing moving: the Java side stops continuous drawing.
    bool renderPaused = false;
    // Reasons to draw whatever renderPaused says, whoever has them: a popup on screen, a render
    // texture waiting for the next render pass. Nested.
    void holdDrawing() { ++_drawingHolds; }
    void releaseDrawing();
    int getDrawingHolds() const { return _drawingHolds; }
    // At least one drawn frame even while rendering pauses: the window was exposed or restored,
    // or the GL surface was made anew, and what it shows must be drawn again.
    void requestDrawnFrame() { _drawnFrameRequested = true; }
    // renderPaused, unless a hold or a drawn-frame request says otherwise: what the Java side is
    // told each frame.
    bool isRenderPauseEffective() const {
        return renderPaused && _drawingHolds == 0 && !_drawnFrameRequested;
    }

    // Called by a transition when its slide has run.
    void transitionFinished(TransitionScene* transition);

private:
    Director();
    ~Director() override;
    // After the GL context was re-created: rebuilds the built-in programs, then dispatches
    // kEventComeToForeground so the game rebuilds its own.
    void handleContextRecreated();
    int _contextListener = 0;

    struct Switch {
        enum class Kind { NONE, PLAIN, TRANSITION_START, TRANSITION_END };
        Kind kind = Kind::NONE;
        Scene* incoming = nullptr;  // retained
        Scene* outgoing = nullptr;  // retained
        bool cleanupOutgoing = false;
        TransitionScene* transition = nullptr;  // retained
    };

    enum class Request { ACCEPT, HOLD, REFUSE };
    Request checkRequest(const char* what);
    void setSwitch(Scene* incoming, Scene* outgoing, bool cleanupOutgoing);
    void doSwitch();
    void dropUnusedTextures();
    void purge();

    GLView* _view = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;

    std::vector<Scene*> _sceneStack;         // retained
    Scene* _runningScene = nullptr;          // retained
    Node* _notificationNode = nullptr;       // retained
    TransitionScene* _transition = nullptr;  // the running transition (not retained extra)
    Switch _pending;
    bool _transitionOutgoingCleanup = false;
    Scene* _transitionOutgoing = nullptr;  // retained while the slide runs
    std::function<void()> _heldRequest;

    double _animationInterval = 1.0 / 60.0;
    bool _invalid = false;
    bool _nextDeltaTimeZero = false;
    bool _paused = false;
    bool _purgeRequested = false;
    // A scene left the stack: once the frame's pool has drained, the pictures only it showed go.
    bool _dropUnusedTextures = false;
    bool _ended = false;
    unsigned int _totalFrames = 0;
    float _deltaTime = 0.f;
    std::chrono::steady_clock::time_point _lastTime;
    bool _hasLastTime = false;
    int _drawingHolds = 0;
    bool _drawnFrameRequested = false;
};

}  // namespace engine
