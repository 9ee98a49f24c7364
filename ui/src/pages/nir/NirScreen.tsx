// The goods reception notes of the active company: the list with its tabs and search, the
// form of a new note (by hand or proposed from a received invoice), and one note in the
// layout of the printed form 14-3-1A with its finalisation.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { ListBody, ListHead, ListSubtitle, MessagePage, ScrollTable, SearchInput, Toolbar } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { formatMoney, formatNumber, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip, Tabs } from "../../components/parts";
import { CompactProductPicker } from "../products/ProductPicker";
import {
  applyPrefill,
  buildInput,
  emptyForm,
  lineTotals,
  localToday,
  newLine,
  renumber,
  shownNumber,
  tabCounts,
  visibleNotes,
  type Gestiune,
  type NirDetail,
  type NirDocument,
  type NirForm,
  type NirInput,
  type NirLineInput,
  type NirTab,
} from "./nirRules";

const listKey = (companyId: string) => ["nir", companyId] as const;
const detailKey = (companyId: string, id: string) => ["nir", companyId, id] as const;
const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

type View = { mode: "list" } | { mode: "create" } | { mode: "detail"; id: string };

export function NirScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="nir" title={t("nir.title")}>
        <div className="card p-4 text-(--text-dim) text-[13px]">{t("nir.selectCompany")}</div>
      </MessagePage>
    );
  }
  return <NirPageBody key={companyId} companyId={companyId} />;
}

function NirPageBody({ companyId }: { companyId: string }) {
  const [view, setView] = useState<View>({ mode: "list" });
  const gestiuni = useQuery({ queryKey: ["gestiuni", companyId], queryFn: async () => (await api.gestiuni.list(companyId)) as Gestiune[] });
  const companies = useQuery({ queryKey: ["companies"], queryFn: () => api.companies.list() });
  const company = companies.data?.find((c) => c.id === companyId) ?? companies.data?.[0];
  const locations = gestiuni.data ?? [];
  if (view.mode === "detail") {
    return <NirDetailView companyId={companyId} id={view.id} locations={locations} onBack={() => setView({ mode: "list" })} />;
  }
  return (
    <>
      <NirList companyId={companyId} companyName={company?.legalName ?? ""} onNew={() => setView({ mode: "create" })} onOpen={(id) => setView({ mode: "detail", id })} />
      {view.mode === "create" && (
        <NirCreateModal companyId={companyId} locations={locations} onClose={() => setView({ mode: "list" })} onSaved={(id) => setView({ mode: "detail", id })} />
      )}
    </>
  );
}

function StatusChip({ status }: { status: string }) {
  const { t } = useTranslation();
  return status === "finalized" ? (
    <Chip kind="paid">
      <Icon name="check" size={12} />
      {t("nir.statusFinalized")}
    </Chip>
  ) : (
    <Chip kind="wait">{t("nir.statusDraft")}</Chip>
  );
}

