/*
 * Hands an emitted event to the queue of each open subscription, where readers take it with a
 * timed wait. The bus holds subscribers weakly, so dropping the shared pointer ends a subscription
 * and the next emit prunes its entry.
 */
#include "platform/events.h"

namespace tavorin::platform {

namespace {
constexpr std::size_t kQueueLimit = 1000;
}

std::optional<Event> EventBus::Subscription::next(std::chrono::milliseconds wait) {
  std::unique_lock lk(mu);
  cv.wait_for(lk, wait, [&] { return !queue.empty() || is_closed; });
  // Events queued before a close are still handed out; none means an empty queue after the wait
  // ran out or the subscription closed.
  if (queue.empty()) return std::nullopt;
  Event e = std::move(queue.front());
  queue.pop_front();
  return e;
}

void EventBus::Subscription::close() {
  {
    std::lock_guard lk(mu);
    is_closed = true;
  }
  cv.notify_all();
}

bool EventBus::Subscription::closed() const {
  std::lock_guard lk(mu);
  return is_closed;
}

std::shared_ptr<EventBus::Subscription> EventBus::subscribe() {
  auto s = std::make_shared<Subscription>();
  std::lock_guard lk(mu_);
  subs_.push_back(s);
  return s;
}

void EventBus::emit(const std::string& name, Json payload) {
  std::vector<std::shared_ptr<Subscription>> live;
  {
    std::lock_guard lk(mu_);
    std::vector<std::weak_ptr<Subscription>> keep;
    for (auto& w : subs_)
      if (auto s = w.lock(); s && !s->closed()) {
        live.push_back(s);
        keep.push_back(w);
      }
    subs_.swap(keep);
  }
  // Delivery runs outside the bus lock, so events of two simultaneous emits may reach two
  // listeners in different orders.
  for (auto& s : live) {
    {
      std::lock_guard lk(s->mu);
      // At 1000 waiting events the oldest goes first, which keeps the queue at the limit after the
      // push.
      if (s->queue.size() >= kQueueLimit) s->queue.pop_front();
      s->queue.push_back({name, payload});
    }
    s->cv.notify_all();
  }
}

void EventBus::close_all() {
  std::vector<std::shared_ptr<Subscription>> live;
  {
    std::lock_guard lk(mu_);
    for (auto& w : subs_)
      if (auto s = w.lock()) live.push_back(s);
    subs_.clear();
  }
  for (auto& s : live) s->close();
}

std::size_t EventBus::listener_count() {
  std::lock_guard lk(mu_);
  std::size_t n = 0;
  for (auto& w : subs_)
    if (auto s = w.lock(); s && !s->closed()) ++n;
  return n;
}

}  // namespace tavorin::platform
