/*
 * Drives the game frame by frame: it advances the clocks, feeds in script commands and input, runs
 * objects and systems in a fixed order, and ends with destruction, scene switch and the preference
 * write. Run, Advance, Frame and UnseenFrame all go through RunFrame, while SkipIdleFrames moves
 * the clocks over frames in which nothing is due. The script's position, its accumulated delay and
 * the screenshots waiting for the render carry over between calls. Quit only sets a flag, so the
 * current frame still finishes. Script failures are counted and become the exit code when nothing
 * else set one.
 */
#include "engine/app/Engine.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/storage/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

Engine::Engine(EngineConfig config) : Settings(std::move(config)) {
    // Every run can play sound: silently until the game opens the device.
    AddSystem<AudioSystem>(false);
    Services.TimeData.FixedStep = Settings.Headless;
    Services.Screen.Width = Settings.Width;
    Services.Screen.Height = Settings.Height;
    Random::Seed(Settings.Seed);
    if (!Settings.DataDir.empty()) {
        // A folder that cannot be made is logged and the run goes on.
        if (auto r = FileSystem::CreateDirectories(Settings.DataDir); !r) Log::Error(r.Error());
    }
    Services.App.Description = Settings.App;
    Application::SetPaths(Settings.DataDir, Settings.ResourcesDir.empty() ? Settings.App.ResourcesDir : Settings.ResourcesDir);
    if (!Settings.DataDir.empty()) Services.Prefs.Open(FileSystem::Join(Settings.DataDir, "preferences.json"));
    if (!Settings.RecordFile.empty()) {
        // A failed open leaves the stream in its error state, which makes RecordKey and
        // RecordClick skip their writes for the whole run.
        Recorder.open(Settings.RecordFile, std::ios::trunc);
        if (!Recorder) Log::Error("--record: cannot write " + Log::Quote(Settings.RecordFile));
        else Recorder << "# recorded input: seconds verb arguments\n";
    }
}

Engine::~Engine() {
    // Tear the world down while the engine's services still exist.
    Services.Objects.Clear();
    // The objects are gone by now, so none of them is torn down after the systems it may use.
    Systems.clear();
    Services.Prefs.Flush(); // what the last frame and the teardown changed
}

void Engine::Quit(int exitCode) {
    QuitFlag = true;
    Code = exitCode;
}

// Press and release arrive together at one point, so the tap is complete within a single frame and
// cannot turn into a drag.
void Engine::InjectTap(Vec2 pixel) {
    Services.InputState.Pointer({PointerEvent::Kind::Down, pixel});
    Services.InputState.Pointer({PointerEvent::Kind::Up, pixel});
}

void Engine::RecordKey(const std::string& key) {
    // Stamped with the same real clock that RunScriptCommands compares script times with, so a
    // replay runs the line at the matching moment.
    if (Recorder) Recorder << InputScript::FormatTime(Time::RealNow()) << " key " << key << "\n";
}

void Engine::RecordClick(Vec2 pixel) {
    if (!Recorder) return;
    // The recording must replay: a point the script parser would refuse is left out.
    if (!InputScript::IsPixelCoordinate(pixel.X) || !InputScript::IsPixelCoordinate(pixel.Y)) {
        Log::Warning("--record: a click at a point off any screen is not recorded");
        return;
    }
    Recorder << InputScript::FormatTime(Time::RealNow()) << " click " << static_cast<int>(pixel.X) << " "
             << static_cast<int>(pixel.Y) << "\n";
}

