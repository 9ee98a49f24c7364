// The rules of the notifications inbox that need no React: kinds, filtering, paging,
// time labels and where a notification leads.

import type { Notification } from "../../lib/api/types";
import { formatDate } from "../../lib/format";
import { searchKey } from "../../lib/searchText";

export type KindLabel = "error" | "receipt" | "reminder" | "system" | "notification";
export type ChipClass = "late" | "paid" | "wait" | "sent";
export type NotificationKind = { sender: string; avatar: string; chip: ChipClass; icon: string; label: KindLabel };

const ANAF = { sender: "ANAF · e-Factura", avatar: "AN" };
const SPV = { sender: "SPV e-Factura", avatar: "SP" };

// First match wins: a stale-sync notice is a reminder, not a system message.
const KIND_RULES: [needles: string[], kind: NotificationKind][] = [
  [["REJECT", "FAIL", "ERROR"], { ...ANAF, chip: "late", icon: "warning", label: "error" }],
  [["VALID", "ACCEPT", "RECIPIS"], { ...ANAF, chip: "paid", icon: "check", label: "receipt" }],
  [["STALE", "WARN", "EXPIR"], { ...SPV, chip: "wait", icon: "clock", label: "reminder" }],
  [["SYNC"], { ...SPV, chip: "sent", icon: "sync", label: "system" }],
  [["IMPORT", "RECEIV"], { ...SPV, chip: "sent", icon: "send", label: "notification" }],
];
const OTHER_KIND: NotificationKind = { ...ANAF, chip: "sent", icon: "send", label: "notification" };

export function notificationKind(type: string): NotificationKind {
  const upper = type.toUpperCase();
  for (const [needles, kind] of KIND_RULES) if (needles.some((n) => upper.includes(n))) return kind;
  return OTHER_KIND;
}

export function filterNotifications(rows: readonly Notification[], tab: "all" | "unread", search: string): Notification[] {
  const needle = searchKey(search.trim());
  return rows.filter((row) => {
    if (tab === "unread" && row.isRead) return false;
    if (needle === "") return true;
    return [row.title, row.body, row.notificationType].some((field) => searchKey(field).includes(needle));
  });
}

export const PAGE_SIZE = 20;

export type Paging = { pages: number; page: number; first: number; last: number; numbers: number[] };

export function paging(count: number, chosen: number): Paging {
  const pages = Math.max(1, Math.ceil(count / PAGE_SIZE));
  const page = Math.min(chosen, pages);
  const first = count === 0 ? 0 : (page - 1) * PAGE_SIZE + 1;
  const last = Math.min(count, page * PAGE_SIZE);
  const from = Math.max(1, Math.min(page - 2, pages - 4));
  const to = Math.min(pages, from + 4);
  const numbers: number[] = [];
  for (let n = from; n <= to; n++) numbers.push(n);
  return { pages, page, first, last, numbers };
}

/** "first–last", a single number when both are equal, 0 when nothing is shown. */
export function rangeText(p: Paging): string {
  if (p.first === 0) return "0";
  return p.first === p.last ? String(p.first) : `${p.first}–${p.last}`;
}

const DAY = 86_400;

/** Days until the oldest loaded notification is 60 days old (null for an empty list). */
export function oldestExpiryDays(rows: readonly Notification[], nowSecs: number): number | null {
  if (rows.length === 0) return null;
  const oldest = Math.min(...rows.map((r) => r.createdAt));
  return Math.ceil((oldest + 60 * DAY - nowSecs) / DAY);
}

function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}


export type TimeLabel =
  | { key: "minutesAgo" | "hoursAgo"; count: number }
  | { key: "yesterdayAt" | "todayAt"; time: string }
  | { key: "date"; text: string };

/** Which calendar day `secs` falls on, seen from `nowSecs`, in local time. */
function dayOf(secs: number, nowSecs: number): "today" | "yesterday" | "other" {
  const when = new Date(secs * 1000);
  const now = new Date(nowSecs * 1000);
  if (sameDay(when, now)) return "today";
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  return sameDay(when, yesterday) ? "yesterday" : "other";
}

function clock(secs: number, language: string): string {
  return new Date(secs * 1000).toLocaleTimeString(language, { hour: "2-digit", minute: "2-digit" });
}

export function rowTimeLabel(createdAt: number, nowSecs: number, language: string): TimeLabel {
  const diff = nowSecs - createdAt;
  const day = dayOf(createdAt, nowSecs);
  if (day === "today" && diff < 3_600) return { key: "minutesAgo", count: Math.max(1, Math.floor(diff / 60)) };
  if (day === "today") return { key: "hoursAgo", count: Math.floor(diff / 3_600) };
  if (day === "yesterday") return { key: "yesterdayAt", time: clock(createdAt, language) };
  return { key: "date", text: formatDate(createdAt, language) };
}

export function syncTimeLabel(lastSync: number, nowSecs: number, language: string): TimeLabel {
  const day = dayOf(lastSync, nowSecs);
  if (day === "today") return { key: "todayAt", time: clock(lastSync, language) };
  if (day === "yesterday") return { key: "yesterdayAt", time: clock(lastSync, language) };
  return { key: "date", text: formatDate(lastSync, language) };
}

/** A stored `last_sync_at` counts only as a whole number above 0. */
export function parseLastSync(value: unknown): number | null {
  if (typeof value !== "string" || !/^\d+$/.test(value.trim())) return null;
  const n = Number(value.trim());
  return Number.isSafeInteger(n) && n > 0 ? n : null;
}

export type Target = { to: "/invoices/$id" | "/received/$id"; id: string } | { to: "/received" } | null;

/** Where opening a notification leads; null means it stays on the inbox. */
export function notificationTarget(data: string | null | undefined): Target {
  if (data == null || data === "") return null;
  try {
    const parsed: unknown = JSON.parse(data);
    if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)) {
      const { entityType, entityId } = parsed as Record<string, unknown>;
      if (typeof entityType === "string" && typeof entityId === "string") {
        if (entityType === "invoice") return { to: "/invoices/$id", id: entityId };
        if (entityType === "received") return { to: "/received/$id", id: entityId };
      }
    }
  } catch {
    // Not JSON: the text forms below still apply.
  }
  return data.startsWith("spv_msg_") ? { to: "/received" } : null;
}
