// The ten latest invoices, with the columns popup; "Client" always stays.

import { Link, useNavigate } from "@tanstack/react-router";
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { Popover } from "../../components/kit";
import { Chip, Switch } from "../../components/parts";
import { formatDate, formatWholeLei } from "../../lib/format";
import { clientInitials, statusChip } from "./dashboardRules";
import { usePopupClose } from "../../lib/usePopupClose";
import type { DashboardData } from "./useDashboardData";

const HIDEABLE = [
  { id: "doc", key: "dashboard.table.document" },
  { id: "data", key: "dashboard.table.date" },
  { id: "scad", key: "dashboard.table.due" },
  { id: "val", key: "dashboard.table.amount" },
] as const;
type Hideable = (typeof HIDEABLE)[number]["id"];

export function RecentInvoices({ data }: { data: DashboardData }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [hidden, setHidden] = useState<Hideable[]>([]);
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  const popupRef = usePopupClose(open, close);
  const rows = (data.invoices.data?.items ?? []).slice(0, 10);
  const names = new Map((data.contacts.data ?? []).map((c) => [c.id, c.legalName]));
  const shown = (id: Hideable) => !hidden.includes(id);
  const toggle = (id: Hideable) => setHidden((h) => (h.includes(id) ? h.filter((x) => x !== id) : [...h, id]));
  const tableClass = ["w-full border-collapse text-[13px]", ...hidden.map((id) => `hide-${id}`)].join(" ");
  const th = "px-3 py-2 text-left text-[11.5px] font-semibold text-(--text-dim) border-b border-b-(--border) whitespace-nowrap";
  const td = "px-3 py-2.5 border-b border-b-(--border-soft) whitespace-nowrap";

  return (
    <div className="card p-0 min-w-0" data-testid="recent-invoices">
      <div className="px-4 py-3 gap-3 flex items-center">
        <div className="flex-1 font-semibold text-[14px]">{t("dashboard.table.title")}</div>
        <Link to="/invoices" className="link text-[12.5px]">
          {t("dashboard.table.seeAll")}
        </Link>
        <div className="relative" ref={popupRef}>
          <button type="button" className="btn" aria-expanded={open} onClick={() => setOpen((o) => !o)} data-testid="columns-button">
            <Icon name="columns" />
            {t("dashboard.table.columns")}
          </button>
          {open && (
            <Popover label={t("dashboard.table.manageColumns")} className="right-0 top-[38px] w-[240px]" testId="columns-popup">
              <div className="popup-heading">{t("dashboard.table.manageColumns")}</div>
              <div className="popup-row justify-between cursor-default">
                <span>{t("dashboard.table.client")}</span>
                <Switch on label={t("dashboard.table.client")} onToggle={() => undefined} disabled />
              </div>
              {HIDEABLE.map((c) => (
                <div key={c.id} className="popup-row justify-between cursor-default">
                  <span>{t(c.key)}</span>
                  <Switch on={shown(c.id)} label={t(c.key)} onToggle={() => toggle(c.id)} />
                </div>
              ))}
            </Popover>
          )}
        </div>
      </div>
      <div className="overflow-x-auto">
        <table className={tableClass} data-testid="recent-table">
          <thead>
            <tr>
              <th className={th}>{t("dashboard.table.client")}</th>
              {shown("doc") && <th className={th}>{t("dashboard.table.document")}</th>}
              {shown("data") && <th className={th}>{t("dashboard.table.date")}</th>}
              {shown("scad") && <th className={th}>{t("dashboard.table.due")}</th>}
              {shown("val") && <th className={`${th} text-right`}>{t("dashboard.table.amount")}</th>}
              <th className={th}>{t("dashboard.table.statusAnaf")}</th>
            </tr>
          </thead>
          <tbody>
            {data.invoices.isSuccess && rows.length === 0 && (
              <tr>
                <td colSpan={6} className="px-3 py-8 text-center" data-testid="recent-empty">
                  <div className="dim">{t("dashboard.table.empty")}</div>
                  <Link to="/invoices/new" className="link mt-1 inline-block">
                    {t("dashboard.table.createFirst")}
                  </Link>
                </td>
              </tr>
            )}
            {rows.map((row) => {
              const name = names.get(row.contactId);
              const chip = statusChip(row.status);
              return (
                <tr
                  key={row.id}
                  className="cursor-pointer hover:bg-(--bg-row-hover)"
                  data-testid="recent-row"
                  onClick={() => void navigate({ to: "/invoices/$id", params: { id: row.id } })}
                >
                  <td className={`${td} max-w-[280px]`}>
                    <span className="gap-2 flex items-center min-w-0">
                      <Avatar text={clientInitials(name)} />
                      <span className="truncate">{name ?? "—"}</span>
                    </span>
                  </td>
                  {shown("doc") && <td className={`${td} mono`}>{row.fullNumber}</td>}
                  {shown("data") && <td className={td}>{formatDate(row.issueDate) || "—"}</td>}
                  {shown("scad") && <td className={td}>{formatDate(row.dueDate) || "—"}</td>}
                  {shown("val") && <td className={`${td} text-right tabular-nums`}>{formatWholeLei(row.totalAmount)} {row.currency || "RON"}</td>}
                  <td className={td}>
                    <Chip kind={chip.kind}>
                      <Icon name={chip.icon} size={12} />
                      <span data-testid="status-chip">{t(chip.key)}</span>
                    </Chip>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
