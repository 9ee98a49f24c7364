// Small pieces shared by the invoice screens.

import { Link } from "@tanstack/react-router";
import type { CSSProperties, Dispatch, ReactNode, SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip } from "../parts";
import { initials } from "./formatting";
import { knownStatus, STATUS_LOOK } from "./listLogic";

/**
 * Families of commands that this build's backend does not carry yet. Their buttons are
 * shown disabled with a hint instead of failing; turning a flag on enables them.
 */
export const LATER = {
  anaf: false,
  payments: false,
  advance: false,
  recurring: false,
  exchange: false,
  bnr: false,
  smartbill: false,
} as const;
export type LaterFeature = keyof typeof LATER;

/** A button of a later feature: disabled, its hint as tooltip and accessible description. */
export function LaterButton(props: { feature: LaterFeature; icon?: string; children: ReactNode; className?: string; style?: CSSProperties }) {
  const { t } = useTranslation();
  const hint = t(`invoices.later.${props.feature}`);
  return (
    <span title={hint} style={{ display: "inline-flex" }} data-later={props.feature}>
      <button type="button" className={props.className ?? "btn"} disabled aria-description={hint} style={props.style}>
        {props.icon && <Icon name={props.icon} />}
        {props.children}
      </button>
    </span>
  );
}

export function StatusChip({ status, detail = false }: { status: string; detail?: boolean }) {
  const { t } = useTranslation();
  const known = knownStatus(status);
  const look = STATUS_LOOK[known];
  const label = detail && known === "VALIDATED" ? t("invoices.status.VALIDATED_detail") : t(`invoices.status.${known}`);
  return (
    <Chip kind={look.kind}>
      <Icon name={look.icon} size={12} />
      <span data-testid="status-chip">{label}</span>
    </Chip>
  );
}

export function PaymentChip({ status }: { status: string | null | undefined }) {
  const { t } = useTranslation();
  if (status === "PAID") return <Chip kind="paid">{t("invoices.payment.PAID")}</Chip>;
  if (status === "PARTIAL") return <Chip kind="wait">{t("invoices.payment.PARTIAL")}</Chip>;
  return <Chip kind="late">{t("invoices.payment.UNPAID")}</Chip>;
}

export function Avatar({ text }: { text: string }) {
  return (
    <span
      aria-hidden="true"
      style={{
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        width: 28,
        height: 28,
        borderRadius: 8,
        flexShrink: 0,
        fontSize: 11,
        fontWeight: 700,
        background: "var(--accent-soft)",
        color: "var(--accent)",
      }}
    >
      {text}
    </span>
  );
}

export const numCell: CSSProperties = { textAlign: "right", fontVariantNumeric: "tabular-nums", whiteSpace: "nowrap" };

/** A label over its control. */
export function Field(props: { label: ReactNode; hint?: ReactNode; children: ReactNode; style?: CSSProperties }) {
  return (
    <label className="field" style={props.style}>
      <span>{props.label}</span>
      {props.children}
      {props.hint && <span style={{ fontSize: 11, color: "var(--text-dim)" }}>{props.hint}</span>}
    </label>
  );
}

/** A drop-down menu anchored under (or above) its button; closes on an outside click. */
export function MenuPanel(props: { children: ReactNode; onClose: () => void; up?: boolean; label: string }) {
  return (
    <>
      <div style={{ position: "fixed", inset: 0, zIndex: 40 }} onMouseDown={props.onClose} onWheel={props.onClose} />
      <div
        role="menu"
        aria-label={props.label}
        className="card"
        style={{
          position: "absolute",
          right: 0,
          [props.up ? "bottom" : "top"]: "calc(100% + 4px)",
          zIndex: 41,
          padding: 6,
          minWidth: 220,
          display: "flex",
          flexDirection: "column",
          gap: 2,
          boxShadow: "var(--shadow-pop)",
        }}
      >
        {props.children}
      </div>
    </>
  );
}

export function MenuItem(props: { icon?: string; children: ReactNode; onClick?: () => void; danger?: boolean; later?: LaterFeature }) {
  const { t } = useTranslation();
  const hint = props.later ? t(`invoices.later.${props.later}`) : undefined;
  return (
    <button
      type="button"
      role="menuitem"
      disabled={props.later !== undefined}
      title={hint}
      onClick={props.onClick}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        border: 0,
        background: "transparent",
        font: "inherit",
        fontSize: 13,
        textAlign: "left",
        padding: "6px 8px",
        borderRadius: 6,
        cursor: props.later ? "default" : "pointer",
        color: props.danger ? "var(--danger)" : "var(--text)",
        opacity: props.later ? 0.5 : 1,
      }}
      onMouseEnter={(e) => {
        if (!props.later) e.currentTarget.style.background = "var(--accent-soft)";
      }}
      onMouseLeave={(e) => {
        e.currentTarget.style.background = "transparent";
      }}
    >
      {props.icon && <Icon name={props.icon} />}
      <span style={{ flex: 1 }}>{props.children}</span>
    </button>
  );
}

export function MenuHeading({ children }: { children: ReactNode }) {
  return <div style={{ fontSize: 11, fontWeight: 600, color: "var(--text-dim)", padding: "6px 8px 2px", textTransform: "uppercase" }}>{children}</div>;
}

