import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { useAuthStore } from "../../lib/store";
import { Dialog, TextInput, dimText, tableStyle, tdStyle, thStyle, useFormMutation } from "../parts";
import { lastLoginDate, ROLE_COLOURS, ROLES, userStatus } from "../users/userRows";
import type { User } from "../../lib/api/types";

// Fixed texts that stay the same in every language.
const CANCEL = "Anulare";
const OWN_MARK = "(tu)";

function useRoleLabel() {
  const { t } = useTranslation();
  return (role: string) => t(`auth.roles.${role}`, { defaultValue: role });
}

export function RoleBadge({ role }: { role: string }) {
  const label = useRoleLabel();
  const colour = ROLE_COLOURS[role] ?? "var(--text-dim)";
  return (
    <span
      data-testid="role-badge"
      style={{
        display: "inline-block",
        padding: "1px 8px",
        borderRadius: 999,
        fontSize: 11,
        fontWeight: 600,
        color: colour,
        background: `color-mix(in srgb, ${colour} 10%, transparent)`,
        border: `1px solid color-mix(in srgb, ${colour} 35%, transparent)`,
      }}
    >
      {label(role)}
    </span>
  );
}

export function UsersPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const roleLabel = useRoleLabel();
  const me = useAuthStore((s) => s.currentUser);
  const [createOpen, setCreateOpen] = useState(false);
  const [resetFor, setResetFor] = useState<string | null>(null);
  const users = useQuery({ queryKey: queryKeys.auth.users, queryFn: () => api.auth.listUsers() });
  const refresh = () => void queryClient.invalidateQueries({ queryKey: queryKeys.auth.users });

  const changeRole = useMutation({
    mutationFn: ({ id, role }: { id: string; role: string }) => api.auth.updateUser(id, { role }),
    onSuccess: refresh,
    onError: (error) => notify.error(errorText(error)),
  });
  const toggleActive = useMutation({
    mutationFn: (user: User) => api.auth.updateUser(user.id, { isActive: !user.isActive }),
    onSuccess: refresh,
    onError: (error) => notify.error(errorText(error)),
  });

  function onToggle(user: User) {
    if (me?.id === user.id) {
      notify.error(t("auth.users.adminCannotDeactivateSelf"));
      return;
    }
    toggleActive.mutate(user);
  }

  const list = users.data ?? [];
  const now = Math.floor(Date.now() / 1000);
  return (
    <section className="page" data-testid="users-page">
      <div style={{ display: "flex", alignItems: "flex-start", gap: 12 }}>
        <div style={{ flex: 1 }}>
          <h2 className="page-title">{t("auth.users.title")}</h2>
          <p style={dimText}>{t("auth.users.sub")}</p>
        </div>
        <button type="button" className="btn primary" onClick={() => setCreateOpen(true)}>
          {"+ "}
          {t("auth.users.addUser")}
        </button>
      </div>
      {users.isPending ? (
        <p style={dimText}>{t("shared.common.loading")}</p>
      ) : list.length === 0 ? (
        <p style={dimText}>{t("auth.users.noUsers")}</p>
      ) : (
        <div className="card" style={{ padding: 0, overflow: "auto" }}>
          <table style={tableStyle}>
            <thead>
              <tr>
                <th style={thStyle}>{t("auth.users.username")}</th>
                <th style={thStyle}>{t("auth.users.role")}</th>
                <th style={thStyle}>{t("auth.users.status")}</th>
                <th style={thStyle}>{t("auth.users.lastLogin")}</th>
                <th style={thStyle}>{t("auth.users.actions")}</th>
              </tr>
            </thead>
            <tbody>
              {list.map((user) => {
                const own = me?.id === user.id;
                const status = userStatus(user, now);
                const last = lastLoginDate(user.lastLogin);
                return (
                  <tr key={user.id} data-testid="user-row" data-username={user.username}>
                    <td style={tdStyle}>
                      <strong>{user.username}</strong>
                      {own && <span style={{ color: "var(--accent)", marginLeft: 6 }}>{OWN_MARK}</span>}
                    </td>
                    <td style={tdStyle}>
                      <span style={{ display: "inline-flex", alignItems: "center", gap: 8 }}>
                        <RoleBadge role={user.role} />
                        {!own && (
                          <select
                            className="input"
                            aria-label={t("auth.users.role")}
                            style={{ width: "auto", height: 26, fontSize: 12 }}
                            value={user.role}
                            onChange={(e) => changeRole.mutate({ id: user.id, role: e.target.value })}
                          >
                            {ROLES.map((role) => (
                              <option key={role} value={role}>
                                {roleLabel(role)}
                              </option>
                            ))}
                          </select>
                        )}
                      </span>
                    </td>
                    <td style={tdStyle} data-testid="user-status">
                      {status === "locked" ? (
                        <span style={{ color: "var(--danger)" }}>{t("auth.users.locked")}</span>
                      ) : status === "active" ? (
                        <span style={{ color: "#4caf50" }}>{t("auth.users.active")}</span>
                      ) : (
                        <span style={{ color: "var(--text-dim)" }}>{t("auth.users.inactive")}</span>
                      )}
                    </td>
                    <td style={tdStyle} className="mono">
                      {last ?? t("auth.users.never")}
                    </td>
                    <td style={tdStyle}>
                      <span style={{ display: "inline-flex", gap: 6 }}>
                        <button type="button" className="btn" disabled={toggleActive.isPending} onClick={() => setResetFor(user.id)}>
                          {t("auth.users.resetPwd")}
                        </button>
                        {!own && (
                          <button
                            type="button"
                            className="btn"
                            disabled={toggleActive.isPending}
                            style={{ color: user.isActive ? "var(--danger)" : "#4caf50" }}
                            onClick={() => onToggle(user)}
                          >
                            {user.isActive ? t("auth.users.deactivate") : t("auth.users.activate")}
                          </button>
                        )}
                      </span>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {createOpen && <CreateUserDialog onClose={() => setCreateOpen(false)} onCreated={refresh} />}
      {resetFor !== null && <ResetPasswordDialog userId={resetFor} onClose={() => setResetFor(null)} />}
    </section>
  );
}

function CreateUserDialog({ onClose, onCreated }: { onClose: () => void; onCreated: () => void }) {
  const { t } = useTranslation();
  const roleLabel = useRoleLabel();
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [role, setRole] = useState<string>("operator");
  const create = useFormMutation(
    () => api.auth.createUser({ username: username.trim(), password, role }),
    () => {
      onCreated();
      notify.success(t("auth.users.createBtn"));
      onClose();
    },
  );

  return (
    <Dialog width={360} label={t("auth.users.createTitle")} onClose={onClose}>
      <form onSubmit={(e) => create.submit(e)} style={{ display: "flex", flexDirection: "column", gap: 10 }}>
        <h3 style={{ margin: 0, fontSize: 16 }}>{t("auth.users.createTitle")}</h3>
        <TextInput label={t("auth.login.usernamePlaceholder")} value={username} onChange={setUsername} autoFocus />
        <TextInput
          label={t("auth.setup.passwordPlaceholder")}
          value={password}
          onChange={setPassword}
          type="password"
          autoComplete="new-password"
        />
        <select className="input" aria-label={t("auth.users.role")} value={role} onChange={(e) => setRole(e.target.value)}>
          {ROLES.map((r) => (
            <option key={r} value={r}>
              {roleLabel(r)}
            </option>
          ))}
        </select>
        {create.failure !== "" && (
          <p data-testid="dialog-error" style={{ color: "var(--danger)", fontSize: 12, margin: 0 }}>
            {create.failure}
          </p>
        )}
        <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
          <button type="button" className="btn" onClick={onClose}>
            {CANCEL}
          </button>
          <button type="submit" className="btn primary" disabled={create.pending}>
            {create.pending ? t("auth.users.creating") : t("auth.users.createBtn")}
          </button>
        </div>
      </form>
    </Dialog>
  );
}

function ResetPasswordDialog({ userId, onClose }: { userId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [password, setPassword] = useState("");
  const reset = useFormMutation(
    () => api.auth.resetPassword(userId, password),
    () => {
      notify.success(t("auth.users.resetBtn"));
      onClose();
    },
  );

  return (
    <Dialog width={340} label={t("auth.users.newPassword")} onClose={onClose}>
      <form onSubmit={(e) => reset.submit(e)} style={{ display: "flex", flexDirection: "column", gap: 10 }}>
        <h3 style={{ margin: 0, fontSize: 16 }}>{t("auth.users.newPassword")}</h3>
        <TextInput
          label={t("auth.users.newPasswordPlaceholder")}
          value={password}
          onChange={setPassword}
          type="password"
          autoComplete="new-password"
          autoFocus
        />
        {reset.failure !== "" && (
          <p data-testid="dialog-error" style={{ color: "var(--danger)", fontSize: 12, margin: 0 }}>
            {reset.failure}
          </p>
        )}
        <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
          <button type="button" className="btn" onClick={onClose}>
            {CANCEL}
          </button>
          <button type="submit" className="btn primary" disabled={reset.pending}>
            {reset.pending ? t("auth.users.resetting") : t("auth.users.resetBtn")}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
