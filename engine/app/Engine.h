#pragma once
// The main loop. It owns the run's context (every service: world, time, scenes, input,
// preferences, screen; engine/core/Context.h) and the backends plugged in as systems, and
// runs the input script. One frame runs:
//   input and script commands -> web requests -> starts -> physics -> updates -> delayed calls and timed
//   sequences -> background scene loads -> animation -> late updates -> render ->
//   screenshots -> end-of-frame destruction and scene switch.
#include "engine/app/AppDescription.h"
#include "engine/app/InputScript.h"
#include "engine/core/Context.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/object/Component.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct EngineConfig {
    AppDescription App; // the game's description, from the command line
    bool Headless = true;
    std::string DataDir;      // persistent data directory (created when missing)
    std::string ResourcesDir; // shipped resources
    std::uint64_t Seed = 12345;
    std::vector<ScriptCommand> Script;
    std::string RecordFile;
    double QuitAfter = -1; // seconds of real time; < 0 runs until quit
    int Width = 1280, Height = 720;
};

// A backend plugged into the frame (renderer, audio, physics, animation, UI input).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PollEvents() {}
    virtual void Physics(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    // The animation pass of an unseen frame: clocks, transitions and events only, the pose
    // later in CatchUp. A system that cannot split its pass animates in full.
    virtual void AnimateUnseen(float dt) { Animate(dt); }
    // Before the first frame after unseen ones: bring what they left out up to date.
    virtual void CatchUp() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // Skipping empty unseen frames (Engine::SkipIdleFrames). Whether this system's hooks do
    // nothing in the coming unseen frames, until the clocks in `horizon` (which it lowers to
    // when they may act); the default, false, keeps every frame played while it is plugged in.
    virtual bool IdleUntil(IdleHorizon& /*horizon*/) const { return false; }
    // How many of the next `most` unseen frames, of `dt` game and `unscaledDt` real seconds
    // each, do no more in this system than advance its clocks.
    virtual int IdleFrames(float /*dt*/, float /*unscaledDt*/, int most) { return most; }
    // Advances those clocks over `frames` skipped frames, exactly as that many frames would.
    virtual void SkipFrames(float /*dt*/, float /*unscaledDt*/, int /*frames*/) {}
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();

    // Runs frames until Quit (or --quit-after); returns the exit code.
    int Run();
    // One frame. Headless runs advance both clocks by the fixed step; `realDelta` overrides it.
    void Frame(std::optional<float> realDelta = std::nullopt);
    // A headless frame nobody looks at: the same clocks, updates, delayed calls, sequences,
    // animator clocks and events as Frame, but no physics step, no late updates, no poses and
    // no drawing. The next Frame first writes the poses the animators stand at; so does this
    // one with `posesFirst`, for updates that read positions. Only for runs whose results
    // depend on no body's motion and no late update (a bot's numbers, not a picture).
    void UnseenFrame(bool posesFirst = false);
    // Skips up to `most` unseen frames in which provably nothing happens: no input, script line,
    // web request, start, delayed call, timed wait or scene switch is due, every updating
    // component and every system declares it idle, and the animators only advance their clocks.
    // The clocks, the frame count and every animator's clock end exactly where that many
    // UnseenFrame calls would leave them, so everything due after comes in the same frame.
    // `mayReach(gameTime)` false stops before a frame ending at that game time (a caller's
    // time limit). Returns the frames skipped, 0 when the next frame must be played.
    int SkipIdleFrames(int most, const std::function<bool(double)>& mayReach = {});
    // Runs frames for `seconds` of real time at the fixed step (tests).
    void Advance(double seconds);
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return QuitFlag; }
    int ExitCode() const { return Code; }

    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        Systems.push_back(std::move(s));
        return ref;
    }
    template <typename T>
    T* FindSystem() const {
        for (auto& s : Systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    const EngineConfig& Config() const { return Settings; }
    bool IsHeadless() const { return Settings.Headless; }

    // Hooks the UI and renderer provide for input-script verbs; each returns an error text or "".
    std::function<std::string(const std::string& path)> TapHandler;
    std::function<Status(const std::string& file)> ScreenshotHandler;
    // A recorded tap at a pixel (input-script `click` and the recorder).
    void InjectTap(Vec2 pixel);
    // Called by backends for real input so --record can write it.
    void RecordKey(const std::string& key);
    void RecordClick(Vec2 pixel);

    // Made first and ended last: every system and object lives inside it.
    Context Services;

private:
    void RunFrame(std::optional<float> realDelta, bool unseen, bool posesFirst = false);
    void RunScriptCommands(bool shots);
    void RunCommand(const ScriptCommand& cmd);
    // Whether a `wait` line lets the script go on this frame.
    bool WaitOver(const ScriptCommand& cmd);

    EngineConfig Settings;
    std::vector<std::unique_ptr<EngineSystem>> Systems;
    struct Provision {
        explicit Provision(Engine& engine) : Owner(engine) { engine.Services.Provide(engine); }
        ~Provision() { Owner.Services.Withdraw(Owner); }
        Engine& Owner;
    };
    std::size_t NextCommand = 0;
    // Game seconds the script has stood still on `wait` lines; later lines run that much later.
    double ScriptDelay = 0;
    // The machine's time a `wait` line began holding the script (steady clock, seconds).
    std::optional<double> WaitingSince;
    int QuietFrames = 0; // frames in a row without a web request in flight, while waiting
    bool PosesBehind = false; // unseen frames left the poses where the last full frame put them
    std::vector<const ScriptCommand*> PendingShots;
    std::ofstream Recorder;
    bool QuitFlag = false;
    int Code = 0;
    int Failures = 0;
    Provision Provided{*this};
};

} // namespace engine
