#pragma once
#include <memory>
#include <mutex>

#include "db/pool.h"
#include "state/session.h"

namespace tavorin {

// The one shared state of the process, registered once start-up has opened and
// migrated the database. Absent for the whole run when that failed.
struct AppState {
  db::PoolPtr pool;
  // Serialises the use and refresh of ANAF OAuth tokens; guards no data.
  std::shared_ptr<std::mutex> token_refresh_lock = std::make_shared<std::mutex>();
  std::shared_ptr<Session> session = std::make_shared<Session>();
};

}  // namespace tavorin
