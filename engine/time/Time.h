#pragma once
// Game time and real time of the running engine. Game time advances by the real frame
// time multiplied by the global time scale; real ("unscaled") time ignores the scale.
// Headless runs use a fixed step of 1/60 s for both clocks, windowed runs the real clock.
namespace engine {

struct TimeState {
    float Scale = 1.f;
    float DeltaTime = 0.f;
    float UnscaledDeltaTime = 0.f;
    double GameTime = 0.0;
    double RealTime = 0.0;
    long long FrameCount = 0;
    int TargetFrameRate = 60;
    bool FixedStep = true;
    float Step = 1.f / 60.f;
};

class Time {
public:
    static float Scale();
    static void SetScale(float scale); // clamped at 0
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double Now();     // game seconds since start
    static double RealNow(); // real seconds since start
    static long long FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static TimeState& State();
};

} // namespace engine
