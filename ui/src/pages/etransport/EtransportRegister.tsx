// The register of the company's e-Transport declarations, with their status chips, and the
// county choice the declaration form uses.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { DataTable, type Column } from "../../components/kit";
import type { EtransportDeclarationRow } from "../../lib/api/anaf";
import { ETR_COUNTIES, ETRANSPORT_OPERATION_CODES, formatUnixDate, partnerInitials, rowChip, type Chip } from "./etransportRules";

export const CHIP_TEXT: Record<Chip, string> = {
  sending: "etransport.registry.chipSending",
  unconfirmed: "etransport.registry.chipUnconfirmed",
  processing: "etransport.registry.chipProcessing",
  rejected: "etransport.registry.chipRejected",
  expired: "etransport.registry.chipExpired",
  expiring: "etransport.registry.chipExpiring",
  valid: "etransport.registry.chipValid",
};

export const CHIP_ICON: Record<Chip, string> = {
  sending: "sync",
  unconfirmed: "clock",
  processing: "sync",
  rejected: "xMark",
  expired: "xMark",
  expiring: "clock",
  valid: "check",
};

export function Register({ rows }: { rows: EtransportDeclarationRow[] }) {
  const { t } = useTranslation();
  const now = Math.floor(Date.now() / 1000);
  const columns: Column<EtransportDeclarationRow>[] = [
    {
      key: "uit",
      header: t("etransport.registry.table.uit"),
      className: "font-bold",
      cell: (r) => `${r.uit ?? "—"}${r.testMode ? ` ${t("etransport.registry.test")}` : ""}`,
    },
    {
      key: "operation",
      header: t("etransport.registry.table.operation"),
      cell: (r) =>
        (ETRANSPORT_OPERATION_CODES as readonly string[]).includes(r.codTipOperatiune) ? t(`etransport.op.${r.codTipOperatiune}`) : r.codTipOperatiune,
    },
    {
      key: "partner",
      header: t("etransport.registry.table.partner"),
      cell: (r) =>
        r.partnerName ? (
          <span className="gap-2 inline-flex items-center">
            <span
              aria-hidden="true"
              className="w-[24px] h-[24px] inline-flex items-center justify-center rounded-full shrink-0 text-[10.5px] font-bold bg-(--accent-soft) text-(--accent)"
            >
              {partnerInitials(r.partnerName)}
            </span>
            {r.partnerName}
          </span>
        ) : (
          "—"
        ),
    },
    { key: "vehicle", header: t("etransport.registry.table.vehicle"), cell: (r) => r.vehicle || "—" },
    { key: "submitted", header: t("etransport.registry.table.submitted"), cell: (r) => formatUnixDate(r.submittedAt) },
    { key: "expires", header: t("etransport.registry.table.expires"), cell: (r) => formatUnixDate(r.expiresAt) },
    {
      key: "status",
      header: t("etransport.registry.table.status"),
      cell: (r) => {
        const chip = rowChip(r, now);
        return (
          <span className="chip gap-1 inline-flex items-center" data-testid="etransport-chip" data-chip={chip} title={r.anafErrors ?? undefined}>
            <Icon name={CHIP_ICON[chip]} size={12} />
            {t(CHIP_TEXT[chip])}
          </span>
        );
      },
    },
  ];
  return (
    <div className="card" data-testid="etransport-register">
      <h3 className="m-0 text-[15px]">{t("etransport.registry.title")}</h3>
      <p className="mt-1 mb-3 text-[12px] text-(--text-dim)">{t("etransport.registry.validityNote")}</p>
      {rows.length === 0 ? (
        <p className="m-0 py-6 text-center text-(--text-dim) text-[13px]" data-testid="etransport-register-empty">
          {t("etransport.registry.empty")}
        </p>
      ) : (
        <DataTable
          rows={rows}
          columns={columns}
          rowKey={(r) => r.id}
          rowTestId={() => "etransport-row"}
          rowData={(r) => ({ state: r.state })}
          rowClassName={(r) => (rowChip(r, now) === "expired" ? "opacity-60" : undefined)}
          className="w-full border-collapse"
        />
      )}
    </div>
  );
}

/** The county picked by name from the app's county list; the form keeps the declaration's code. */
export function CountySelect({ className, value, onChange, testId }: { className: string; value: string; onChange: (code: string) => void; testId: string }) {
  const { t } = useTranslation();
  return (
    <select className={className} value={value} onChange={(e) => onChange(e.target.value)} data-testid={testId}>
      <option value="">{t("etransport.form.pickCounty")}</option>
      {ETR_COUNTIES.map((c) => (
        <option key={c.code} value={String(c.code)}>
          {c.name}
        </option>
      ))}
    </select>
  );
}
