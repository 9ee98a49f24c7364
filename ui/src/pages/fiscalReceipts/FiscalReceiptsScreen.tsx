// The Z reports of the active company: the list, the form of a report, and the side panel
// with its VAT breakdown, its linked invoices, printing, posting and storno.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton, ListBody, ListHead, ListSubtitle, MessagePage, ScrollTable } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { FiscalReceipt, FiscalReceiptDetail, FiscalReceiptRow, VatLineInput } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney, formatNumber, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useEscapeClose } from "../../lib/useEscapeClose";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { directRevenue, fillPrintDocument, localToday, vatSum, vatSumMatches, wholeOr, zDate, zTotal } from "./fiscalRules";

const STATUS_CHIP: Record<string, { kind: "paid" | "late" | "wait" | "sent"; icon: string }> = {
  DRAFT: { kind: "wait", icon: "pen" },
  POSTED: { kind: "paid", icon: "check" },
  STORNAT: { kind: "late", icon: "undo" },
};
type VatRate = { id: string; rate: string; label?: string };

const listKey = (companyId: string) => ["fiscalReceipts", companyId] as const;
const detailKey = (companyId: string, id: string) => ["fiscalReceipts", companyId, id] as const;

function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const look = STATUS_CHIP[status];
  if (!look) return <Chip kind="sent">{status}</Chip>;
  return (
    <Chip kind={look.kind}>
      <Icon name={look.icon} size={12} />
      <span>{t(`fiscalReceipts.status.${status}`)}</span>
    </Chip>
  );
}

