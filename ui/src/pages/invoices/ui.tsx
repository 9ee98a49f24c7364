// Small pieces shared by the invoice screens.

import type { CSSProperties, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip } from "../parts";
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
