// The VAT groups of a Z report (edited while it is a draft) and the invoices issued against it.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { IconButton } from "../../components/ListParts";
import { api } from "../../lib/api";
import { useFiscalReceiptsRefresh } from "../../lib/queries/fiscalReceipts";
import type { FiscalReceiptDetail, VatLineInput } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney, formatNumber } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { DataTable } from "../../components/kit";
import { Chip } from "../../components/parts";
import { directRevenue, vatSum, vatSumMatches, zDate } from "./fiscalRules";
import { type VatRate, sectionTitle } from "./zParts";
import { useVatRates } from "../../lib/queries/vatRates";
import { useInvoicesOfDay } from "../../lib/queries/invoices";

// The rates the law has had, each in force on its own days.
const lawRates = [5, 9, 11, 19, 21];

export function VatEditor({ companyId, detail }: { companyId: string; detail: FiscalReceiptDetail }) {
  const { t } = useTranslation();
  const refreshReceipts = useFiscalReceiptsRefresh(companyId);
  const draft = detail.receipt.status === "DRAFT";
  // A report keeps the rates of its own day (19 % before 2025-08-01, 21 % from
  // then): the rates of the law are offered even when the catalogue no longer
  // holds them active, and the server refuses one not in force on that day.
  const rates = useVatRates(false);
  const active = ((rates.data ?? []) as (VatRate & { active?: boolean })[]).filter((r) => r.active !== false || lawRates.includes(Number(r.rate)));
  // A field's value is null while it holds a text it refuses: the lines are then not saved.
  type Line = Omit<VatLineInput, "baza" | "tva"> & { baza: string | null; tva: string | null };
  const [tried, setTried] = useState(false);
  const [lines, setLines] = useState<Line[]>(() =>
    detail.vatLines.map((l) => ({ vatCategory: l.vatCategory, rate: l.rate, baza: l.baza, tva: l.tva })),
  );
  const save = useMutation({
    mutationFn: () => api.fiscalReceipts.setVatLines(detail.receipt.id, companyId, lines.map((l) => ({ ...l, baza: l.baza || "0", tva: l.tva || "0" }))),
    onSuccess: () => {
      void refreshReceipts();
      notify.success(t("fiscalReceipts.notify.vatSaved"));
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.vatError"))),
  });
  const matches = vatSumMatches(lines, detail.receipt.total);
  const refused = lines.some((l) => l.baza === null || l.tva === null);
  const set = (i: number, patch: Partial<Line>) => setLines((ls) => ls.map((l, j) => (j === i ? { ...l, ...patch } : l)));
  const addLine = () => setLines((ls) => [...ls, { vatCategory: "S", rate: active[0]?.rate ?? "21", baza: "0.00", tva: "0.00" }]);
  return (
    <section data-testid="fiscal-vat">
      <div className="flex items-center justify-between">
        <h3 className={sectionTitle}>{t("fiscalReceipts.vat.title")}</h3>
        {draft && (
          <IconButton small label={t("fiscalReceipts.vat.add")} onClick={addLine}>
            <Icon name="plus" size={14} />
          </IconButton>
        )}
      </div>
      <div className="card p-0 shadow-none">
        {lines.length === 0 ? (
          <p className="m-0 p-4 text-center text-(--text-dim) text-[13px]">{t("fiscalReceipts.vat.empty")}</p>
        ) : (
          <DataTable
            rows={lines}
            rowKey={(_, i) => String(i)}
            columns={[
              {
                key: "rate",
                header: t("fiscalReceipts.vat.rate"),
                cell: (l, i) => (
                  <select className="input w-full" aria-label={t("fiscalReceipts.vat.rate")} disabled={!draft} value={l.rate} onChange={(e) => set(i, { rate: e.target.value })}>
                    {!active.some((r) => r.rate === l.rate) && <option value={l.rate}>{l.rate}%</option>}
                    {active.map((r) => (
                      <option key={r.id} value={r.rate}>
                        {r.label || `${r.rate}%`}
                      </option>
                    ))}
                  </select>
                ),
              },
              {
                key: "baza",
                header: t("fiscalReceipts.vat.baza"),
                align: "right",
                headClassName: "w-[120px]",
                cell: (l, i) => (
                  <NumberInput className="input w-full text-right" aria-label={t("fiscalReceipts.vat.baza")} disabled={!draft} value={l.baza} minDecimals={2} maxDecimals={2} showError={tried} onChange={(v) => set(i, { baza: v })} />
                ),
              },
              {
                key: "tva",
                header: t("fiscalReceipts.vat.tva"),
                align: "right",
                headClassName: "w-[110px]",
                cell: (l, i) => (
                  <NumberInput className="input w-full text-right" aria-label={t("fiscalReceipts.vat.tva")} disabled={!draft} value={l.tva} minDecimals={2} maxDecimals={2} showError={tried} onChange={(v) => set(i, { tva: v })} />
                ),
              },
              {
                key: "gross",
                header: t("fiscalReceipts.vat.gross"),
                align: "right",
                headClassName: "w-[100px]",
                className: "whitespace-nowrap",
                cell: (l) => (l.baza === null || l.tva === null ? "—" : formatNumber(vatSum([l]), 2)),
              },
              ...(draft
                ? [
                    {
                      key: "remove",
                      header: null,
                      headLabel: t("fiscalReceipts.vat.remove"),
                      headClassName: "w-[36px]",
                      cell: (_: Line, i: number) => (
                        <IconButton small className="text-(--danger)" label={t("fiscalReceipts.vat.remove")} onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}>
                          <Icon name="xMark" size={14} />
                        </IconButton>
                      ),
                    },
                  ]
                : []),
            ]}
          />
        )}
        {(lines.length > 0 || draft) && (
          <div className="px-2.5 py-2 gap-3 flex items-center text-[12.5px]">
            {lines.length > 0 && (
              <span className="tabular-nums">
                {t("fiscalReceipts.vat.sum", { sum: refused ? "—" : formatNumber(vatSum(lines), 2) })}{" "}
                {refused ? null : matches ? (
                  <span className="text-(--accent-green)">✓</span>
                ) : (
                  <span className="text-(--danger)">{t("fiscalReceipts.vat.mismatch", { total: formatMoney(detail.receipt.total) })}</span>
                )}
              </span>
            )}
            {draft && (
              <button
                type="button"
                className="btn primary ml-auto"
                disabled={save.isPending || (!matches && !refused)}
                onClick={() => {
                  // A refused figure shows its message and nothing is sent.
                  setTried(true);
                  if (!refused && matches) save.mutate();
                }}
              >
                {save.isPending ? t("fiscalReceipts.saving") : t("fiscalReceipts.vat.save")}
              </button>
            )}
          </div>
        )}
      </div>
    </section>
  );
}

