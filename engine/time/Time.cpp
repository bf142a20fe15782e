/*
 * Reads and adjusts the clock values held by the current Context, so each call acts on whichever
 * context is current.
 */
#include "engine/time/Time.h"

#include "engine/core/Context.h"

#include <algorithm>

namespace engine {

TimeState& Time::State() { return Context::Current().TimeData; }
float Time::Scale() { return State().Scale; }
// With 0 as the first argument, a NaN scale also becomes 0.
void Time::SetScale(float scale) { State().Scale = std::max(0.f, scale); }
float Time::DeltaTime() { return State().DeltaTime; }
float Time::UnscaledDeltaTime() { return State().UnscaledDeltaTime; }
double Time::Now() { return State().GameTime; }
double Time::RealNow() { return State().RealTime; }
long long Time::FrameCount() { return State().FrameCount; }
int Time::TargetFrameRate() { return State().TargetFrameRate; }
// Passing 0 or -1 stores 60.
void Time::SetTargetFrameRate(int fps) { State().TargetFrameRate = fps > 0 ? fps : 60; }

} // namespace engine