/** A layer over the page: a centred dialog, or the detail panel along the right edge. */
function Layer(props: { side?: boolean; label: string; testId: string; onClose: () => void; children: ReactNode }) {
  useEscapeClose(props.onClose);
  return createPortal(
    <div
      className={`modal-backdrop ${props.side ? "justify-end items-stretch" : ""}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={props.label}
        data-testid={props.testId}
        className={
          props.side
            ? "modal w-[600px] max-w-[calc(100vw_-_32px)] h-full rounded-none border-y-0 border-r-0"
            : "modal w-[620px] max-w-[calc(100vw_-_32px)] max-h-[92vh]"
        }
      >
        {props.children}
      </div>
    </div>,
    document.body,
  );
}

function LayerHead({ title, sub, onClose, children }: { title: string; sub?: ReactNode; onClose: () => void; children?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="modal-head items-center">
      <div className="flex-1 min-w-0">
        <h2>{title}</h2>
        {sub && <div className="gap-2 flex items-center text-[12.5px] text-(--text-dim)">{sub}</div>}
      </div>
      {children}
      <IconButton label={t("fiscalReceipts.close")} onClick={onClose}>
        <Icon name="xMark" />
      </IconButton>
    </div>
  );
}

export function FiscalReceiptsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="fiscal-receipts" title={t("fiscalReceipts.title")} text={t("fiscalReceipts.noCompany")} />;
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
    <section className="page" data-testid="fiscal-receipts">
      <ListHead
        title={t("fiscalReceipts.title")}
        subtitle={<ListSubtitle text={t(rows.length === 1 ? "fiscalReceipts.subtitleOne" : "fiscalReceipts.subtitleMany", { count: rows.length })} companyName={company} />}
      >
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          <Icon name="plus" />
          {t("fiscalReceipts.new")}
        </button>
      </ListHead>
      <div className="card p-0">
        <ListBody query={list} loading={t("fiscalReceipts.loading")} errorLabel={t("fiscalReceipts.errorLabel")} empty={null}>
          {rows.length === 0 ? (
            <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]">
              <span className="text-(--text-dim)">
                <Icon name="receipt" size={28} />
              </span>
              <div className="font-semibold">{t("fiscalReceipts.empty")}</div>
              <div className="text-(--text-dim)">{t("fiscalReceipts.emptyHint")}</div>
            </div>
          ) : (
            <ScrollTable className="w-full border-collapse min-w-[900px]">
              <thead>
                <tr>
                  <th className={`${th} w-[130px]`}>{t("fiscalReceipts.col.date")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.total")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.tva21")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.tva11")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.tva9")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.numerar")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.card")}</th>
                  <th className={`${th} w-[140px]`}>{t("fiscalReceipts.col.status")}</th>
                  <th className={`${th} w-[44px]`} />
                </tr>
              </thead>
              <tbody>
                {rows.map((r) => (
                  <tr key={r.id} className="cursor-pointer hover:bg-(--accent-soft)" onClick={() => setOpenId(r.id)} data-testid="fiscal-row">
                    <td className={`${td} whitespace-nowrap`}>{zDate(r.reportDate)}</td>
                    <td className={`${td} ${numCell} font-semibold`}>{formatMoney(r.total)}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.tva21, "—")}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.tva11, "—")}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.tva9, "—")}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.numerar)}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.card)}</td>
                    <td className={td}>
                      <StatusBadge status={r.status} />
                    </td>
                    <td className={td} onClick={(e) => e.stopPropagation()}>
                      {r.status === "DRAFT" && (
                        <IconButton small className="text-(--danger)" label={t("fiscalReceipts.delete")} onClick={() => void askDelete(r.id)}>
                          <Icon name="xMark" size={14} />
                        </IconButton>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </ScrollTable>
          )}
        </ListBody>
      </div>
      {creating && (
        <Layer label={t("fiscalReceipts.form.newTitle")} testId="fiscal-form-dialog" onClose={() => setCreating(false)}>
          <LayerHead title={t("fiscalReceipts.form.newTitle")} onClose={() => setCreating(false)} />
          <ReceiptForm companyId={companyId} onDone={() => setCreating(false)} />
        </Layer>
      )}
      {openId && <ReceiptDrawer companyId={companyId} id={openId} companyName={company} onClose={() => setOpenId(null)} />}
    </section>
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
  const field = "field";
  return (
    <form
      data-testid="fiscal-form"
      className="flex flex-col min-h-0"
      onSubmit={(e) => {
        e.preventDefault();
        save.mutate();
      }}
    >
      <div className="modal-body pt-3.5 gap-3 flex flex-col">
        <div className="gap-3 grid grid-cols-2">
          <label className={field}>
            {t("fiscalReceipts.form.serieCasa")}
            <input className="input" name="serieCasa" value={serieCasa} onChange={(e) => setSerie(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.nrZ")}
            <input className="input" name="nrZ" type="number" min={1} value={nrZ} onChange={(e) => setNrZ(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.reportDate")}
            <DateField className="input w-full" name="reportDate" value={reportDate} onChange={setDate} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.nrBonuri")}
            <input className="input" name="nrBonuri" type="number" min={0} value={nrBonuri} onChange={(e) => setNrBonuri(e.target.value)} />
          </label>
        </div>
        <div className="gap-3 grid grid-cols-3">
          <label className={field}>
            {t("fiscalReceipts.form.numerar")}
            <input className="input text-right" name="numerar" inputMode="decimal" value={numerar} onChange={(e) => setNumerar(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.card")}
            <input className="input text-right" name="card" inputMode="decimal" value={card} onChange={(e) => setCard(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.tichete")}
            <input className="input text-right" name="tichete" inputMode="decimal" value={tichete} onChange={(e) => setTichete(e.target.value)} />
          </label>
        </div>
        <div className="px-3 py-2.5 flex items-center justify-between rounded-[8px] bg-(--accent-soft) text-[13px]">
          <span className="text-(--text-muted)">{t("fiscalReceipts.form.total")}</span>
          <span className="text-[16px] font-semibold tabular-nums">
            <span data-testid="fiscal-total">{formatMoney(total)}</span> <span className="text-[12px] font-normal text-(--text-dim)">RON</span>
          </span>
        </div>
        <label className={field}>
          {t("fiscalReceipts.form.notes")}
          <textarea className="input w-full h-auto py-1.5" rows={2} name="notes" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </label>
      </div>
      <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex justify-end">
        <button type="button" className="btn" onClick={onDone}>
          {t("fiscalReceipts.form.cancel")}
        </button>
        <button type="submit" className="btn primary" disabled={save.isPending}>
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
  const title = d ? t("fiscalReceipts.drawer.title", { nr: d.receipt.nrZ, serie: d.receipt.serieCasa }) : t("fiscalReceipts.loading");
  return (
    <Layer side label={title} testId="fiscal-drawer" onClose={onClose}>
      <LayerHead
        title={title}
        onClose={onClose}
        sub={
          d && (
            <>
              <span>{zDate(d.receipt.reportDate)}</span>
              <StatusBadge status={d.receipt.status} />
            </>
          )
        }
      >
        {d && (
          <>
            {d.receipt.status === "DRAFT" && (
              <IconButton label={t("fiscalReceipts.edit")} onClick={() => setEditing((v) => !v)}>
                <Icon name="pen" />
              </IconButton>
            )}
            <IconButton label={t("fiscalReceipts.print")} onClick={print}>
              <Icon name="printer" />
            </IconButton>
          </>
        )}
      </LayerHead>
      {d && editing && <ReceiptForm companyId={companyId} receipt={d.receipt} onDone={() => setEditing(false)} />}
      {d && !editing && (
        <>
          <div className="modal-body pt-4 gap-4 flex flex-col flex-1">
            <div className="gap-2 grid grid-cols-4" aria-label={t("fiscalReceipts.drawer.figures")}>
              <Figure strong label={t("fiscalReceipts.fig.total")} value={formatMoney(d.receipt.total)} unit="RON" />
              <Figure label={t("fiscalReceipts.fig.numerar")} value={formatMoney(d.receipt.numerar)} unit="RON" />
              <Figure label={t("fiscalReceipts.fig.card")} value={formatMoney(d.receipt.card)} unit="RON" />
              {parseAmount(d.receipt.tichete) > 0 && <Figure label={t("fiscalReceipts.fig.tichete")} value={formatMoney(d.receipt.tichete)} unit="RON" />}
              <Figure label={t("fiscalReceipts.fig.nrBonuri")} value={String(d.receipt.nrBonuri)} />
            </div>
            <VatEditor key={d.vatLines.map((l) => l.id).join()} companyId={companyId} detail={d} />
            <LinkedInvoices companyId={companyId} detail={d} />
          </div>
          {(d.receipt.status === "DRAFT" || d.receipt.status === "POSTED") && (
            <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex justify-end">
              {d.receipt.status === "DRAFT" && (
                <button type="button" className="btn primary" disabled={status.isPending} onClick={() => void ask("POSTED")}>
                  <Icon name="check" />
                  {t("fiscalReceipts.post")}
                </button>
              )}
              {d.receipt.status === "POSTED" && (
                <button type="button" className="btn text-(--danger)" disabled={status.isPending} onClick={() => void ask("STORNAT")}>
                  <Icon name="undo" />
                  {t("fiscalReceipts.storno")}
                </button>
              )}
            </div>
          )}
        </>
      )}
    </Layer>
  );
}

function Figure({ label, value, unit, strong }: { label: string; value: string; unit?: string; strong?: boolean }) {
  return (
    <div className="card px-3 py-2.5 gap-0.5 flex flex-col shadow-none">
      <div className="text-[12px] text-(--text-dim)">{label}</div>
      <div className={`tabular-nums ${strong ? "text-[17px] font-semibold" : "text-[15px] font-medium"}`}>
        {value}
        {unit && <span className="text-[12px] font-normal text-(--text-dim)"> {unit}</span>}
      </div>
    </div>
  );
}

const sectionTitle = "m-0 mb-2 text-[13px] font-semibold";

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
          <table className="w-full border-collapse">
            <thead>
              <tr>
                <th className={th}>{t("fiscalReceipts.vat.rate")}</th>
                <th className={`${thNum} w-[120px]`}>{t("fiscalReceipts.vat.baza")}</th>
                <th className={`${thNum} w-[110px]`}>{t("fiscalReceipts.vat.tva")}</th>
                <th className={`${thNum} w-[100px]`}>{t("fiscalReceipts.vat.gross")}</th>
                {draft && <th className={`${th} w-[36px]`} />}
              </tr>
            </thead>
            <tbody>
              {lines.map((l, i) => (
                <tr key={i}>
                  <td className={td}>
                    <select className="input w-full" aria-label={t("fiscalReceipts.vat.rate")} disabled={!draft} value={l.rate} onChange={(e) => set(i, { rate: e.target.value })}>
                      {!active.some((r) => r.rate === l.rate) && <option value={l.rate}>{l.rate}%</option>}
                      {active.map((r) => (
                        <option key={r.id} value={r.rate}>
                          {r.label || `${r.rate}%`}
                        </option>
                      ))}
                    </select>
                  </td>
                  <td className={td}>
                    <input className="input w-full text-right" inputMode="decimal" aria-label={t("fiscalReceipts.vat.baza")} disabled={!draft} value={l.baza} onChange={(e) => set(i, { baza: e.target.value })} />
                  </td>
                  <td className={td}>
                    <input className="input w-full text-right" inputMode="decimal" aria-label={t("fiscalReceipts.vat.tva")} disabled={!draft} value={l.tva} onChange={(e) => set(i, { tva: e.target.value })} />
                  </td>
                  <td className={`${td} ${numCell}`}>{formatNumber(parseAmount(l.baza) + parseAmount(l.tva), 2)}</td>
                  {draft && (
                    <td className={td}>
                      <IconButton small className="text-(--danger)" label={t("fiscalReceipts.vat.remove")} onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}>
                        <Icon name="xMark" size={14} />
                      </IconButton>
                    </td>
                  )}
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {(lines.length > 0 || draft) && (
          <div className="px-2.5 py-2 gap-3 flex items-center text-[12.5px]">
            {lines.length > 0 && (
              <span className="tabular-nums">
                {t("fiscalReceipts.vat.sum", { sum: formatNumber(vatSum(lines), 2) })}{" "}
                {matches ? (
                  <span className="text-(--accent-green)">✓</span>
                ) : (
                  <span className="text-(--danger)">{t("fiscalReceipts.vat.mismatch", { total: formatMoney(detail.receipt.total) })}</span>
                )}
              </span>
            )}
            {draft && (
              <button type="button" className="btn primary ml-auto" disabled={save.isPending || !matches} onClick={() => save.mutate()}>
                {save.isPending ? t("fiscalReceipts.saving") : t("fiscalReceipts.vat.save")}
              </button>
            )}
          </div>
        )}
      </div>
    </section>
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
          <table className="w-full border-collapse">
            <thead>
              <tr>
                <th className={`${th} w-[32px]`} />
                <th className={th}>{t("fiscalReceipts.links.invoice")}</th>
                <th className={thNum}>{t("fiscalReceipts.links.amount")}</th>
                <th className={`${th} w-[190px]`}>{t("fiscalReceipts.links.means")}</th>
              </tr>
            </thead>
            <tbody>
              {items.map((inv) => {
                const link = detail.invoiceLinks.find((l) => l.invoiceId === inv.id);
                const chosen = means[inv.id] ?? "CASH";
                return (
                  <tr key={inv.id} className={link ? "bg-(--accent-soft)" : undefined}>
                    <td className={td}>
                      <input
                        type="checkbox"
                        aria-label={inv.fullNumber}
                        checked={!!link}
                        disabled={!draft}
                        onChange={() =>
                          link ? remove.mutate(link.id) : add.mutate({ invoiceId: inv.id, amount: String(inv.totalAmount), payMeans: chosen })
                        }
                      />
                    </td>
                    <td className={`${td} mono`}>{inv.fullNumber}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(inv.totalAmount)} RON</td>
                    <td className={td}>
                      {link ? (
                        <span className="badge-dedup">
                          <Chip kind="sent">{link.payMeans}</Chip>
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
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </div>
    </section>
  );
}