// Runs one script line. A line that cannot be carried out is logged and counted but does not stop
// the script; Run turns the count into exit code 3.
void Engine::RunCommand(const ScriptCommand& cmd) {
    auto failed = [&](const std::string& why) {
        ++Failures;
        Log::Error("input script line " + std::to_string(cmd.Line) + " (" + cmd.Verb + "): " + why);
    };
    if (cmd.Verb == "quit") {
        // The loop in RunScriptCommands does not look at the flag, so other lines due this frame
        // still run.
        Quit(0);
    } else if (cmd.Verb == "key") {
        Services.InputState.PressKey(cmd.Args[0]);
        // Script input is recorded as well, so a run that replays one script can write another.
        RecordKey(cmd.Args[0]);
    } else if (cmd.Verb == "click") {
        if (cmd.Numbers.size() != 2) return failed("a click needs two pixel coordinates");
        Vec2 pixel{static_cast<float>(cmd.Numbers[0]), static_cast<float>(cmd.Numbers[1])};
        InjectTap(pixel);
        RecordClick(pixel);
    } else if (cmd.Verb == "tap") {
        if (!TapHandler) return failed("this run has no UI to tap");
        if (auto error = TapHandler(cmd.Args[0]); !error.empty()) failed(error);
    } else if (cmd.Verb == "send") {
        const std::string& target = cmd.Args[0];
        auto dot = target.find('.');
        // For "Shop.Open" the type is "Shop" and the method "Open".
        std::string type = target.substr(0, dot), method = target.substr(dot + 1);
        Component* c = Services.Objects.FindComponentByTypeName(type);
        if (!c) return failed("no live " + Log::Quote(type));
        if (!c->CallMethod(method)) failed(Log::Quote(type) + " has no method " + Log::Quote(method));
    } else if (cmd.Verb == "focus") {
        Application::SetPaused(cmd.Args[0] == "lost");
    } else if (cmd.Verb == "shot") {
        if (!ScreenshotHandler) return failed("this run draws nothing to take a screenshot of");
        if (auto shot = ScreenshotHandler(cmd.Args[0]); !shot) failed(shot.Error());
    }
}

// Called again each frame while a wait line is next in the script. The first call notes the start,
// and the one that returns true clears it for the next wait. A timeout also lets the script go on,
// but counts as a failure.
bool Engine::WaitOver(const ScriptCommand& cmd) {
    constexpr double kLongestWait = 60; // seconds of the machine's time
    // Measured on the machine's clock because headless frames do not sleep: their 60 game seconds
    // could pass long before a web request has an answer.
    const double machine =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // A talk may go on in a request started a frame or two after the last one's answer (a
    // timed sequence's next step): the script goes on once the web has been quiet a while.
    constexpr int kQuietFrames = 10;
    if (!WaitingSince) {
        WaitingSince = machine;
        QuietFrames = 0;
    }
    const bool forNet = cmd.Args[0] == "net";
    bool answered = false;
    if (forNet) {
        // One frame with a request in flight starts the count again, so nine quiet frames, a new
        // request and its answer need ten more.
        QuietFrames = Services.Web.InFlight() == 0 ? QuietFrames + 1 : 0;
        answered = QuietFrames >= kQuietFrames;
    } else {
        answered = GameObject::FindByPath(cmd.Args[0], false) != nullptr;
    }
    if (!answered && machine - *WaitingSince < kLongestWait) return false;
    if (!answered) {
        ++Failures;
        const std::string why = forNet ? std::to_string(Services.Web.InFlight()) + " web requests still had no answer"
                                       : cmd.Args[0] + " was still not active";
        Log::Error("input script line " + std::to_string(cmd.Line) + " (wait): " + why + " after " +
                   std::to_string(static_cast<int>(kLongestWait)) + " s");
    }
    WaitingSince.reset();
    // Shifts the later lines by the time lost. A wait written for 2.0 s and released at 5.5 s
    // gives a delay of 3.5, so a line written for 3.0 s runs at 6.5 s. Taking the maximum keeps
    // the delay from shrinking.
    ScriptDelay = std::max(ScriptDelay, Time::RealNow() - cmd.Time);
    return true;
}

