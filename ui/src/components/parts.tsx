// Small building blocks shared by the users, notifications and settings pages.

import { useMutation } from "@tanstack/react-query";
import { useState, type FormEvent, type ReactNode } from "react";
import { errorText, notify } from "../lib/invoke";
import { Modal } from "./kit/Modal";

export const tableClass = "w-full border-collapse text-[13px]";
export const thClass = "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim)";
export const tdClass = "px-2.5 py-2 border-b border-b-(--border) align-middle";
export const dimText = "m-0 text-(--text-dim) text-[13px]";

/**
 * A centred panel over a half-transparent backdrop, without a header: the kit's dialog
 * (components/kit/Modal) for the dialogs that write their own title. A click on the backdrop
 * or Escape closes it, neither while `busy`.
 */
export function Dialog(props: { width: number; label: string; onClose: () => void; busy?: boolean; children: ReactNode }) {
  return (
    <Modal instant head={false} portal={false} label={props.label} width={props.width} busy={props.busy} onClose={props.onClose} className="p-5 gap-3 box-border" bodyClassName="contents">
      {props.children}
    </Modal>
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
    <div role="tablist" aria-label={props.label} className="p-0.5 gap-0.5 inline-flex rounded-[8px] bg-(--accent-soft)">
      {props.options.map((option) => {
        const active = option.value === props.value;
        return (
          <button
            key={option.value}
            type="button"
            role="tab"
            aria-selected={active}
            onClick={() => props.onChange(option.value)}
            className={`px-2.5 py-1 border-none rounded-[6px] [font-style:inherit] [font-variant:inherit] [font-stretch:inherit] text-[12px] [line-height:inherit] [font-family:inherit] cursor-pointer ${active ? "font-semibold" : "font-normal"} ${active ? "bg-(--bg-content)" : "bg-none bg-transparent"} ${active ? "text-(--text)" : "text-(--text-dim)"} ${active ? "[box-shadow:0_1px_2px_rgba(0,0,0,0.08)]" : "[box-shadow:none]"}`}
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
      className={`inline-block w-[34px] h-[20px] rounded-[10px] relative [transition:background_0.15s] shrink-0 ${props.disabled ? "cursor-default" : "cursor-pointer"} ${props.on ? "bg-(--accent)" : "bg-(--border-strong)"}`}
    >
      <span
        className={`top-0.5 absolute w-[16px] h-[16px] rounded-[8px] bg-(--bg-content) [transition:left_0.15s] ${props.on ? "left-4" : "left-0.5"}`}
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
      className={`chip ${props.kind} px-2 py-[1px] gap-1 inline-flex items-center rounded-[999px] text-[11px] font-semibold whitespace-nowrap`}
      style={{ color: colour, border: `1px solid color-mix(in srgb, ${colour} 35%, transparent)`, background: `color-mix(in srgb, ${colour} 10%, transparent)` }}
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
      className="px-0 py-2.5 gap-3 border-t border-t-(--border) flex items-center flex-wrap"
    >
      {/* A narrow card puts the controls under the title instead of squeezing it letter by letter. */}
      <div className="flex-1 min-w-[180px]">
        <div className={`text-[13px] font-medium ${props.danger ? "text-(--danger)" : ""}`}>{props.title}</div>
        {props.description != null && (
          <div
            className={`mt-0.5 text-[12px] text-(--text-dim) wrap-anywhere${props.mono ? " mono tabular-nums" : ""}`}
          >
            {props.description}
          </div>
        )}
      </div>
      {props.children != null && <div className="gap-2 flex items-center min-w-0 max-w-full">{props.children}</div>}
    </div>
  );
}

/** A card with a title line and optional controls at the right of it. */
export function Card(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card p-4" data-testid={props.testId}>
      <div className="mb-2 gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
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
