import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useAuthRefresh } from "../../lib/queries/auth";
import { useUsers } from "../../lib/queries/authReads";
import { useAuthStore } from "../../lib/store";
import { DataTable, type Column } from "../../components/kit";
import { Dialog, TextInput, dimText, useFormMutation } from "../../components/parts";
import { lastLoginDate, ROLE_COLOURS, ROLES, userStatus } from "./userRows";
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
      className="px-2 py-[1px] inline-block rounded-[999px] text-[11px] font-semibold" style={{ color: colour, background: `color-mix(in srgb, ${colour} 10%, transparent)`, border: `1px solid color-mix(in srgb, ${colour} 35%, transparent)` }}
    >
      {label(role)}
    </span>
  );
}

export function UsersPage() {
  const { t } = useTranslation();
  const refreshAuth = useAuthRefresh();
  const roleLabel = useRoleLabel();
  const me = useAuthStore((s) => s.currentUser);
  const [createOpen, setCreateOpen] = useState(false);
  const [resetFor, setResetFor] = useState<string | null>(null);
  const users = useUsers();
  const refresh = () => void refreshAuth.users();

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
  const columns: Column<(typeof list)[number]>[] = [
    {
      key: "username",
      header: t("auth.users.username"),
      cell: (user) => (
        <>
          <strong>{user.username}</strong>
          {me?.id === user.id && <span className="ml-1.5 text-(--accent)">{OWN_MARK}</span>}
        </>
      ),
    },
    {
      key: "role",
      header: t("auth.users.role"),
      cell: (user) => (
        <span className="gap-2 inline-flex items-center">
          <RoleBadge role={user.role} />
          {me?.id !== user.id && (
            <select
              className="input w-auto h-[26px] text-[12px]"
              aria-label={t("auth.users.role")}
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
      ),
    },
    {
      key: "status",
      header: t("auth.users.status"),
      cellTestId: "user-status",
      cell: (user) => {
        const status = userStatus(user, now);
        return status === "locked" ? (
          <span className="text-(--danger)">{t("auth.users.locked")}</span>
        ) : status === "active" ? (
          <span className="text-[#4caf50]">{t("auth.users.active")}</span>
        ) : (
          <span className="text-(--text-dim)">{t("auth.users.inactive")}</span>
        );
      },
    },
    { key: "lastLogin", header: t("auth.users.lastLogin"), className: "mono", cell: (user) => lastLoginDate(user.lastLogin) ?? t("auth.users.never") },
    {
      key: "actions",
      header: t("auth.users.actions"),
      cell: (user) => (
        <span className="gap-1.5 inline-flex">
          <button type="button" className="btn" disabled={toggleActive.isPending} onClick={() => setResetFor(user.id)}>
            {t("auth.users.resetPwd")}
          </button>
          {me?.id !== user.id && (
            <button
              type="button"
              className={`btn ${user.isActive ? "text-(--danger)" : "text-[#4caf50]"}`}
              disabled={toggleActive.isPending}
              onClick={() => onToggle(user)}
            >
              {user.isActive ? t("auth.users.deactivate") : t("auth.users.activate")}
            </button>
          )}
        </span>
      ),
    },
  ];
  return (
    <section className="page" data-testid="users-page">
      <div className="gap-3 flex items-start">
        <div className="flex-1">
          <h2 className="page-title">{t("auth.users.title")}</h2>
          <p className={dimText}>{t("auth.users.sub")}</p>
        </div>
        <button type="button" className="btn primary" onClick={() => setCreateOpen(true)}>
          {"+ "}
          {t("auth.users.addUser")}
        </button>
      </div>
      {users.isPending ? (
        <p className={dimText}>{t("shared.common.loading")}</p>
      ) : list.length === 0 ? (
        <p className={dimText}>{t("auth.users.noUsers")}</p>
      ) : (
        <div className="card p-0 overflow-auto">
          <DataTable rows={list} columns={columns} rowKey={(user) => user.id} rowTestId={() => "user-row"} rowData={(user) => ({ username: user.username })} />
        </div>
      )}
      {createOpen && <CreateUserDialog onClose={() => setCreateOpen(false)} onCreated={refresh} />}
      {resetFor !== null && <ResetPasswordDialog userId={resetFor} onClose={() => setResetFor(null)} />}
    </section>
  );
}

// The shell both dialogs of the screen share: a titled form, its error line and its two buttons.
function UserFormDialog(props: {
  width: number;
  title: string;
  onClose: () => void;
  form: { submit: (e: FormEvent) => void; failure: string; pending: boolean };
  /** The submit button's text, and its text while the form is sent. */
  labels: [string, string];
  children: ReactNode;
}) {
  const { width, title, onClose, form, children } = props;
  const [submitLabel, pendingLabel] = props.labels;
  return (
    <Dialog width={width} label={title} onClose={onClose}>
      <form onSubmit={(e) => form.submit(e)} className="gap-2.5 flex flex-col">
        <h3 className="m-0 text-[16px]">{title}</h3>
        {children}
        {form.failure !== "" && (
          <p data-testid="dialog-error" className="m-0 text-(--danger) text-[12px]">
            {form.failure}
          </p>
        )}
        <div className="gap-2 flex justify-end">
          <button type="button" className="btn" onClick={onClose}>
            {CANCEL}
          </button>
          <button type="submit" className="btn primary" disabled={form.pending}>
            {form.pending ? pendingLabel : submitLabel}
          </button>
        </div>
      </form>
    </Dialog>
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
    <UserFormDialog width={360} title={t("auth.users.createTitle")} onClose={onClose} form={create} labels={[t("auth.users.createBtn"), t("auth.users.creating")]}>
      <TextInput label={t("auth.login.usernamePlaceholder")} value={username} onChange={setUsername} autoFocus />
      <TextInput label={t("auth.setup.passwordPlaceholder")} value={password} onChange={setPassword} type="password" autoComplete="new-password" />
      <select className="input" aria-label={t("auth.users.role")} value={role} onChange={(e) => setRole(e.target.value)}>
        {ROLES.map((r) => (
          <option key={r} value={r}>
            {roleLabel(r)}
          </option>
        ))}
      </select>
    </UserFormDialog>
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
    <UserFormDialog width={340} title={t("auth.users.newPassword")} onClose={onClose} form={reset} labels={[t("auth.users.resetBtn"), t("auth.users.resetting")]}>
      <TextInput
        label={t("auth.users.newPasswordPlaceholder")}
        value={password}
        onChange={setPassword}
        type="password"
        autoComplete="new-password"
        autoFocus
      />
    </UserFormDialog>
  );
}
