// Posted events, timers and handler dispatch.
#include "platform/ui/EventLoop.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ExtCtrls.h"

namespace platform {

namespace {

// State shared by the functions below: queued events, registered timers (not owned) and depth, the
// number of handlers running at the current loop level. While depth is above 0, ProcessPosted and
// FireDueTimers deliver nothing.
struct LoopState {
  std::deque<std::function<void()>> posted;
  std::vector<TTimer*> timers;
  int depth = 0;
};

LoopState& State() {
  static LoopState state;
  return state;
}

bool Registered(TTimer* timer) {
  auto& timers = State().timers;
  return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

}  // namespace

void Post(std::function<void()> fn) {
  State().posted.push_back(std::move(fn));
  CurrentBackend().Wake();
}

bool HasPending() { return !State().posted.empty(); }

bool ProcessPosted() {
  LoopState& state = State();
  if (state.depth > 0) return false;
  bool any = false;
  // What is posted while these run waits for the next call.
  size_t count = state.posted.size();
  // The queue is tested again because a handler may run a nested loop that drains it; each event
  // is popped before it runs, so that loop can't deliver it twice.
  while (count-- > 0 && !state.posted.empty()) {
    std::function<void()> fn = std::move(state.posted.front());
    state.posted.pop_front();
    Dispatch(fn);
    any = true;
  }
  return any;
}

bool FireDueTimers() {
  LoopState& state = State();
  if (state.depth > 0) return false;
  std::int64_t now = CurrentBackend().NowMs();
  std::vector<TTimer*> due;
  for (TTimer* t : state.timers)
    if (t->Running() && t->DueAt() <= now) due.push_back(t);
  // Earliest due first; the stable sort keeps registration order for timers due at the same
  // moment.
  std::stable_sort(due.begin(), due.end(),
                   [](const TTimer* a, const TTimer* b) { return a->DueAt() < b->DueAt(); });
  bool any = false;
  for (TTimer* t : due) {
    // An earlier handler may have stopped or freed it.
    if (!Registered(t) || !t->Running() || t->DueAt() > now) continue;
    Dispatch([t, now] { t->Fire(now); });
    any = true;
  }
  return any;
}

bool ProcessPending() {
  bool posted = ProcessPosted();
  bool timers = FireDueTimers();
  // Events posted by the timers are delivered in the same turn.
  bool more = ProcessPosted();
  return posted || timers || more;
}

std::int64_t MillisecondsToNextTimer() {
  std::int64_t best = -1;
  std::int64_t now = CurrentBackend().NowMs();
  for (TTimer* t : State().timers) {
    if (!t->Running()) continue;
    std::int64_t wait = t->DueAt() - now;
    // An overdue timer counts as 0, which keeps -1 free to mean that none runs.
    if (wait < 0) wait = 0;
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

void Dispatch(const std::function<void()>& handler) {
  LoopState& state = State();
  bool outermost = state.depth == 0;
  ++state.depth;
  try {
    handler();
  } catch (...) {
    // Depth drops before the exception is shown, so the failed handler no longer blocks delivery
    // if showing the message runs the loop.
    --state.depth;
    if (!outermost) throw;
    Application->HandleException(std::current_exception());
    return;
  }
  --state.depth;
}

void DispatchUser(std::function<void()> handler) {
  if (State().depth > 0) {
    Post(std::move(handler));
    return;
  }
  Dispatch(handler);
}

int HandlerDepth() { return State().depth; }

// Saves the depth and starts at 0, so delivery, blocked by the handler that opened the modal run,
// works again inside it; the destructor restores the count that this handler's Dispatch will
// decrement.
NestedLoop::NestedLoop() : savedDepth_(State().depth) { State().depth = 0; }
NestedLoop::~NestedLoop() { State().depth = savedDepth_; }

void RegisterTimer(TTimer* timer) {
  // TTimer::Restart registers on every change, so a timer already listed is not added twice.
  if (!Registered(timer)) State().timers.push_back(timer);
  CurrentBackend().Wake();
}

void UnregisterTimer(TTimer* timer) {
  auto& timers = State().timers;
  timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

void ResetEventLoop() {
  State().posted.clear();
  State().timers.clear();  // timers still alive register again when they are next changed
  State().depth = 0;
}

}  // namespace platform
