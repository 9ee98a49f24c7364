#pragma once
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavorin::platform {

using Json = nlohmann::ordered_json;

struct Event {
  std::string name;
  Json payload;
};

// Backend events to the page. Each listener (an open /events stream, or a test)
// has its own queue; a slow listener cannot block the emitter, it loses its
// oldest events past the queue limit instead.
class EventBus {
 public:
  class Subscription {
   public:
    std::optional<Event> next(std::chrono::milliseconds wait);
    void close();
    bool closed() const;

   private:
    friend class EventBus;
    mutable std::mutex mu;
    std::condition_variable cv;
    std::deque<Event> queue;
    bool is_closed = false;
  };

  std::shared_ptr<Subscription> subscribe();
  void emit(const std::string& name, Json payload);
  void close_all();
  std::size_t listener_count();

 private:
  std::mutex mu_;
  std::vector<std::weak_ptr<Subscription>> subs_;
};

}  // namespace tavorin::platform
