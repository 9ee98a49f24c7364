// Sign-in and the session, and the administrator's user accounts.

import { command } from "./entry";

/** The signed-in user as the session knows it. */
export type SessionUser = { id: string; username: string; role: string };

export type AuthStatus = { authenticated: boolean; needsSetup: boolean; currentUser: SessionUser | null };

export type User = {
  id: string;
  username: string;
  role: string;
  isActive: boolean;
  failedAttempts?: number;
  lockedUntil: number | null;
  createdAt?: number;
  lastLogin: number | null;
};

export type CreateUserInput = { username: string; password: string; role: string };
export type UpdateUserInput = { role?: string; isActive?: boolean };

export const auth = {
  status: command("auth_status").as<() => AuthStatus>(),
  setupAdmin: command("auth_setup_admin(username, password)").as<(username: string, password: string) => SessionUser>(),
  login: command("auth_login(username, password)").as<(username: string, password: string) => SessionUser>(),
  logout: command("auth_logout").as<() => null>(),
  listUsers: command("list_users").as<() => User[]>(),
  createUser: command("create_user(input)").as<(input: CreateUserInput) => User>(),
  updateUser: command("update_user(userId, input)").as<(userId: string, input: UpdateUserInput) => User>(),
  resetPassword: command("reset_password(userId, newPassword)").as<(userId: string, newPassword: string) => null>(),
} as const;