function NirList(props: { companyId: string; companyName: string; onNew: () => void; onOpen: (id: string) => void }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<NirTab>("all");
  const [search, setSearch] = useState("");
  const list = useQuery({ queryKey: listKey(props.companyId), queryFn: async () => (await api.nir.list(props.companyId)) as NirDocument[] });
  const all = list.data ?? [];
  const counts = tabCounts(all);
  const rows = visibleNotes(all, tab, search);
  const empty = (
    <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]" data-testid="nir-empty">
      <span className="text-(--text-dim)">
        <Icon name="inboxIn" size={28} />
      </span>
      <div className="font-semibold">{t("nir.empty")}</div>
      <div className="text-(--text-dim)">{t("nir.emptyHint")}</div>
    </div>
  );
  return (
    <section className="page" data-testid="nir">
      <ListHead title={t("nir.title")} subtitle={<ListSubtitle text={t("nir.subCode")} companyName={props.companyName} />}>
        <button type="button" className="btn primary" onClick={props.onNew}>
          <Icon name="plus" />
          {t("nir.new")}
        </button>
      </ListHead>
      <div className="card p-0">
        <Toolbar>
          <Tabs
            value={tab}
            onChange={setTab}
            label={t("nir.title")}
            options={[
              { value: "all", label: `${t("nir.tabAll")} (${counts.all})` },
              { value: "draft", label: `${t("nir.tabDraft")} (${counts.draft})` },
              { value: "finalized", label: `${t("nir.tabPosted")} (${counts.finalized})` },
            ]}
          />
          <div className="flex-1" />
          <SearchInput value={search} onChange={setSearch} label={t("nir.search")} width={280} />
        </Toolbar>
        {list.isPending ? (
          <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px] text-(--text-dim)">
            <Icon name="inboxIn" size={28} />
            <div>{t("nir.loading")}</div>
          </div>
        ) : (
          <ListBody query={list} loading={t("nir.loading")} errorLabel={t("nir.errorLabel")} empty={null}>
            {rows.length === 0 ? (
              empty
            ) : (
              <ScrollTable className="w-full border-collapse min-w-[760px]" testId="nir-table">
                <thead>
                  <tr>
                    <th className={`${th} w-[150px]`}>{t("nir.colNumber")}</th>
                    <th className={`${th} w-[130px]`}>{t("nir.colDate")}</th>
                    <th className={th}>{t("nir.colSupplier")}</th>
                    <th className={`${thNum} w-[150px]`}>{t("nir.colValue")}</th>
                    <th className={`${th} w-[120px]`}>{t("nir.colStatus")}</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.map((d) => (
                    <tr key={d.id} className="cursor-pointer hover:bg-(--accent-soft)" onClick={() => props.onOpen(d.id)} data-testid="nir-row">
                      <td className={`${td} font-semibold tabular-nums`}>{shownNumber(d)}</td>
                      <td className={`${td} whitespace-nowrap`}>{d.nirDate}</td>
                      <td className={td}>{d.supplierName ?? "—"}</td>
                      <td className={`${td} ${numCell}`}>{d.retailMode && <Chip kind="sent">{t("nir.colRetail")}</Chip>}</td>
                      <td className={td}>
                        <StatusChip status={d.status} />
                      </td>
                    </tr>
                  ))}
                </tbody>
              </ScrollTable>
            )}
          </ListBody>
        )}
      </div>
    </section>
  );
}