export function LinkedInvoices({ companyId, detail }: { companyId: string; detail: FiscalReceiptDetail }) {
  const { t } = useTranslation();
  const refreshReceipts = useFiscalReceiptsRefresh(companyId);
  const r = detail.receipt;
  const draft = r.status === "DRAFT";
  const [means, setMeans] = useState<Record<string, "CASH" | "CARD">>({});
  const invoices = useInvoicesOfDay(companyId, r.reportDate);
  const done = () => void refreshReceipts();
  const add = useMutation({
    mutationFn: (v: { invoiceId: string; amount: string; payMeans: "CASH" | "CARD" }) => api.fiscalReceipts.addInvoiceLink(r.id, companyId, v),
    onSuccess: done,
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.linkError"))),
  });
  const remove = useMutation({
    mutationFn: (linkId: string) => api.fiscalReceipts.removeInvoiceLink(linkId, r.id, companyId),
    onSuccess: done,
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.unlinkError"))),
  });
  const items = invoices.data?.items ?? [];
  const linkOf = (inv: (typeof items)[number]) => detail.invoiceLinks.find((l) => l.invoiceId === inv.id);
  const direct = directRevenue(r.total, detail.invoiceLinks);
  return (
    <section data-testid="fiscal-links">
      <h3 className={sectionTitle}>{t("fiscalReceipts.links.title")}</h3>
      <div className="card p-0 shadow-none">
        <div className="px-2.5 py-2 gap-1 border-b border-b-(--border) flex items-center text-[12.5px]">
          <span className="text-(--text-muted)">{t("fiscalReceipts.links.direct")}</span>
          <span className={`tabular-nums font-semibold ${direct < 0 ? "text-(--danger)" : ""}`}>{formatNumber(direct, 2)} RON</span>
          {direct < 0 && <span className="text-(--danger)"> ⚠ {t("fiscalReceipts.links.over")}</span>}
        </div>
        {items.length === 0 ? (
          <p className="m-0 p-4 text-center text-(--text-dim) text-[13px]">{t("fiscalReceipts.links.none", { date: zDate(r.reportDate) })}</p>
        ) : (
          <DataTable
            rows={items}
            rowKey={(inv) => inv.id}
            rowClassName={(inv) => (linkOf(inv) ? "bg-(--accent-soft)" : undefined)}
            columns={[
              {
                key: "chosen",
                header: null,
                headLabel: t("fiscalReceipts.links.invoice"),
                headClassName: "w-[32px]",
                cell: (inv) => {
                  const link = linkOf(inv);
                  return (
                    <input
                      type="checkbox"
                      aria-label={inv.fullNumber}
                      checked={!!link}
                      disabled={!draft}
                      onChange={() => (link ? remove.mutate(link.id) : add.mutate({ invoiceId: inv.id, amount: String(inv.totalAmount), payMeans: means[inv.id] ?? "CASH" }))}
                    />
                  );
                },
              },
              { key: "invoice", header: t("fiscalReceipts.links.invoice"), className: "mono", cell: (inv) => inv.fullNumber },
              { key: "amount", header: t("fiscalReceipts.links.amount"), align: "right", className: "whitespace-nowrap", cell: (inv) => `${formatMoney(inv.totalAmount)} RON` },
              {
                key: "means",
                header: t("fiscalReceipts.links.means"),
                headClassName: "w-[190px]",
                cell: (inv) => {
                  const link = linkOf(inv);
                  const chosen = means[inv.id] ?? "CASH";
                  return (
                    <>
                      {link ? (
                        <span className="badge-dedup">
                          <Chip kind="sent">{t(link.payMeans === "CARD" ? "fiscalReceipts.links.card" : "fiscalReceipts.links.cash")}</Chip>
                        </span>
                      ) : (
                        draft && (
                          <span className="gap-3 flex items-center text-[12.5px]">
                            {(["CASH", "CARD"] as const).map((m) => (
                              <label key={m} className="gap-1 inline-flex items-center cursor-pointer">
                                <input type="radio" name={`means-${inv.id}`} value={m} checked={chosen === m} onChange={() => setMeans((s) => ({ ...s, [inv.id]: m }))} />
                                {t(m === "CASH" ? "fiscalReceipts.links.cash" : "fiscalReceipts.links.card")}
                              </label>
                            ))}
                          </span>
                        )
                      )}
                    </>
                  );
                },
              },
            ]}
          />
        )}
      </div>
    </section>
  );
}
