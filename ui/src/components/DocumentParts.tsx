// Small pieces shared by the document screens: chips, menus, list cells, detail cards.

import { useEscapeClose } from "../lib/useEscapeClose";
import { Link } from "@tanstack/react-router";
import type { Dispatch, ReactNode, SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { available, laterHint, type LaterCommand } from "../lib/later";
import { Icon } from "./Icon";
import { Chip } from "./parts";
import { initials } from "../lib/format";
import { knownStatus, STATUS_LOOK } from "../lib/invoiceStatus";

/** A button of a later feature: disabled, its hint as tooltip and accessible description. */
export function LaterButton(props: { feature: LaterCommand; icon?: string; children: ReactNode; className?: string }) {
  const { t } = useTranslation();
  const hint = t(laterHint(props.feature));
  return (
    <span title={hint} className="inline-flex" data-later={props.feature}>
      <button type="button" className={props.className ?? "btn"} disabled aria-description={hint}>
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
      className="inline-flex items-center justify-center w-[28px] h-[28px] rounded-[8px] shrink-0 text-[11px] font-bold bg-(--accent-soft) text-(--accent)"
    >
      {text}
    </span>
  );
}

export const numCell = "text-right tabular-nums whitespace-nowrap";

/** A label over its control. */
export function Field(props: { label: ReactNode; hint?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <label className={props.className ? `field ${props.className}` : "field"}>
      <span>{props.label}</span>
      {props.children}
      {props.hint && <span className="text-[11px] text-(--text-dim)">{props.hint}</span>}
    </label>
  );
}

/** A drop-down menu anchored under (or above) its button; closes on an outside click. */
export function MenuPanel(props: { children: ReactNode; onClose: () => void; up?: boolean; label: string }) {
  useEscapeClose(props.onClose);
  return (
    <>
      <div className="inset-0 fixed z-40" onMouseDown={props.onClose} onWheel={props.onClose} />
      <div
        role="menu"
        aria-label={props.label}
        className={`card absolute right-0 ${props.up ? "bottom-[calc(100%_+_4px)]" : "top-[calc(100%_+_4px)]"} p-1.5 gap-0.5 z-41 min-w-[220px] flex flex-col [box-shadow:var(--shadow-pop)]`}
      >
        {props.children}
      </div>
    </>
  );
}

export function MenuItem(props: { icon?: string; children: ReactNode; onClick?: () => void; danger?: boolean; later?: LaterCommand; disabled?: boolean }) {
  const { t } = useTranslation();
  // A control of a later command stays visible, disabled, with the command's hint.
  const later = props.later !== undefined && !available(props.later);
  const hint = later ? t(laterHint(props.later!)) : undefined;
  return (
    <button
      type="button"
      role="menuitem"
      disabled={later || props.disabled}
      title={hint}
      onClick={props.onClick}
      className={`px-2 py-1.5 gap-2 border-none bg-none flex items-center bg-transparent [font-style:inherit] [font-variant:inherit] [font-weight:inherit] [font-stretch:inherit] text-[13px] [line-height:inherit] [font-family:inherit] text-left rounded-[6px] ${later ? "cursor-default" : "cursor-pointer"} ${props.danger ? "text-(--danger)" : "text-(--text)"} ${later ? "opacity-50" : "opacity-100"}`}
      onMouseEnter={(e) => {
        if (!later) e.currentTarget.style.background = "var(--accent-soft)";
      }}
      onMouseLeave={(e) => {
        e.currentTarget.style.background = "transparent";
      }}
    >
      {props.icon && <Icon name={props.icon} />}
      <span className="flex-1">{props.children}</span>
    </button>
  );
}

export function MenuHeading({ children }: { children: ReactNode }) {
  return <div className="px-2 pt-1.5 pb-0.5 text-[11px] font-semibold text-(--text-dim) uppercase">{children}</div>;
}

export const listTh = "px-2.5 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
/** A list header over figures, set to the right. */
export const listThNum = "px-2.5 py-2 border-b border-b-(--border) text-right font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
export const listTd = "px-2.5 py-2 border-b border-b-(--border) align-middle text-[13px]";

/** A tab's text followed by its dimmed count. */
export function CountLabel({ text, count }: { text: string; count: number }) {
  return (
    <>
      {text} <span className="opacity-60">{count}</span>
    </>
  );
}

/** The bar over a list while rows are ticked: how many, the bulk commands, then "deselect". */
export function SelectionBar(props: { testId: string; label: string; deselectLabel: string; onDeselect: () => void; children: ReactNode }) {
  return (
    <div data-testid={props.testId} className="px-3 py-2 gap-2 border-b border-b-(--border) flex items-center bg-(--accent-soft) text-[13px]">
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
  return <div className="px-3 py-2 text-(--warn) text-[13px]">{children}</div>;
}

/** The sums line under a list. */
export function ListFooter({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <div data-testid={testId} className="px-3 py-2.5 gap-4 flex flex-wrap text-[12.5px] text-(--text-muted)">
      {children}
    </div>
  );
}

/** A card of a detail page: title line with optional controls, body, optional dim footer. */
export function DetailCard(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string; foot?: ReactNode }) {
  return (
    <section className="card p-0" data-testid={props.testId}>
      <div className="px-4 py-3 gap-2 border-b border-b-(--border) flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
        {props.extra}
      </div>
      <div className="px-4 py-3">{props.children}</div>
      {props.foot && <div className="px-4 py-2.5 border-t border-t-(--border) text-[12px] text-(--text-dim)">{props.foot}</div>}
    </section>
  );
}

/** One labelled value of a detail card; `keyWidth` is the width of the label column. */
export function KV({ k, v, testId, keyWidth = 110 }: { k: ReactNode; v: ReactNode; testId?: string; keyWidth?: number }) {
  return (
    <div className="px-0 py-1 gap-3 flex text-[13px]">
      <span className="text-(--text-dim) shrink-0" style={{ width: keyWidth }}>{k}</span>
      <span data-testid={testId} className="flex-1 min-w-0 wrap-anywhere">
        {v}
      </span>
    </div>
  );
}

/** The partner at the top of its card: initials badge and name. */
export function PartyHead({ name }: { name: string }) {
  return (
    <div className="mb-2 gap-2.5 flex items-center">
      <Avatar text={initials(name)} />
      <b className="text-[13.5px]">{name}</b>
    </div>
  );
}

/** The tick box in a list's header that selects or clears all the rows. */
export function HeadCheck({ label, checked, onToggle }: { label: string; checked: boolean; onToggle: () => void }) {
  return (
    <th className={`${listTh} w-[28px]`}>
      <input type="checkbox" aria-label={label} checked={checked} onChange={onToggle} />
    </th>
  );
}

/** A row's tick box, adding its id to the selection or taking it out; a click on it does not open the row. */
export function RowCheck({ label, id, selection, onChange }: { label: string; id: string; selection: string[]; onChange: Dispatch<SetStateAction<string[]>> }) {
  const checked = selection.includes(id);
  return (
    <td className={listTd} onClick={(e) => e.stopPropagation()}>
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
        <Link to="/contacts" className="link text-[12px]">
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
    <div className="mb-1 gap-1.5 text-[12px] text-(--text-dim) flex items-center">
      <Link to={to} className="link">
        {listLabel}
      </Link>
      <Icon name="chevR" size={12} />
      <span className="mono">{number}</span>
    </div>
  );
}
