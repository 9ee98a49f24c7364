import { describe, expect, test } from "vitest";
import {
  filterNotifications,
  notificationKind,
  notificationTarget,
  oldestExpiryDays,
  paging,
  parseLastSync,
  rangeText,
  rowTimeLabel,
  syncTimeLabel,
} from "./logic";
import type { Notification } from "../../lib/api/types";

const row = (over: Partial<Notification>): Notification => ({
  id: "n",
  notificationType: "general",
  title: "",
  body: "",
  data: null,
  isRead: false,
  createdAt: 0,
  ...over,
});

describe("notification kinds", () => {
  test.each([
    ["spv_sync_stale", "reminder", "SPV e-Factura"],
    ["SPV_MESSAGE", "notification", "ANAF · e-Factura"],
    ["auto_submit_failed", "error", "ANAF · e-Factura"],
    ["invoice_validated", "receipt", "ANAF · e-Factura"],
    ["cert_expiring", "reminder", "SPV e-Factura"],
    ["sync_done", "system", "SPV e-Factura"],
    ["received_invoice", "notification", "SPV e-Factura"],
    // REJECT is tested before VALID, so a rejected validation is an error.
    ["validation_rejected", "error", "ANAF · e-Factura"],
  ])("%s is %s from %s", (type, label, sender) => {
    const kind = notificationKind(type);
    expect(kind.label).toBe(label);
    expect(kind.sender).toBe(sender);
  });
});

describe("filtering", () => {
  const rows = [
    row({ id: "a", title: "Factură VALIDATĂ", isRead: true }),
    row({ id: "b", body: "Mesaj nou din SPV" }),
    row({ id: "c", notificationType: "cert_expiring" }),
  ];
  test.each([
    ["all", "", ["a", "b", "c"]],
    ["unread", "", ["b", "c"]],
    ["all", "  validată ", ["a"]],
    ["all", "spv", ["b"]],
    ["unread", "CERT", ["c"]],
    ["unread", "validată", []],
  ] as const)("tab %s, search %j", (tab, search, ids) => {
    expect(filterNotifications(rows, tab, search).map((r) => r.id)).toEqual(ids);
  });
});

describe("paging", () => {
  test.each([
    // count, chosen page, current, range, numbers
    [200, 9, 9, "161–180", [6, 7, 8, 9, 10]],
    [45, 1, 1, "1–20", [1, 2, 3]],
    [200, 1, 1, "1–20", [1, 2, 3, 4, 5]],
    [200, 10, 10, "181–200", [6, 7, 8, 9, 10]],
    [200, 5, 5, "81–100", [3, 4, 5, 6, 7]],
    [21, 2, 2, "21", [1, 2]],
    [0, 1, 1, "0", [1]],
    // A page beyond the end (rows went away) falls back to the last.
    [25, 7, 2, "21–25", [1, 2]],
  ])("%i rows, page %i", (count, chosen, current, range, numbers) => {
    const p = paging(count, chosen);
    expect(p.page).toBe(current);
    expect(rangeText(p)).toBe(range);
    expect(p.numbers).toEqual(numbers);
  });
});

describe("times", () => {
  const now = new Date(2026, 4, 20, 15, 30, 0).getTime() / 1000;
  test("row labels follow the calendar day", () => {
    expect(rowTimeLabel(now - 30, now, "ro")).toEqual({ key: "minutesAgo", count: 1 });
    expect(rowTimeLabel(now - 59 * 60, now, "ro")).toEqual({ key: "minutesAgo", count: 59 });
    expect(rowTimeLabel(now - 2 * 3600 - 5, now, "ro")).toEqual({ key: "hoursAgo", count: 2 });
    const yesterday = new Date(2026, 4, 19, 9, 5).getTime() / 1000;
    expect(rowTimeLabel(yesterday, now, "ro")).toEqual({ key: "yesterdayAt", time: "09:05" });
    const older = new Date(2026, 0, 3, 12, 0).getTime() / 1000;
    expect(rowTimeLabel(older, now, "ro")).toEqual({ key: "date", text: "03.01.2026" });
    expect(syncTimeLabel(now - 60, now, "ro")).toEqual({ key: "todayAt", time: "15:29" });
  });

  test("just after midnight, an hour-old message is yesterday's", () => {
    const justAfter = new Date(2026, 4, 20, 0, 10).getTime() / 1000;
    expect(rowTimeLabel(justAfter - 1800, justAfter, "ro")).toEqual({ key: "yesterdayAt", time: "23:40" });
  });

  test("expiry of the oldest message", () => {
    expect(oldestExpiryDays([], now)).toBeNull();
    expect(oldestExpiryDays([row({ createdAt: now }), row({ createdAt: now - 59.5 * 86400 })], now)).toBe(1);
    expect(oldestExpiryDays([row({ createdAt: now - 61 * 86400 })], now)).toBe(-1);
  });

  test.each([
    ["1797328800", 1797328800],
    ["0", null],
    ["", null],
    ["abc", null],
    ["12.5", null],
    [null, null],
  ])("last_sync_at %j", (value, want) => {
    expect(parseLastSync(value)).toBe(want);
  });
});

describe("targets", () => {
  test.each([
    ['{"entityType":"invoice","entityId":"i1"}', { to: "/invoices/$id", id: "i1" }],
    ['{"entityType":"received","entityId":"r1"}', { to: "/received/$id", id: "r1" }],
    ['{"entityType":"invoice","entityId":7}', null],
    ['{"entityType":"contact","entityId":"x"}', null],
    ["spv_msg_12345", { to: "/received" }],
    ["{not json", null],
    [null, null],
  ])("data %j", (data, want) => {
    expect(notificationTarget(data)).toEqual(want);
  });
});