export const listTh: CSSProperties = { textAlign: "left", fontWeight: 600, fontSize: 12, color: "var(--text-dim)", padding: "8px 10px", borderBottom: "1px solid var(--border)", whiteSpace: "nowrap" };
export const listTd: CSSProperties = { padding: "8px 10px", borderBottom: "1px solid var(--border)", verticalAlign: "middle", fontSize: 13 };

/** A tab's text followed by its dimmed count. */
export function CountLabel({ text, count }: { text: string; count: number }) {
  return (
    <>
      {text} <span style={{ opacity: 0.6 }}>{count}</span>
    </>
  );
}

/** The bar over a list while rows are ticked: how many, the bulk commands, then "deselect". */
export function SelectionBar(props: { testId: string; label: string; deselectLabel: string; onDeselect: () => void; children: ReactNode }) {
  return (
    <div data-testid={props.testId} style={{ display: "flex", gap: 8, alignItems: "center", padding: "8px 12px", background: "var(--accent-soft)", borderBottom: "1px solid var(--border)", fontSize: 13 }}>
      <b>{props.label}</b>
      {props.children}
      <button type="button" className="btn" onClick={props.onDeselect}>
        {props.deselectLabel}
      </button>
    </div>
  );
}

/** The warning that the backend holds more rows than were loaded. */
export function CappedNote({ children }: { children: ReactNode }) {
  return <div style={{ padding: "8px 12px", color: "var(--warn)", fontSize: 13 }}>{children}</div>;
}

/** The sums line under a list. */
export function ListFooter({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <div data-testid={testId} style={{ display: "flex", gap: 16, flexWrap: "wrap", padding: "10px 12px", fontSize: 12.5, color: "var(--text-muted)" }}>
      {children}
    </div>
  );
}

/** A card of a detail page: title line with optional controls, body, optional dim footer. */
export function DetailCard(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string; foot?: ReactNode }) {
  return (
    <section className="card" data-testid={props.testId} style={{ padding: 0 }}>
      <div style={{ display: "flex", alignItems: "center", gap: 8, padding: "12px 16px", borderBottom: "1px solid var(--border)" }}>
        <h3 style={{ fontSize: 14, fontWeight: 600, margin: 0, flex: 1 }}>{props.title}</h3>
        {props.extra}
      </div>
      <div style={{ padding: "12px 16px" }}>{props.children}</div>
      {props.foot && <div style={{ padding: "10px 16px", borderTop: "1px solid var(--border)", fontSize: 12, color: "var(--text-dim)" }}>{props.foot}</div>}
    </section>
  );
}

/** One labelled value of a detail card; `keyWidth` is the width of the label column. */
export function KV({ k, v, testId, keyWidth = 110 }: { k: ReactNode; v: ReactNode; testId?: string; keyWidth?: number }) {
  return (
    <div style={{ display: "flex", gap: 12, fontSize: 13, padding: "4px 0" }}>
      <span style={{ color: "var(--text-dim)", width: keyWidth, flexShrink: 0 }}>{k}</span>
      <span data-testid={testId} style={{ flex: 1, minWidth: 0, overflowWrap: "anywhere" }}>
        {v}
      </span>
    </div>
  );
}

/** The partner at the top of its card: initials badge and name. */
export function PartyHead({ name }: { name: string }) {
  return (
    <div style={{ display: "flex", gap: 10, alignItems: "center", marginBottom: 8 }}>
      <Avatar text={initials(name)} />
      <b style={{ fontSize: 13.5 }}>{name}</b>
    </div>
  );
}

/** The tick box in a list's header that selects or clears all the rows. */
export function HeadCheck({ label, checked, onToggle }: { label: string; checked: boolean; onToggle: () => void }) {
  return (
    <th style={{ ...listTh, width: 28 }}>
      <input type="checkbox" aria-label={label} checked={checked} onChange={onToggle} />
    </th>
  );
}

/** A row's tick box, adding its id to the selection or taking it out; a click on it does not open the row. */
export function RowCheck({ label, id, selection, onChange }: { label: string; id: string; selection: string[]; onChange: Dispatch<SetStateAction<string[]>> }) {
  const checked = selection.includes(id);
  return (
    <td style={listTd} onClick={(e) => e.stopPropagation()}>
      <input type="checkbox" aria-label={label} checked={checked} onChange={() => onChange((s) => (checked ? s.filter((x) => x !== id) : [...s, id]))} />
    </td>
  );
}

/** The detail card of the partner of a document, with a link to the partners page. */
export function PartyCard(props: { title: string; linkLabel: string; testId?: string; children: ReactNode }) {
  return (
    <DetailCard
      title={props.title}
      extra={
        <Link to="/contacts" className="link" style={{ fontSize: 12 }}>
          {props.linkLabel}
        </Link>
      }
      testId={props.testId}
    >
      {props.children}
    </DetailCard>
  );
}

/** The crumb over a document's detail page: back to its list, then the document's number. */
export function DetailCrumb({ to, listLabel, number }: { to: "/invoices" | "/received"; listLabel: string; number: string }) {
  return (
    <div style={{ fontSize: 12, color: "var(--text-dim)", marginBottom: 4, display: "flex", gap: 6, alignItems: "center" }}>
      <Link to={to} className="link">
        {listLabel}
      </Link>
      <Icon name="chevR" size={12} />
      <span className="mono">{number}</span>
    </div>
  );
}
