// The pieces the invoice form's cards are made of.

import type { CSSProperties, ReactNode } from "react";
import { Icon } from "../../../components/Icon";

export const grid2: CSSProperties = { display: "grid", gridTemplateColumns: "1fr 1fr", gap: 12 };

export function Card(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card" data-testid={props.testId} style={{ padding: 16, display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
        <h3 style={{ fontSize: 14, fontWeight: 600, margin: 0, flex: 1 }}>{props.title}</h3>
        {props.extra}
      </div>
      {props.children}
    </section>
  );
}

export function CheckRow(props: { ok: boolean | "warn" | "wait"; title: ReactNode; code?: string; detail?: ReactNode }) {
  const colour = props.ok === true ? "var(--accent-green)" : props.ok === "warn" ? "var(--warn)" : props.ok === "wait" ? "var(--text-dim)" : "var(--danger)";
  const icon = props.ok === true ? "checkC" : props.ok === "warn" ? "triangle" : props.ok === "wait" ? "clock" : "xMark";
  return (
    <div data-testid="check-row" style={{ display: "flex", gap: 8, alignItems: "flex-start", fontSize: 13 }}>
      <span style={{ color: colour, marginTop: 1 }}>
        <Icon name={icon} />
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontWeight: 500 }}>{props.title}</div>
        {(props.code || props.detail) && (
          <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>
            {props.code && <span className="mono">{props.code} · </span>}
            {props.detail}
          </div>
        )}
      </div>
    </div>
  );
}

export function TotalRow(props: { label: ReactNode; value: ReactNode; dim?: boolean; big?: boolean; testId?: string }) {
  return (
    <div style={{ display: "flex", gap: 8, color: props.dim ? "var(--text-dim)" : undefined, fontSize: props.big ? 15 : 13 }}>
      <span style={{ flex: 1 }}>{props.label}</span>
      <span data-testid={props.testId} style={{ fontVariantNumeric: "tabular-nums", whiteSpace: "nowrap" }}>
        {props.value}
      </span>
    </div>
  );
}
