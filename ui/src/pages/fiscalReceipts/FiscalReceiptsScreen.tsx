// The Z reports of the active company: the list, the form of a report, and the drawer with
// its VAT breakdown, its linked invoices, printing, posting and storno.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { FiscalReceipt, FiscalReceiptDetail, FiscalReceiptRow, VatLineInput } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney, formatNumber, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { directRevenue, fillPrintDocument, localToday, vatSum, vatSumMatches, wholeOr, zDate, zTotal } from "./fiscalRules";

const STATUS_BADGE: Record<string, string> = { DRAFT: "badge-draft", POSTED: "badge-posted", STORNAT: "badge-cancelled" };
type VatRate = { id: string; rate: string; label?: string };

const listKey = (companyId: string) => ["fiscalReceipts", companyId] as const;
const detailKey = (companyId: string, id: string) => ["fiscalReceipts", companyId, id] as const;

function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const cls = STATUS_BADGE[status];
  if (!cls) return <span>{status}</span>;
  return <span className={`badge ${cls}`}>{t(`fiscalReceipts.status.${status}`)}</span>;
}

export function FiscalReceiptsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <div className="p-6">{t("fiscalReceipts.noCompany")}</div>;
  return <ReceiptList companyId={companyId} />;
}

function ReceiptList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [creating, setCreating] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const list = useQuery({ queryKey: listKey(companyId), queryFn: () => api.fiscalReceipts.list(companyId, null, null) });
  const companies = useQuery({ queryKey: ["companies"], queryFn: () => api.companies.list() });
  const rows: FiscalReceiptRow[] = list.data ?? [];
  const company = companies.data?.find((c) => c.id === companyId)?.legalName ?? "";

  const remove = useMutation({
    mutationFn: (id: string) => api.fiscalReceipts.delete(id, companyId),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: listKey(companyId) });
      notify.success(t("fiscalReceipts.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.deleteError"))),
  });
  const askDelete = async (id: string) => {
    if (await confirmAction(t("fiscalReceipts.confirm.delete"), { title: t("fiscalReceipts.confirm.title") })) remove.mutate(id);
  };

  return (
    <div className="p-6" data-testid="fiscal-receipts">
      <div className="flex items-center justify-between mb-4">
        <div>
          <h1 className="text-xl font-semibold">{t("fiscalReceipts.title")}</h1>
          <div className="text-(--text-dim)">
            {t(rows.length === 1 ? "fiscalReceipts.subtitleOne" : "fiscalReceipts.subtitleMany", { count: rows.length, company })}
          </div>
        </div>
        <button type="button" className="btn btn-primary" onClick={() => setCreating(true)}>
          <Icon name="plus" /> {t("fiscalReceipts.new")}
        </button>
      </div>
      {list.isLoading ? (
        <div>{t("fiscalReceipts.loading")}</div>
      ) : list.isError ? (
        <QueryErrorPanel error={list.error} label={t("fiscalReceipts.errorLabel")} onRetry={() => void list.refetch()} />
      ) : rows.length === 0 ? (
        <div className="empty-state">
          <Icon name="receipt" size={32} />
          <div>{t("fiscalReceipts.empty")}</div>
          <div className="text-(--text-dim)">{t("fiscalReceipts.emptyHint")}</div>
        </div>
      ) : (
        <table className="table w-full">
          <thead>
            <tr>
              <th style={{ width: 130 }}>{t("fiscalReceipts.col.date")}</th>
              <th style={{ width: 120, textAlign: "right" }}>{t("fiscalReceipts.col.total")}</th>
              <th style={{ width: 110, textAlign: "right" }}>{t("fiscalReceipts.col.tva21")}</th>
              <th style={{ width: 110, textAlign: "right" }}>{t("fiscalReceipts.col.tva11")}</th>
              <th style={{ width: 110, textAlign: "right" }}>{t("fiscalReceipts.col.tva9")}</th>
              <th style={{ width: 120, textAlign: "right" }}>{t("fiscalReceipts.col.numerar")}</th>
              <th style={{ width: 120, textAlign: "right" }}>{t("fiscalReceipts.col.card")}</th>
              <th style={{ width: 110 }}>{t("fiscalReceipts.col.status")}</th>
              <th style={{ width: 48 }} />
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.id} className="cursor-pointer" onClick={() => setOpenId(r.id)} data-testid="fiscal-row">
                <td>{zDate(r.reportDate)}</td>
                <td style={{ textAlign: "right", fontWeight: 600 }}>{formatMoney(r.total)}</td>
                <td style={{ textAlign: "right" }}>{r.tva21 != null ? formatMoney(r.tva21) : "—"}</td>
                <td style={{ textAlign: "right" }}>{r.tva11 != null ? formatMoney(r.tva11) : "—"}</td>
                <td style={{ textAlign: "right" }}>{r.tva9 != null ? formatMoney(r.tva9) : "—"}</td>
                <td style={{ textAlign: "right" }}>{formatMoney(r.numerar)}</td>
                <td style={{ textAlign: "right" }}>{formatMoney(r.card)}</td>
                <td>
                  <StatusBadge status={r.status} />
                </td>
                <td>
                  {r.status === "DRAFT" && (
                    <button
                      type="button"
                      className="btn btn-ghost btn-sm"
                      title={t("fiscalReceipts.delete")}
                      onClick={(e) => {
                        e.stopPropagation();
                        void askDelete(r.id);
                      }}
                    >
                      <Icon name="trash" />
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {creating && (
        <div className="modal-overlay" onClick={() => setCreating(false)}>
          <div className="modal" onClick={(e) => e.stopPropagation()}>
            <ReceiptForm companyId={companyId} onDone={() => setCreating(false)} />
          </div>
        </div>
      )}
      {openId && <ReceiptDrawer companyId={companyId} id={openId} companyName={company} onClose={() => setOpenId(null)} />}
    </div>
  );
}

function ReceiptForm({ companyId, receipt, onDone }: { companyId: string; receipt?: FiscalReceipt; onDone: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [serieCasa, setSerie] = useState(receipt?.serieCasa ?? "CASA1");
  const [nrZ, setNrZ] = useState(String(receipt?.nrZ ?? 1));
  const [reportDate, setDate] = useState(receipt?.reportDate ?? localToday());
  const [nrBonuri, setNrBonuri] = useState(String(receipt?.nrBonuri ?? 0));
  const [numerar, setNumerar] = useState(receipt?.numerar ?? "0.00");
  const [card, setCard] = useState(receipt?.card ?? "0.00");
  const [tichete, setTichete] = useState(receipt?.tichete ?? "0.00");
  const [notes, setNotes] = useState(receipt?.notes ?? "");
  const total = zTotal(numerar, card, tichete);
  const save = useMutation({
    mutationFn: () => {
      const input = {
        serieCasa,
        nrZ: wholeOr(nrZ, 1, 1),
        reportDate,
        nrBonuri: wholeOr(nrBonuri, 0, 0),
        total,
        numerar,
        card,
        tichete,
        notes,
      };
      return receipt ? api.fiscalReceipts.update(receipt.id, companyId, input) : api.fiscalReceipts.create(companyId, input);
    },
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: listKey(companyId) });
      notify.success(t(receipt ? "fiscalReceipts.notify.updated" : "fiscalReceipts.notify.created"));
      onDone();
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.saveError"))),
  });
  return (
    <form
      className="p-4"
      data-testid="fiscal-form"
      onSubmit={(e) => {
        e.preventDefault();
        save.mutate();
      }}
    >
      <div className="flex justify-between items-center mb-3">
        <h2 className="font-semibold">{t(receipt ? "fiscalReceipts.form.editTitle" : "fiscalReceipts.form.newTitle")}</h2>
        <button type="button" className="btn btn-ghost btn-sm" aria-label={t("fiscalReceipts.close")} onClick={onDone}>
          <Icon name="xMark" />
        </button>
      </div>
      <div className="detail-grid">
        <label>
          {t("fiscalReceipts.form.serieCasa")}
          <input className="input" name="serieCasa" value={serieCasa} onChange={(e) => setSerie(e.target.value)} />
        </label>
        <label>
          {t("fiscalReceipts.form.nrZ")}
          <input className="input" name="nrZ" type="number" min={1} value={nrZ} onChange={(e) => setNrZ(e.target.value)} />
        </label>
        <label>
          {t("fiscalReceipts.form.reportDate")}
          <DateField name="reportDate" value={reportDate} onChange={setDate} />
        </label>
        <label>
          {t("fiscalReceipts.form.nrBonuri")}
          <input className="input" name="nrBonuri" type="number" min={0} value={nrBonuri} onChange={(e) => setNrBonuri(e.target.value)} />
        </label>
        <label>
          {t("fiscalReceipts.form.numerar")}
          <input className="input" name="numerar" value={numerar} onChange={(e) => setNumerar(e.target.value)} />
        </label>
        <label>
          {t("fiscalReceipts.form.card")}
          <input className="input" name="card" value={card} onChange={(e) => setCard(e.target.value)} />
        </label>
        <label>
          {t("fiscalReceipts.form.tichete")}
          <input className="input" name="tichete" value={tichete} onChange={(e) => setTichete(e.target.value)} />
        </label>
        <div>
          {t("fiscalReceipts.form.total")}
          <div style={{ color: "var(--accent)", fontWeight: 700 }} data-testid="fiscal-total">
            {formatNumber(parseAmount(total), 2)}
          </div>
        </div>
      </div>
      <label className="block mt-2">
        {t("fiscalReceipts.form.notes")}
        <textarea className="input w-full" rows={2} name="notes" value={notes} onChange={(e) => setNotes(e.target.value)} />
      </label>
      <div className="flex gap-2 justify-end mt-3">
        <button type="button" className="btn" onClick={onDone}>
          {t("fiscalReceipts.form.cancel")}
        </button>
        <button type="submit" className="btn btn-primary" disabled={save.isPending}>
          {save.isPending ? t("fiscalReceipts.saving") : t(receipt ? "fiscalReceipts.form.update" : "fiscalReceipts.form.create")}
        </button>
      </div>
    </form>
  );
}

function ReceiptDrawer({ companyId, id, companyName, onClose }: { companyId: string; id: string; companyName: string; onClose: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [editing, setEditing] = useState(false);
  const detail = useQuery({ queryKey: detailKey(companyId, id), queryFn: () => api.fiscalReceipts.get(id, companyId) });
  const company = useQuery({ queryKey: ["companies", companyId], queryFn: () => api.companies.get(companyId) });
  const status = useMutation({
    mutationFn: (s: string) => api.fiscalReceipts.setStatus(id, companyId, s),
    onSuccess: (r) => {
      void qc.invalidateQueries({ queryKey: listKey(companyId) });
      notify.success(
        t(r.status === "POSTED" ? "fiscalReceipts.notify.posted" : r.status === "STORNAT" ? "fiscalReceipts.notify.storned" : "fiscalReceipts.notify.status"),
      );
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.statusError"))),
  });
  const d: FiscalReceiptDetail | undefined = detail.data;
  const head = (children: React.ReactNode) => (
    <div className="drawer-head">
      {children}
      <button type="button" className="btn btn-ghost btn-sm" aria-label={t("fiscalReceipts.close")} onClick={onClose}>
        <Icon name="xMark" />
      </button>
    </div>
  );
  const print = () => {
    if (!d) return;
    const w = window.open("", "_blank", "width=450,height=600");
    if (!w) return;
    fillPrintDocument(w.document, {
      companyName: company.data?.legalName ?? companyName,
      serieCasa: d.receipt.serieCasa,
      nrZ: d.receipt.nrZ,
      reportDate: d.receipt.reportDate,
      nrBonuri: d.receipt.nrBonuri,
      total: d.receipt.total,
      numerar: d.receipt.numerar,
      card: d.receipt.card,
      tichete: d.receipt.tichete,
      lines: d.vatLines,
    });
    w.focus();
    w.print();
  };
  const ask = async (s: "POSTED" | "STORNAT") => {
    const ok =
      s === "POSTED"
        ? await confirmAction(t("fiscalReceipts.confirm.post"), { title: t("fiscalReceipts.confirm.postTitle") })
        : await confirmAction(t("fiscalReceipts.confirm.storno"), { title: t("fiscalReceipts.confirm.stornoTitle") });
    if (ok) status.mutate(s);
  };
  return (
    <div className="drawer-overlay" onClick={onClose}>
      <div className="drawer drawer-lg" onClick={(e) => e.stopPropagation()} data-testid="fiscal-drawer">
        {!d ? (
          head(<div className="drawer-title">{t("fiscalReceipts.loading")}</div>)
        ) : (
          <>
            {head(
              <>
                <div>
                  <div className="drawer-title">{t("fiscalReceipts.drawer.title", { nr: d.receipt.nrZ, serie: d.receipt.serieCasa })}</div>
                  <div className="drawer-sub">{zDate(d.receipt.reportDate)}</div>
                </div>
                <StatusBadge status={d.receipt.status} />
                <div className="drawer-head-acts">
                  {d.receipt.status === "DRAFT" && (
                    <button type="button" className="btn btn-ghost btn-sm" title={t("fiscalReceipts.edit")} onClick={() => setEditing((v) => !v)}>
                      <Icon name="pen" />
                    </button>
                  )}
                  <button type="button" className="btn btn-ghost btn-sm" title={t("fiscalReceipts.print")} onClick={print}>
                    <Icon name="printer" />
                  </button>
                </div>
              </>,
            )}
            {editing ? (
              <ReceiptForm companyId={companyId} receipt={d.receipt} onDone={() => setEditing(false)} />
            ) : (
              <div className="drawer-body">
                <div className="detail-grid">
                  <Figure label={t("fiscalReceipts.fig.total")} value={`${formatMoney(d.receipt.total)} RON`} />
                  <Figure label={t("fiscalReceipts.fig.numerar")} value={`${formatMoney(d.receipt.numerar)} RON`} />
                  <Figure label={t("fiscalReceipts.fig.card")} value={`${formatMoney(d.receipt.card)} RON`} />
                  {parseAmount(d.receipt.tichete) > 0 && <Figure label={t("fiscalReceipts.fig.tichete")} value={`${formatMoney(d.receipt.tichete)} RON`} />}
                  <Figure label={t("fiscalReceipts.fig.nrBonuri")} value={String(d.receipt.nrBonuri)} />
                </div>
                <VatEditor key={d.vatLines.map((l) => l.id).join()} companyId={companyId} detail={d} />
                <LinkedInvoices companyId={companyId} detail={d} />
                <div className="drawer-acts">
                  {d.receipt.status === "DRAFT" && (
                    <button type="button" className="btn btn-primary" disabled={status.isPending} onClick={() => void ask("POSTED")}>
                      {t("fiscalReceipts.post")}
                    </button>
                  )}
                  {d.receipt.status === "POSTED" && (
                    <button type="button" className="btn btn-danger" disabled={status.isPending} onClick={() => void ask("STORNAT")}>
                      {t("fiscalReceipts.storno")}
                    </button>
                  )}
                </div>
              </div>
            )}
          </>
        )}
      </div>
    </div>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="detail-item">
      <div className="detail-lbl">{label}</div>
      <div className="detail-val">{value}</div>
    </div>
  );
}

function VatEditor({ companyId, detail }: { companyId: string; detail: FiscalReceiptDetail }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const draft = detail.receipt.status === "DRAFT";
  const rates = useQuery({ queryKey: ["vatRates", "active"], queryFn: () => api.vatRates.list(true) });
  const active = (rates.data ?? []) as VatRate[];
  const [lines, setLines] = useState<VatLineInput[]>(() =>
    detail.vatLines.map((l) => ({ vatCategory: l.vatCategory, rate: l.rate, baza: l.baza, tva: l.tva })),
  );
  const save = useMutation({
    mutationFn: () => api.fiscalReceipts.setVatLines(detail.receipt.id, companyId, lines),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: listKey(companyId) });
      notify.success(t("fiscalReceipts.notify.vatSaved"));
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.vatError"))),
  });
  const matches = vatSumMatches(lines, detail.receipt.total);
  const set = (i: number, patch: Partial<VatLineInput>) => setLines((ls) => ls.map((l, j) => (j === i ? { ...l, ...patch } : l)));
  return (
    <div className="section-panel" data-testid="fiscal-vat">
      <div className="section-head">
        <span>{t("fiscalReceipts.vat.title")}</span>
        {draft && (
          <button
            type="button"
            className="btn btn-ghost btn-sm"
            title={t("fiscalReceipts.vat.add")}
            onClick={() => setLines((ls) => [...ls, { vatCategory: "S", rate: active[0]?.rate ?? "21", baza: "0.00", tva: "0.00" }])}
          >
            <Icon name="plus" />
          </button>
        )}
      </div>
      {lines.length === 0 ? (
        <div className="text-(--text-dim)">{t("fiscalReceipts.vat.empty")}</div>
      ) : (
        <>
          {lines.map((l, i) => (
            <div key={i} className="vat-line-row flex gap-2 items-center">
              <select className="input" aria-label="rate" disabled={!draft} value={l.rate} onChange={(e) => set(i, { rate: e.target.value })}>
                {!active.some((r) => r.rate === l.rate) && <option value={l.rate}>{l.rate}%</option>}
                {active.map((r) => (
                  <option key={r.id} value={r.rate}>
                    {r.rate}% — {r.label ?? ""}
                  </option>
                ))}
              </select>
              <input className="input" aria-label={t("fiscalReceipts.vat.baza")} placeholder={t("fiscalReceipts.vat.baza")} disabled={!draft} value={l.baza} onChange={(e) => set(i, { baza: e.target.value })} />
              <input className="input" aria-label={t("fiscalReceipts.vat.tva")} placeholder={t("fiscalReceipts.vat.tva")} disabled={!draft} value={l.tva} onChange={(e) => set(i, { tva: e.target.value })} />
              <span className="vat-line-gross">{(parseAmount(l.baza) + parseAmount(l.tva)).toFixed(2)}</span>
              {draft && (
                <button type="button" className="btn btn-ghost btn-sm" onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}>
                  <Icon name="xMark" />
                </button>
              )}
            </div>
          ))}
          <div className="vat-line-footer">
            {t("fiscalReceipts.vat.sum", { sum: vatSum(lines).toFixed(2) })}{" "}
            {matches ? (
              <span style={{ color: "var(--accent-green)" }}>✓</span>
            ) : (
              <span style={{ color: "var(--danger)" }}>{t("fiscalReceipts.vat.mismatch", { total: detail.receipt.total })}</span>
            )}
          </div>
        </>
      )}
      {draft && (
        <button type="button" className="btn btn-primary btn-sm mt-2" disabled={save.isPending || !matches} onClick={() => save.mutate()}>
          {save.isPending ? t("fiscalReceipts.saving") : t("fiscalReceipts.vat.save")}
        </button>
      )}
    </div>
  );
}