function NirCreateModal(props: { companyId: string; locations: Gestiune[]; onClose: () => void; onSaved: (id: string) => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [form, setForm] = useState<NirForm>(() => emptyForm(localToday()));
  const [invoiceId, setInvoiceId] = useState("");
  const { close, closing } = useClosingAnimation(props.onClose, 140, true);
  const set = <K extends keyof NirForm>(key: K, value: NirForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setLine = (index: number, patch: Partial<NirLineInput>) =>
    setForm((f) => ({ ...f, lines: f.lines.map((l, i) => (i === index ? { ...l, ...patch } : l)) }));

  const save = useMutation({
    mutationFn: async () => (await api.nir.create(props.companyId, buildInput(form))) as NirDocument,
    onSuccess: (d) => {
      notify.success(t("nir.saved"));
      void qc.invalidateQueries({ queryKey: listKey(props.companyId) });
      props.onSaved(d.id);
    },
    onError: (e) => notify.error(errorText(e, t("nir.saveError"))),
  });
  const prefill = useMutation({
    mutationFn: async (id: string) => (await api.nir.fromReceivedInvoice(props.companyId, id)) as NirInput,
    onSuccess: (answer, id) => {
      setForm((f) => applyPrefill(f, answer, id));
      notify.success(t("nir.prefilled"));
    },
    onError: (e) => notify.error(errorText(e, t("nir.prefillError"))),
  });

  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="modal w-[1100px] max-w-[calc(100vw_-_32px)] max-h-[92vh]" role="dialog" aria-modal="true" aria-labelledby="nir-form-title" data-testid="nir-form">
        <div className="modal-head">
          <h2 id="nir-form-title" className="flex-1">
            {t("nir.new")}
          </h2>
          <button type="button" className="icon-btn" aria-label={t("nir.cancel")} title={t("nir.cancel")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          noValidate
          className="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
          onSubmit={(e) => {
            e.preventDefault();
            if (!save.isPending && form.gestiuneId) save.mutate();
          }}
        >
          <div className="card p-3 gap-2 flex flex-col shadow-none">
            <div className="text-[13px] font-semibold">{t("nir.fromInvoiceTitle")}</div>
            <div className="gap-2 flex items-center">
              <input
                className="input flex-1"
                name="receivedInvoiceId"
                placeholder={t("nir.fromInvoiceId")}
                aria-label={t("nir.fromInvoiceId")}
                value={invoiceId}
                onChange={(e) => setInvoiceId(e.target.value)}
              />
              <button type="button" className="btn" disabled={!invoiceId.trim() || prefill.isPending} onClick={() => prefill.mutate(invoiceId.trim())}>
                {prefill.isPending ? "…" : t("nir.prefill")}
              </button>
            </div>
          </div>
          <div className="gap-3 grid grid-cols-3">
            <label className={label}>
              <span>{t("nir.fieldDate")}</span>
              <DateField className="input" name="nirDate" value={form.nirDate} onChange={(v) => set("nirDate", v)} aria-label={t("nir.fieldDate")} />
            </label>
            <label className={label}>
              <span>{t("nir.fieldGestiune")}</span>
              <select className="input" name="gestiuneId" value={form.gestiuneId} onChange={(e) => set("gestiuneId", e.target.value)} aria-label={t("nir.fieldGestiune")}>
                <option value="">{t("nir.gestiuneSelect")}</option>
                {props.locations.map((g) => (
                  <option key={g.id} value={g.id}>
                    {g.cod} — {g.denumire}
                  </option>
                ))}
              </select>
            </label>
            <label className="gap-2 flex items-center self-end pb-2 text-[12.5px] text-(--text-muted)">
              <input type="checkbox" name="retailMode" checked={form.retailMode} onChange={(e) => set("retailMode", e.target.checked)} />
              <span>{t("nir.fieldRetailMode")}</span>
            </label>
            <label className={label}>
              <span>{t("nir.fieldSupplier")}</span>
              <input className="input" name="supplierName" value={form.supplierName} onChange={(e) => set("supplierName", e.target.value)} />
            </label>
            <label className={label}>
              <span>{t("nir.fieldCui")}</span>
              <input className="input" name="supplierCui" value={form.supplierCui} onChange={(e) => set("supplierCui", e.target.value)} />
            </label>
            <label className={label}>
              <span>{t("nir.fieldComisie")}</span>
              <input className="input" name="comisieReceptie" value={form.comisieReceptie} onChange={(e) => set("comisieReceptie", e.target.value)} />
            </label>
            <label className={`${label} col-span-3`}>
              <span>{t("nir.fieldObservatii")}</span>
              <textarea className="input p-2 h-auto resize-y" rows={2} name="observatii" value={form.observatii} onChange={(e) => set("observatii", e.target.value)} />
            </label>
          </div>
          {form.retailMode && (
            <div>
              <Chip kind="late">
                <Icon name="triangle" size={12} />
                {t("nir.retailWarning")}
              </Chip>
            </div>
          )}
          <div className="card p-0 shadow-none overflow-x-auto">
            <table className="w-full border-collapse min-w-[860px]" data-testid="nir-lines">
              <thead>
                <tr>
                  <th className={`${th} w-[60px]`}>{t("nir.lineNo")}</th>
                  <th className={th}>{t("nir.lineDenumire")}</th>
                  <th className={`${th} w-[80px]`}>{t("nir.lineUm")}</th>
                  <th className={`${thNum} w-[130px]`}>{t("nir.lineQtyRec")}</th>
                  <th className={`${thNum} w-[110px]`}>{t("nir.lineUnitCost")}</th>
                  <th className={`${thNum} w-[90px]`}>{t("nir.lineVatRate")}</th>
                  {form.retailMode && <th className={`${thNum} w-[90px]`}>{t("nir.lineAdaosPct")}</th>}
                  <th className={`${th} w-[44px]`} />
                </tr>
              </thead>
              <tbody>
                {form.lines.map((l, i) => (
                  <tr key={i} data-testid="nir-line">
                    <td className={`${td} tabular-nums`}>{i + 1}</td>
                    <td className={td}>
                      <div className="gap-1.5 flex items-center relative">
                        <input className="input flex-1" aria-label={t("nir.lineDenumire")} value={l.denumire} onChange={(e) => setLine(i, { denumire: e.target.value })} />
                        {!l.productId && (
                          <span className="text-(--warn) cursor-help" title={t("nir.noProductWarn")} data-testid="nir-no-product">
                            ⚠
                          </span>
                        )}
                        <CompactProductPicker
                          companyId={props.companyId}
                          onPick={(p) => setLine(i, { productId: p.id, denumire: p.name, um: p.unit, vatRate: p.vatRate })}
                        />
                      </div>
                    </td>
                    <td className={td}>
                      <input className="input" aria-label={t("nir.lineUm")} value={l.um ?? ""} onChange={(e) => setLine(i, { um: e.target.value })} />
                    </td>
                    <td className={td}>
                      <input className="input text-right" aria-label={t("nir.lineQtyRec")} value={l.qty} onChange={(e) => setLine(i, { qty: e.target.value })} />
                    </td>
                    <td className={td}>
                      <input className="input text-right" aria-label={t("nir.lineUnitCost")} value={l.unitCost} onChange={(e) => setLine(i, { unitCost: e.target.value })} />
                    </td>
                    <td className={td}>
                      <input className="input text-right" aria-label={t("nir.lineVatRate")} value={l.vatRate} onChange={(e) => setLine(i, { vatRate: e.target.value })} />
                    </td>
                    {form.retailMode && (
                      <td className={td}>
                        <input className="input text-right" aria-label={t("nir.lineAdaosPct")} value={l.adaosPct ?? ""} onChange={(e) => setLine(i, { adaosPct: e.target.value })} />
                      </td>
                    )}
                    <td className={td}>
                      <button
                        type="button"
                        className="icon-btn small"
                        title={t("nir.removeLine")}
                        aria-label={t("nir.removeLine")}
                        disabled={form.lines.length <= 1}
                        onClick={() => setForm((f) => ({ ...f, lines: renumber(f.lines.filter((_, k) => k !== i)) }))}
                      >
                        ✕
                      </button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <div>
            <button type="button" className="btn" onClick={() => setForm((f) => ({ ...f, lines: [...f.lines, newLine(f.lines.length + 1)] }))}>
              + {t("nir.addLine")}
            </button>
          </div>
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" onClick={close} disabled={save.isPending}>
              {t("nir.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={save.isPending || !form.gestiuneId}>
              {save.isPending ? t("nir.saving") : t("nir.save")}
            </button>
          </div>
        </form>
      </div>
    </div>,
    document.body,
  );
}


function NirDetailView(props: { companyId: string; id: string; locations: Gestiune[]; onBack: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const detail = useQuery({ queryKey: detailKey(props.companyId, props.id), queryFn: async () => (await api.nir.get(props.companyId, props.id)) as NirDetail });
  const finalize = useMutation({
    mutationFn: () => api.nir.finalize(props.companyId, props.id),
    onSuccess: () => {
      notify.success(t("nir.finalized"));
      void qc.invalidateQueries({ queryKey: listKey(props.companyId), exact: true });
      void qc.invalidateQueries({ queryKey: detailKey(props.companyId, props.id) });
    },
    onError: (e) => notify.error(errorText(e, t("nir.finalizeError"))),
  });
  const back = (
    <button type="button" className="btn print:hidden" onClick={props.onBack}>
      <Icon name="chevL" />
      {t("nir.backToList")}
    </button>
  );
  if (detail.isPending) {
    return (
      <section className="page" data-testid="nir-detail">
        <p className="m-0 text-(--text-dim)">{t("nir.loading")}</p>
      </section>
    );
  }
  if (detail.isError || !detail.data) {
    return (
      <section className="page gap-3 flex flex-col" data-testid="nir-detail">
        <QueryErrorPanel error={detail.error} label={t("nir.errorLabel")} onRetry={() => void detail.refetch()} />
        <div>{back}</div>
      </section>
    );
  }
  const { document: d, lines } = detail.data;
  const totals = lineTotals(lines);
  const location = props.locations.find((g) => g.id === d.gestiuneId);
  const askFinalize = async () => {
    if (await confirmAction(t("nir.confirmFinalize"), { kind: "warning" })) finalize.mutate();
  };
  const cell = `${td} border border-(--border)`;
  // The form's headers wrap: in retail mode eleven columns share the page width.
  const headBase = "px-2 py-1.5 border border-(--border) bg-(--accent-soft) font-semibold text-[12px] text-(--text-dim)";
  const head = `${headBase} text-left`;
  const headNum = `${headBase} text-right`;
  return (
    <section className="page gap-4 flex flex-col" data-testid="nir-detail">
      <div className="gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-[320px]">
          <h2 className="page-title" data-testid="nir-print-title">
            {t("nir.printTitle", { number: shownNumber(d) })}
          </h2>
          <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">Formular 14-3-1A (OMFP 2634/2015) · {d.nirDate}</p>
        </div>
        <div className="gap-2 flex print:hidden">
          {back}
          {d.status === "draft" && (
            <button type="button" className="btn primary" disabled={finalize.isPending} onClick={() => void askFinalize()}>
              <Icon name="check" />
              {finalize.isPending ? t("nir.finalizing") : t("nir.finalize")}
            </button>
          )}
          <button type="button" className="btn" onClick={() => window.print()}>
            <Icon name="printer" />
            {t("nir.print")}
          </button>
        </div>
      </div>
      <div className="card p-4 gap-4 flex flex-col">
        <table className="w-full border-collapse text-[13px]" data-testid="nir-head">
          <tbody>
            <tr>
              <th className={`${head} w-[200px]`}>{t("nir.printSupplier")}</th>
              <td className={cell}>
                {d.supplierName ?? "—"}
                {d.supplierCui ? ` (${d.supplierCui})` : ""}
              </td>
            </tr>
            <tr>
              <th className={head}>{t("nir.fieldGestiune")}</th>
              <td className={cell}>{location ? `${location.cod} — ${location.denumire}` : d.gestiuneId}</td>
            </tr>
            {d.receivedInvoiceId && (
              <tr>
                <th className={head}>{t("nir.printFactura")}</th>
                <td className={cell}>{d.receivedInvoiceId}</td>
              </tr>
            )}
            {d.comisieReceptie && (
              <tr>
                <th className={head}>{t("nir.printComisie")}</th>
                <td className={cell}>{d.comisieReceptie}</td>
              </tr>
            )}
            <tr>
              <th className={head}>{t("nir.colStatus")}</th>
              <td className={cell}>
                <span className="gap-1.5 inline-flex">
                  <StatusChip status={d.status} />
                  {d.retailMode && <Chip kind="sent">{t("nir.colRetail")}</Chip>}
                </span>
              </td>
            </tr>
          </tbody>
        </table>
        <div className="overflow-x-auto">
          <table className="w-full border-collapse text-[13px]" data-testid="nir-print-lines">
            <thead>
              <tr>
                <th className={head}>{t("nir.lineNo")}</th>
                <th className={head}>{t("nir.lineDenumire")}</th>
                <th className={head}>{t("nir.lineUm")}</th>
                <th className={headNum}>{t("nir.lineQtyRec")}</th>
                <th className={headNum}>{t("nir.lineUnitCost")}</th>
                <th className={headNum}>{t("nir.lineValueCost")}</th>
                <th className={headNum}>{t("nir.lineVatRate")}</th>
                {d.retailMode && (
                  <>
                    <th className={headNum}>{t("nir.lineAdaosPct")}</th>
                    <th className={headNum}>{t("nir.lineValueAdaos")}</th>
                    <th className={headNum}>{t("nir.lineTvaNeex")}</th>
                    <th className={headNum}>{t("nir.linePretAmanunt")}</th>
                  </>
                )}
              </tr>
            </thead>
            <tbody>
              {lines.map((l) => (
                <tr key={l.id}>
                  <td className={`${cell} tabular-nums`}>{l.lineNo}</td>
                  <td className={cell}>
                    {l.denumire}
                    {l.productId && <span className="ml-1.5 text-[11px] text-(--text-dim)">#{l.productId.slice(0, 8)}</span>}
                  </td>
                  <td className={cell}>{l.um ?? ""}</td>
                  <td className={`${cell} ${numCell}`}>{formatNumber(parseAmount(l.qty), 4)}</td>
                  <td className={`${cell} ${numCell}`}>{formatMoney(l.unitCost)}</td>
                  <td className={`${cell} ${numCell}`}>{formatMoney(l.valueCost)}</td>
                  <td className={`${cell} ${numCell}`}>{l.vatRate}%</td>
                  {d.retailMode && (
                    <>
                      <td className={`${cell} ${numCell}`}>{l.adaosPct ? `${l.adaosPct}%` : "—"}</td>
                      <td className={`${cell} ${numCell}`}>{formatMoney(l.valueAdaos)}</td>
                      <td className={`${cell} ${numCell}`}>{formatMoney(l.valueTvaNeex)}</td>
                      <td className={`${cell} ${numCell}`}>{formatMoney(l.pretAmanunt)}</td>
                    </>
                  )}
                </tr>
              ))}
            </tbody>
            <tfoot>
              <tr className="font-semibold">
                <td className={cell} colSpan={5}>
                  TOTAL
                </td>
                <td className={`${cell} ${numCell}`} data-testid="nir-total-cost">
                  {formatNumber(totals.cost, 2)}
                </td>
                <td className={cell} />
                {d.retailMode && (
                  <>
                    <td className={cell} />
                    <td className={`${cell} ${numCell}`}>{formatNumber(totals.adaos, 2)}</td>
                    <td className={`${cell} ${numCell}`}>{formatNumber(totals.tvaNeex, 2)}</td>
                    <td className={`${cell} ${numCell}`} data-testid="nir-total-retail">
                      {formatNumber(totals.amanunt, 2)}
                    </td>
                  </>
                )}
              </tr>
            </tfoot>
          </table>
        </div>
        <div className="gap-4 grid grid-cols-3 text-[13px]">
          <div className="gap-1 flex flex-col">
            <b>{t("nir.printComisie")}</b>
            {d.comisieReceptie && <span>{d.comisieReceptie}</span>}
          </div>
          <div className="gap-1 flex flex-col">
            <b>{t("nir.printGestionar")}</b>
          </div>
          <div className="gap-1 flex flex-col">
            <b>{t("nir.printSemnatura")}</b>
            <span>
              {t("nir.printData")}: {d.nirDate}
            </span>
          </div>
        </div>
        {d.observatii && (
          <p className="m-0 text-[13px]">
            <b>{t("nir.fieldObservatii")}:</b> {d.observatii}
          </p>
        )}
      </div>
    </section>
  );
}