// Called twice a frame: before the updates with false, to run the lines that are due, and after
// rendering with true, to take the screenshots those lines asked for.
void Engine::RunScriptCommands(bool shots) {
    if (shots) {
        // The entries point into Settings.Script, which must therefore not change while the engine
        // runs.
        auto due = std::move(PendingShots);
        PendingShots.clear();
        for (auto* cmd : due) RunCommand(*cmd);
        return;
    }
    // Keys pressed by the script last frame are released now.
    for (const auto& key : std::vector<std::string>(Services.InputState.KeysPressedThisFrame())) Services.InputState.ReleaseKey(key);
    const double now = Time::RealNow();
    // Lines run strictly in file order: one that is not yet due holds back those after it. The
    // small tolerance keeps rounding in the summed clock from delaying a line by a frame.
    while (NextCommand < Settings.Script.size() &&
           Settings.Script[NextCommand].Time + ScriptDelay <= now + 1e-9) {
        const auto& cmd = Settings.Script[NextCommand];
        // Returning before the index moves makes the next frame ask the same wait line again.
        if (cmd.Verb == "wait" && !WaitOver(cmd)) return;
        ++NextCommand;
        // Held until this frame has been rendered, so the picture shows the effect of the commands
        // run before it.
        if (cmd.Verb == "shot") PendingShots.push_back(&cmd);
        else if (cmd.Verb != "wait") RunCommand(cmd);
    }
}

void Engine::Frame(std::optional<float> realDelta) { RunFrame(realDelta, false); }

void Engine::UnseenFrame(bool posesFirst) { RunFrame(std::nullopt, true, posesFirst); }

// Plays one frame. An unseen one leaves out physics, late updates and rendering and runs the
// cheaper animation pass; everything else happens in the same order, so timers and events fall in
// the same frames.
void Engine::RunFrame(std::optional<float> realDelta, bool unseen, bool posesFirst) {
    if (PosesBehind && (!unseen || posesFirst)) {
        // Where the unseen frames left everything, before this frame's physics or updates read it.
        for (auto& s : Systems) s->CatchUp();
        PosesBehind = false;
    }
    // Once set, this stays set until a catch-up. After two unseen frames the next seen one calls
    // CatchUp once; an unseen frame with posesFirst also catches up, then sets the flag again for
    // its own animation pass.
    PosesBehind = PosesBehind || unseen;
    auto& ts = Services.TimeData;
    ts.UnscaledDeltaTime = realDelta ? *realDelta : ts.Step;
    // Only game time is scaled: at a scale of 0 it stands still while real time, which the script
    // and --quit-after use, keeps running.
    ts.DeltaTime = ts.UnscaledDeltaTime * ts.Scale;
    ts.GameTime += ts.DeltaTime;
    ts.RealTime += ts.UnscaledDeltaTime;
    ++ts.FrameCount;

    Application::ReapOpeners();
    Services.InputState.BeginFrame();
    // Commands come before the updates, so a key pressed by the script is seen by game code in
    // this same frame.
    RunScriptCommands(false);
    for (auto& s : Systems) s->PollEvents();
    Services.Web.Poll();

    Services.Objects.RunStarts();
    if (!unseen)
        for (auto& s : Systems) s->Physics(ts.DeltaTime);
    Services.Objects.RunUpdates();
    Services.Objects.RunDelayedCalls();
    Services.Objects.RunCoroutines();
    Services.Scenes.StepAsync();
    for (auto& s : Systems) unseen ? s->AnimateUnseen(ts.DeltaTime) : s->Animate(ts.DeltaTime);
    if (!unseen) {
        Services.Objects.RunLateUpdates();
        for (auto& s : Systems) s->Render();
    }
    RunScriptCommands(true);
    for (auto& s : Systems) s->EndFrame();
    // Destroyed objects are removed only after updates, rendering and EndFrame have finished with
    // them, and a pending scene switch follows once no object code is running.
    Services.Objects.FlushDestroyed();
    Services.Scenes.ApplyPending();
    // The frame's preference changes, destructions' included, in one write.
    Services.Prefs.Flush();

    // Passing the current code keeps an exit code that was already set.
    if (Settings.QuitAfter >= 0 && ts.RealTime + 1e-9 >= Settings.QuitAfter) Quit(Code);
}

