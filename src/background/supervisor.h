#pragma once
// The background tasks' life: the supervisor that keeps each task's `run`
// going, and the ready-made runs that time a task's `pass` (daily at a local
// time, every period, or with a pause between passes).
//
// A task registers its pass and a run built from it, in its own file:
//
//   const hooks::TaskRegistrar kCertExpiry({.name = "check_certificate_expiry", .order = 30,
//       .pass = cert_expiry_pass,
//       .run = background::daily("check_certificate_expiry", 9, 0, cert_expiry_pass)});
//
// Every wait goes through the program clock (virtual in tests) and ends with
// `Cancelled` when the program stops.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "state/app.h"
#include "state/hooks.h"

namespace tavorin::background {

// Start order of the supervised tasks (`hooks::BackgroundTask::order`).
inline constexpr int kOrderPoll = 10;             // poll_submitted_invoices
inline constexpr int kOrderSpv = 20;              // sync_spv_messages
inline constexpr int kOrderCertExpiry = 30;       // check_certificate_expiry
inline constexpr int kOrderAuditCleanup = 40;     // cleanup_audit_log
inline constexpr int kOrderArchiveCheck = 50;     // archive_check
inline constexpr int kOrderTokenRefresh = 60;     // refresh_expiring_tokens
inline constexpr int kOrderRecurring = 70;        // generate_recurring
inline constexpr int kOrderContractExpiry = 80;   // check_contract_expiry

// Thrown out of a wait when the program stops; it ends the supervisor.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "the program is stopping"; }
};

using Pass = std::function<std::int64_t(App&)>;
using Run = std::function<void(App&)>;

// Keeps `task.run` going: a run that returns is logged at WARN, one that
// throws (a panic: anything but Cancelled) at ERROR with the count of panics
// so far; both start again after `task.restart_delay` on the program clock.
// Ends when a run throws Cancelled or the program stops; answers the panic
// count (saturating at its maximum).
std::uint32_t supervise_task(App& app, const hooks::BackgroundTask& task);

// Waits on the program clock; throw Cancelled when the program stops first.
void wait_for(App& app, std::chrono::nanoseconds d);
void wait_until_daily(App& app, unsigned hour, unsigned minute);

// One pass of a task, its failures logged ("Background pass failed", with
// the task and the error) and swallowed; Cancelled passes through. Answers
// the pass's count, none after a failure.
std::optional<std::int64_t> run_pass(App& app, const std::string& task, const Pass& pass);

// Ready-made runs (each never returns; it ends by Cancelled):
// wait for the next hour:minute local (daily timer rules), run the pass, again.
Run daily(std::string task, unsigned hour, unsigned minute, Pass pass);
// the pass at once, then every `period` (an interval whose first tick is immediate).
Run every(std::string task, std::chrono::seconds period, Pass pass);
// wait `pause`, run the pass, again: the pause counts from the end of a pass.
Run paused(std::string task, std::chrono::seconds pause, Pass pass);

}  // namespace tavorin::background