function LinkedInvoices({ companyId, detail }: { companyId: string; detail: FiscalReceiptDetail }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const r = detail.receipt;
  const draft = r.status === "DRAFT";
  const [means, setMeans] = useState<Record<string, "CASH" | "CARD">>({});
  const invoices = useQuery({
    queryKey: ["invoices", companyId, r.reportDate],
    queryFn: () => api.invoices.list({ companyId, dateFrom: r.reportDate, dateTo: r.reportDate, statuses: ["VALIDATED"] }),
  });
  const done = () => void qc.invalidateQueries({ queryKey: listKey(companyId) });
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
  const direct = directRevenue(r.total, detail.invoiceLinks);
  return (
    <div className="section-panel" data-testid="fiscal-links">
      <div className="section-head">{t("fiscalReceipts.links.title")}</div>
      <div className="dedup-summary">
        {t("fiscalReceipts.links.direct")}{" "}
        <span style={direct < 0 ? { color: "var(--danger)" } : undefined}>{formatNumber(direct, 2)} RON</span>
        {direct < 0 && <span style={{ color: "var(--danger)" }}> ⚠ {t("fiscalReceipts.links.over")}</span>}
      </div>
      {items.length === 0 ? (
        <div className="text-(--text-dim)">{t("fiscalReceipts.links.none", { date: zDate(r.reportDate) })}</div>
      ) : (
        items.map((inv) => {
          const link = detail.invoiceLinks.find((l) => l.invoiceId === inv.id);
          const chosen = means[inv.id] ?? "CASH";
          return (
            <div key={inv.id} className={`dedup-row ${link ? "dedup-linked" : ""}`}>
              <input
                type="checkbox"
                className="dedup-chk"
                aria-label={inv.fullNumber}
                checked={!!link}
                disabled={!draft}
                onChange={() =>
                  link ? remove.mutate(link.id) : add.mutate({ invoiceId: inv.id, amount: String(inv.totalAmount), payMeans: chosen })
                }
              />
              <span className="dedup-inv-num">{inv.fullNumber}</span>
              <span className="dedup-inv-amt">{formatMoney(inv.totalAmount)} RON</span>
              {link ? (
                <span className="badge badge-dedup">{link.payMeans}</span>
              ) : (
                draft && (
                  <span className="dedup-means">
                    {(["CASH", "CARD"] as const).map((m) => (
                      <label key={m}>
                        <input type="radio" name={`means-${inv.id}`} value={m} checked={chosen === m} onChange={() => setMeans((s) => ({ ...s, [inv.id]: m }))} />
                        {t(m === "CASH" ? "fiscalReceipts.links.cash" : "fiscalReceipts.links.card")}
                      </label>
                    ))}
                  </span>
                )
              )}
            </div>
          );
        })
      )}
    </div>
  );
}
