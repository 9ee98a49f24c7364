// What a row of the users list shows, apart from the markup.

import type { User } from "../../lib/api/types";

export const ROLES = ["admin", "contabil", "operator", "viewer"] as const;

export type UserStatus = "locked" | "active" | "inactive";

/** A lock still running wins over the active flag, so it shows on deactivated accounts too. */
export function userStatus(user: Pick<User, "isActive" | "lockedUntil">, nowSecs: number): UserStatus {
  if (user.lockedUntil != null && user.lockedUntil > nowSecs) return "locked";
  return user.isActive ? "active" : "inactive";
}

/** dd.mm.yyyy in local time, or null when the account never signed in. */
export function lastLoginDate(lastLogin: number | null | undefined): string | null {
  if (lastLogin == null || lastLogin === 0) return null;
  const d = new Date(lastLogin * 1000);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${d.getFullYear()}`;
}

export const ROLE_COLOURS: Record<string, string> = {
  admin: "var(--accent)",
  contabil: "#4caf50",
  operator: "#ff9800",
  viewer: "var(--text-dim)",
};
