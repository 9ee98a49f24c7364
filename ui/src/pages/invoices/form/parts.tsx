// The pieces the invoice form's cards are made of.

import type { ReactNode } from "react";
import { Icon } from "../../../components/Icon";

export const grid2 = "gap-3 grid grid-cols-[1fr_1fr]";

export function Card(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid={props.testId}>
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
        {props.extra}
      </div>
      {props.children}
    </section>
  );
}

export function CheckRow(props: { ok: boolean | "warn" | "wait"; title: ReactNode; code?: string; detail?: ReactNode }) {
  const colour = props.ok === true ? "text-(--accent-green)" : props.ok === "warn" ? "text-(--warn)" : props.ok === "wait" ? "text-(--text-dim)" : "text-(--danger)";
  const icon = props.ok === true ? "checkC" : props.ok === "warn" ? "triangle" : props.ok === "wait" ? "clock" : "xMark";
  return (
    <div data-testid="check-row" className="gap-2 flex items-start text-[13px]">
      <span className={`mt-[1px] ${colour}`}>
        <Icon name={icon} />
      </span>
      <div className="flex-1 min-w-0">
        <div className="font-medium">{props.title}</div>
        {(props.code || props.detail) && (
          <div className="text-[11.5px] text-(--text-dim)">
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
    <div className={`gap-2 flex ${props.dim ? "text-(--text-dim)" : ""} ${props.big ? "text-[15px]" : "text-[13px]"}`}>
      <span className="flex-1">{props.label}</span>
      <span data-testid={props.testId} className="tabular-nums whitespace-nowrap">
        {props.value}
      </span>
    </div>
  );
}
