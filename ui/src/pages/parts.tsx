// Small building blocks shared by the users, notifications and settings pages.

import { useMutation } from "@tanstack/react-query";
import { useState, type CSSProperties, type FormEvent, type ReactNode } from "react";
import { errorText, notify } from "../lib/invoke";

export const tableStyle: CSSProperties = { width: "100%", borderCollapse: "collapse", fontSize: 13 };
export const thStyle: CSSProperties = {
  textAlign: "left",
  fontWeight: 600,
  fontSize: 12,
  color: "var(--text-dim)",
  padding: "8px 10px",
  borderBottom: "1px solid var(--border)",
};
export const tdStyle: CSSProperties = { padding: "8px 10px", borderBottom: "1px solid var(--border)", verticalAlign: "middle" };
export const dimText: CSSProperties = { color: "var(--text-dim)", fontSize: 13, margin: 0 };

/** A centred panel over a half-transparent black backdrop; a click on the backdrop closes it. */
export function Dialog(props: { width: number; label: string; onClose: () => void; children: ReactNode }) {
  return (
    <div
      className="modal-backdrop"
      style={{ background: "rgba(0,0,0,0.5)" }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={props.label}
        className="modal"
        style={{ width: "100%", maxWidth: props.width, padding: 20, boxSizing: "border-box", gap: 12 }}
      >
        {props.children}
      </div>
    </div>
  );
}

/** A row of exclusive choices. */
export function Tabs<T extends string>(props: {
  value: T;
  options: readonly { value: T; label: ReactNode }[];
  onChange: (value: T) => void;
  label?: string;
}) {
  return (
    <div role="tablist" aria-label={props.label} style={{ display: "inline-flex", gap: 2, padding: 2, borderRadius: 8, background: "var(--accent-soft)" }}>
      {props.options.map((option) => {
        const active = option.value === props.value;
        return (
          <button
            key={option.value}
            type="button"
            role="tab"
            aria-selected={active}
            onClick={() => props.onChange(option.value)}
            style={{
              border: 0,
              borderRadius: 6,
              padding: "4px 10px",
              font: "inherit",
              fontSize: 12,
              cursor: "pointer",
              fontWeight: active ? 600 : 400,
              background: active ? "var(--bg-content)" : "transparent",
              color: active ? "var(--text)" : "var(--text-dim)",
              boxShadow: active ? "0 1px 2px rgba(0,0,0,0.08)" : "none",
            }}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

/** An on/off switch; a click, Enter or Space toggles it. */
export function Switch(props: { on: boolean; label: string; onToggle: () => void; disabled?: boolean }) {
  return (
    <span
      role="switch"
      tabIndex={0}
      aria-checked={props.on}
      aria-label={props.label}
      aria-disabled={props.disabled || undefined}
      onClick={() => {
        if (!props.disabled) props.onToggle();
      }}
      onKeyDown={(event) => {
        if (props.disabled) return;
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          props.onToggle();
        }
      }}
      style={{
        display: "inline-block",
        width: 34,
        height: 20,
        borderRadius: 10,
        position: "relative",
        cursor: props.disabled ? "default" : "pointer",
        background: props.on ? "var(--accent)" : "var(--border-strong)",
        transition: "background 0.15s",
        flexShrink: 0,
      }}
    >
      <span
        style={{
          position: "absolute",
          top: 2,
          left: props.on ? 16 : 2,
          width: 16,
          height: 16,
          borderRadius: 8,
          background: "var(--bg-content)",
          transition: "left 0.15s",
        }}
      />
    </span>
  );
}

const CHIP_COLOURS: Record<string, string> = {
  paid: "var(--accent-green)",
  late: "var(--danger)",
  wait: "var(--warn)",
  sent: "var(--text-dim)",
};

/** A small status pill in one of the list styles. */
export function Chip(props: { kind: "paid" | "late" | "wait" | "sent"; children: ReactNode }) {
  const colour = CHIP_COLOURS[props.kind];
  return (
    <span
      className={`chip ${props.kind}`}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 4,
        padding: "1px 8px",
        borderRadius: 999,
        fontSize: 11,
        fontWeight: 600,
        color: colour,
        border: `1px solid color-mix(in srgb, ${colour} 35%, transparent)`,
        background: `color-mix(in srgb, ${colour} 10%, transparent)`,
        whiteSpace: "nowrap",
      }}
    >
      {props.children}
    </span>
  );
}

/** One row of a settings card: title, optional description, controls at the end. */
export function SettingsRow(props: { title: ReactNode; description?: ReactNode; mono?: boolean; danger?: boolean; children?: ReactNode; testId?: string }) {
  return (
    <div
      data-testid={props.testId}
      style={{ display: "flex", alignItems: "center", gap: 12, padding: "10px 0", borderTop: "1px solid var(--border)" }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 13, fontWeight: 500, color: props.danger ? "var(--danger)" : undefined }}>{props.title}</div>
        {props.description != null && (
          <div
            className={props.mono ? "mono" : undefined}
            style={{ fontSize: 12, color: "var(--text-dim)", marginTop: 2, overflowWrap: "anywhere", fontVariantNumeric: props.mono ? "tabular-nums" : undefined }}
          >
            {props.description}
          </div>
        )}
      </div>
      {props.children != null && <div style={{ display: "flex", alignItems: "center", gap: 8, flexShrink: 0 }}>{props.children}</div>}
    </div>
  );
}

/** A card with a title line and optional controls at the right of it. */
export function Card(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card" data-testid={props.testId} style={{ padding: 16 }}>
      <div style={{ display: "flex", alignItems: "center", gap: 8, marginBottom: 8 }}>
        <h3 style={{ fontSize: 14, fontWeight: 600, margin: 0, flex: 1 }}>{props.title}</h3>
        {props.extra}
      </div>
      {props.children}
    </section>
  );
}

/** A required text or password field whose placeholder is also its accessible name. */
export function TextInput(props: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: "text" | "password";
  autoComplete?: string;
  autoFocus?: boolean;
}) {
  return (
    <input
      className="input"
      type={props.type ?? "text"}
      required
      autoFocus={props.autoFocus}
      autoComplete={props.autoComplete}
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
      placeholder={props.label}
      aria-label={props.label}
    />
  );
}

/**
 * A form's one command: the failure text stays under the fields and shows as a toast;
 * `submit` clears the last failure and runs the command unless `check` answers a text.
 */
export function useFormMutation(run: () => Promise<unknown>, onDone: () => void) {
  const [failure, setFailure] = useState("");
  const mutation = useMutation({
    mutationFn: run,
    onSuccess: () => onDone(),
    onError: (error) => {
      const text = errorText(error);
      setFailure(text);
      notify.error(text);
    },
  });
  const submit = (event: FormEvent, check?: () => string) => {
    event.preventDefault();
    setFailure("");
    const problem = check?.() ?? "";
    if (problem !== "") {
      setFailure(problem);
      return;
    }
    mutation.mutate();
  };
  return { failure, pending: mutation.isPending, submit };
}
