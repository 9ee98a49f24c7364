// The ten latest invoices, with the columns popup; "Client" always stays.

import { Link, useNavigate } from "@tanstack/react-router";
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { Avatar } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { DataTable, Popover, type Column } from "../../components/kit";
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
  const shown = (id: Hideable) => !hidden.includes(id);
  const toggle = (id: Hideable) => setHidden((h) => (h.includes(id) ? h.filter((x) => x !== id) : [...h, id]));
  type Row = (typeof rows)[number];
  const columns: Column<Row>[] = [
    {
      key: "client",
      header: t("dashboard.table.client"),
      className: "max-w-[280px] whitespace-nowrap",
      cell: (row) => (
        <span className="gap-2 flex items-center min-w-0">
          <Avatar text={clientInitials(row.contactName)} />
          <span className="truncate">{row.contactName || "—"}</span>
        </span>
      ),
    },
    { key: "doc", header: t("dashboard.table.document"), className: "mono whitespace-nowrap", cell: (row) => row.fullNumber },
    { key: "data", header: t("dashboard.table.date"), className: "whitespace-nowrap", cell: (row) => formatDate(row.issueDate) || "—" },
    { key: "scad", header: t("dashboard.table.due"), className: "whitespace-nowrap", cell: (row) => formatDate(row.dueDate) || "—" },
    {
      key: "val",
      header: t("dashboard.table.amount"),
      align: "right",
      className: "whitespace-nowrap",
      cell: (row) => `${formatWholeLei(row.totalAmount)} ${row.currency || "RON"}`,
    },
    {
      key: "status",
      header: t("dashboard.table.statusAnaf"),
      className: "whitespace-nowrap",
      cell: (row) => {
        const chip = statusChip(row.status);
        return (
          <Chip kind={chip.kind}>
            <Icon name={chip.icon} size={12} />
            <span data-testid="status-chip">{t(chip.key)}</span>
          </Chip>
        );
      },
    },
  ];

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
      <DataTable
        rows={rows}
        columns={columns.filter((c) => c.key === "client" || c.key === "status" || shown(c.key as Hideable))}
        rowKey={(row) => row.id}
        rowTestId={() => "recent-row"}
        onRowOpen={(row) => void navigate({ to: "/invoices/$id", params: { id: row.id } })}
        empty={
          data.invoices.isSuccess ? (
            <div className="px-3 py-8 text-center" data-testid="recent-empty">
              <div className="dim">{t("dashboard.table.empty")}</div>
              <Link to="/invoices/new" className="link mt-1 inline-block">
                {t("dashboard.table.createFirst")}
              </Link>
            </div>
          ) : undefined
        }
        className={["w-full border-collapse text-[13px]", ...hidden.map((id) => `hide-${id}`)].join(" ")}
        testId="recent-table"
      />
    </div>
  );
}