// Works in two stages. First it only asks questions and returns 0, with the clocks unchanged, if
// anything could happen in the next frame; then it finds how many frames are free and advances all
// clocks by that number.
int Engine::SkipIdleFrames(int most, const std::function<bool(double)>& mayReach) {
    // Only headless runs have a step known in advance. A run with a time limit is not skipped at
    // all, because the limit is checked in RunFrame.
    if (!Settings.Headless || most <= 0 || QuitFlag || Settings.QuitAfter >= 0) return 0;
    if (NextCommand < Settings.Script.size() || !PendingShots.empty()) return 0;
    const auto& input = Services.InputState;
    if (!input.KeysPressedThisFrame().empty() || !input.PointerEvents().empty()) return 0;
    if (Services.Web.InFlight() > 0 || !Services.Scenes.Idle()) return 0;
    // Objects and systems each lower this shared horizon to the earliest time at which they may
    // act.
    IdleHorizon horizon;
    if (!Services.Objects.IdleUntil(horizon)) return 0;
    for (const auto& s : Systems)
        if (!s->IdleUntil(horizon)) return 0;

    auto& ts = Services.TimeData;
    const float unscaled = ts.Step;
    const float dt = unscaled * ts.Scale;
    // How far the systems and the clocks allow, asked for a few frames first and for four
    // times more while they allow all: a long look-ahead is only paid for by a long skip.
    int frames = 0;
    // For a most of 100 the look-ahead is 16, then 64, then 100 frames. It ends as soon as fewer
    // frames are allowed than were asked for.
    for (int want = std::min(most, 16);; want = std::min(most, want * 4)) {
        int allowed = want;
        for (const auto& s : Systems) {
            // Each system is asked about no more frames than the ones before it allowed, so the
            // smallest answer wins.
            allowed = std::min(allowed, s->IdleFrames(dt, unscaled, allowed));
            if (allowed <= 0) break;
        }
        // The clocks are summed frame by frame, as the frames would sum them.
        int clocks = 0;
        for (double game = ts.GameTime, real = ts.RealTime; clocks < allowed; ++clocks) {
            game += dt;
            real += unscaled;
            // The frame that would reach the horizon is not counted, so it gets played: if the
            // fortieth frame reaches it, 39 are skipped.
            if (horizon.Reached(game, real) || (mayReach && !mayReach(game))) break;
        }
        frames = std::min(allowed, clocks);
        if (frames < want || want == most) break;
    }
    if (frames <= 0) return 0;
    // Added one step at a time, since a single multiplication rounds differently and could move a
    // later event to another frame.
    for (int i = 0; i < frames; ++i) {
        ts.GameTime += dt;
        ts.RealTime += unscaled;
    }
    ts.UnscaledDeltaTime = unscaled;
    ts.DeltaTime = dt;
    ts.FrameCount += frames;
    Services.Objects.SkipFrames(dt, unscaled, frames);
    for (const auto& s : Systems)
        s->SkipFrames(dt, unscaled, frames);
    // Skipped frames count as unseen ones, so the next seen frame brings the poses up to date.
    PosesBehind = true;
    return frames;
}

void Engine::Advance(double seconds) {
    // The margin keeps a rounding error in the summed clock from costing one frame too many.
    const double end = Time::RealNow() + seconds - 1e-9;
    while (Time::RealNow() < end && !QuitFlag) Frame();
}

// Headless frames follow each other without a pause, each one fixed step long. With a window, a
// frame gets the measured time since the last one and then sleeps for what is left of its budget.
int Engine::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // Frame code reports failures as results; an exception that still escapes one is a bug,
    // which ends the run with its reason and a failing exit code instead of an abort.
    try {
        while (!QuitFlag) {
            if (Settings.Headless) {
                Frame();
                continue;
            }
            const auto frameStart = Clock::now();
            float dt = std::chrono::duration<float>(frameStart - last).count();
            last = frameStart;
            dt = std::min(dt, 0.1f); // a stall must not turn into a jump
            Frame(dt);
            // The lower bound of 1 prevents a division by zero. At a target of 50 the budget is 20
            // ms, so a frame that took 5 ms sleeps for about 15.
            const auto budget = std::chrono::duration<double>(1.0 / std::max(1, Time::TargetFrameRate()));
            const auto spent = Clock::now() - frameStart;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("The game stopped on an unexpected error in frame ") +
                   std::to_string(Time::FrameCount()) + ": " + e.what());
        return 1;
    } catch (...) {
        Log::Error("The game stopped on an unexpected error in frame " + std::to_string(Time::FrameCount()));
        return 1;
    }
    // A code already set by Quit wins over the count of script failures.
    if (Failures > 0 && Code == 0) Code = 3;
    return Code;
}

} // namespace engine
