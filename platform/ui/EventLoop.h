// The model's side of the loop: posted events, timer scheduling and handler dispatch.
// Posted events and timers are delivered only from the loop, never while a handler runs;
// an exception escaping an outermost handler is shown by Application->HandleException.
#pragma once

#include <cstdint>
#include <functional>

class TTimer;

namespace platform {

// Queues fn; the loop delivers it after the running handler has returned, in posting order.
void Post(std::function<void()> fn);
// Whether posted events wait.
bool HasPending();
// Called by a backend's loop: delivers the posted events, then the timers that are due
// (each at most once per call). Does nothing while a handler runs. True when anything ran.
bool ProcessPending();
// Delivers the posted events only (no timers). True when anything ran.
bool ProcessPosted();
// Fires the timers due at NowMs(). True when one fired.
bool FireDueTimers();
// Milliseconds until the next timer is due (0 when one is due now), -1 when none runs.
std::int64_t MillisecondsToNextTimer();

// Runs a handler for a user action. When no other handler of the same loop level runs, an
// exception escaping it is shown (Application->HandleException) and swallowed; inside another
// handler it propagates to that one.
void Dispatch(const std::function<void()>& handler);
// For the backends' User... entry points: a user action that arrives while a handler runs (a
// native toolkit may deliver events inside a call that waits) is posted and delivered after it;
// otherwise it is dispatched at once.
void DispatchUser(std::function<void()> handler);
// Number of handlers running in the current loop level.
int HandlerDepth();

// A nested (modal) loop level: handlers run inside it catch their own exceptions again.
class NestedLoop {
 public:
  NestedLoop();
  ~NestedLoop();
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;

 private:
  int savedDepth_;
};

// Internal: timers register themselves here.
void RegisterTimer(TTimer* timer);
void UnregisterTimer(TTimer* timer);
// Drops every posted event and timer registration (a test's fresh start).
void ResetEventLoop();

}  // namespace platform
