// A new reception note: its supplier, location, day, received invoice and lines.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import { useNirSources } from "../../lib/queries/received";
import { useNirRefresh, useNirSourceIds } from "../../lib/queries/stock";
import { errorText, notify } from "../../lib/invoke";
import { formatDate, formatMoney } from "../../lib/format";
import { listNumber } from "../../lib/receivedNumber";
import { DataTable, Modal, type Column } from "../../components/kit";
import { Chip } from "../../components/parts";
import { CompactProductPicker } from "../../components/ProductPicker";
import { applyPrefill, buildInput, emptyForm, localToday, newLine, renumber, type Gestiune, type NirDocument, type NirForm, type NirInput, type NirLineInput } from "./nirRules";
import { label } from "./nirParts";

export function NirCreateModal(props: { companyId: string; locations: Gestiune[]; onClose: () => void; onSaved: (id: string) => void }) {
  const { t } = useTranslation();
  const refreshNir = useNirRefresh(props.companyId);
  const [form, setForm] = useState<NirForm>(() => emptyForm(localToday()));
  const [invoiceId, setInvoiceId] = useState("");
  const close = props.onClose;
  const navigate = useNavigate();
  // The fields whose typed text is refused or reads two ways, as "line:field"; any stops the save.
  const [refused, setRefused] = useState<ReadonlySet<string>>(new Set());
  const [tried, setTried] = useState(false);
  const number = (i: number, field: "qty" | "unitCost" | "vatRate" | "adaosPct", v: string | null) => {
    setRefused((old) => {
      const key = `${i}:${field}`;
      if (v === null ? old.has(key) : !old.has(key)) return old;
      const next = new Set(old);
      if (v === null) next.add(key);
      else next.delete(key);
      return next;
    });
    if (v !== null) setLine(i, { [field]: v });
  };
  const removeLine = (i: number) => {
    setForm((f) => ({ ...f, lines: renumber(f.lines.filter((_, k) => k !== i)) }));
    // The marks of the lines after it move up with them.
    setRefused((old) => {
      const next = new Set<string>();
      for (const key of old) {
        const [line, field] = key.split(":");
        const n = Number(line);
        if (n < i) next.add(key);
        else if (n > i) next.add(`${n - 1}:${field}`);
      }
      return next;
    });
  };
  const set = <K extends keyof NirForm>(key: K, value: NirForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setLine = (index: number, patch: Partial<NirLineInput>) =>
    setForm((f) => ({ ...f, lines: f.lines.map((l, i) => (i === index ? { ...l, ...patch } : l)) }));

  const save = useMutation({
    mutationFn: async () => (await api.nir.create(props.companyId, buildInput(form))) as NirDocument,
    onSuccess: (d) => {
      notify.success(t("nir.saved"));
      refreshNir.created();
      props.onSaved(d.id);
    },
    onError: (e) => notify.error(errorText(e, t("nir.saveError"))),
  });
  // The company's received invoices to take a note from, newest first; rejected ones are not received goods.
  const received = useNirSources(props.companyId);
  // Only the invoices with goods to receive: one of services alone (transport, rent) is no reception.
  const withGoods = useNirSourceIds(props.companyId);
  const sources = (received.data?.items ?? []).filter((r) => r.status !== "REJECTED" && (withGoods.data?.has(r.id) ?? true));
  const prefill = useMutation({
    mutationFn: async (id: string) => (await api.nir.fromReceivedInvoice(props.companyId, id)) as NirInput,
    onSuccess: (answer, id) => {
      setForm((f) => applyPrefill(f, answer, id));
      notify.success(t("nir.prefilled"));
    },
    onError: (e) => notify.error(errorText(e, t("nir.prefillError"))),
  });

  const lineNumber = (i: number, field: "qty" | "unitCost" | "vatRate" | "adaosPct", value: string, header: string, decimals: { min?: number; max: number }) => (
    <NumberInput
      className="input text-right"
      aria-label={header}
      value={value}
      minDecimals={decimals.min}
      allowNegative={false}
      maxDecimals={decimals.max}
      showError={tried}
      onChange={(v) => number(i, field, v)}
    />
  );
  const columns: Column<NirLineInput>[] = [
    { key: "no", header: t("nir.lineNo"), headClassName: "w-[60px]", className: "tabular-nums", cell: (_, i) => i + 1 },
    {
      key: "denumire",
      header: t("nir.lineDenumire"),
      cell: (l, i) => (
        <div className="gap-1.5 flex items-center relative">
          <input className="input flex-1" aria-label={t("nir.lineDenumire")} value={l.denumire} onChange={(e) => setLine(i, { denumire: e.target.value })} />
          {!l.productId && (
            <span className="text-(--warn) cursor-help" title={t("nir.noProductWarn")} data-testid="nir-no-product">
              ⚠
            </span>
          )}
          <CompactProductPicker companyId={props.companyId} onPick={(p) => setLine(i, { productId: p.id, denumire: p.name, um: p.unit, vatRate: p.vatRate })} />
        </div>
      ),
    },
    {
      key: "um",
      header: t("nir.lineUm"),
      headClassName: "w-[80px]",
      cell: (l, i) => <input className="input" aria-label={t("nir.lineUm")} value={l.um ?? ""} onChange={(e) => setLine(i, { um: e.target.value })} />,
    },
    { key: "qty", header: t("nir.lineQtyRec"), align: "right", headClassName: "w-[130px]", cell: (l, i) => lineNumber(i, "qty", l.qty, t("nir.lineQtyRec"), { max: 6 }) },
    {
      key: "unitCost",
      header: t("nir.lineUnitCost"),
      align: "right",
      headClassName: "w-[110px]",
      cell: (l, i) => lineNumber(i, "unitCost", l.unitCost, t("nir.lineUnitCost"), { min: 2, max: 6 }),
    },
    { key: "vatRate", header: t("nir.lineVatRate"), align: "right", headClassName: "w-[90px]", cell: (l, i) => lineNumber(i, "vatRate", l.vatRate, t("nir.lineVatRate"), { max: 2 }) },
    ...(form.retailMode
      ? [
          {
            key: "adaosPct",
            header: t("nir.lineAdaosPct"),
            align: "right",
            headClassName: "w-[90px]",
            cell: (l, i) => lineNumber(i, "adaosPct", l.adaosPct ?? "", t("nir.lineAdaosPct"), { max: 2 }),
          } satisfies Column<NirLineInput>,
        ]
      : []),
    {
      key: "remove",
      header: null,
      headClassName: "w-[44px]",
      cell: (_, i) => (
        <button type="button" className="icon-btn small" title={t("nir.removeLine")} aria-label={t("nir.removeLine")} disabled={form.lines.length <= 1} onClick={() => removeLine(i)}>
          ✕
        </button>
      ),
    },
  ];

  return (
    <Modal head={false} label={t("nir.new")} testId="nir-form" width={1100} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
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
            setTried(true);
            if (refused.size > 0) return;
            if (!save.isPending && form.gestiuneId) save.mutate();
          }}
        >
          <div className="card p-3 gap-2 flex flex-col shadow-none">
            <div className="text-[13px] font-semibold">{t("nir.fromInvoiceTitle")}</div>
            <div className="gap-2 flex items-center">
              <select
                className="input flex-1 min-w-0"
                name="receivedInvoiceId"
                aria-label={t("nir.fromInvoicePick")}
                value={invoiceId}
                onChange={(e) => setInvoiceId(e.target.value)}
              >
                <option value="">{received.isLoading ? t("nir.fromInvoiceLoading") : sources.length === 0 ? t("nir.fromInvoiceNone") : t("nir.fromInvoicePick")}</option>
                {sources.map((r) => (
                  <option key={r.id} value={r.id}>
                    {r.issuerName || r.issuerCui} · {t("nir.fromInvoiceNumber", { number: listNumber(r) })} · {formatDate(r.issueDate)} · {formatMoney(r.totalAmount)} {r.currency || "RON"}
                  </option>
                ))}
              </select>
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
              {/* A reception note enters goods into a stock location: without one there is nothing to choose. */}
              {props.locations.length === 0 ? (
                <span className="text-[12px] text-(--amber)" data-testid="nir-no-location">
                  {t("nir.noLocationHint")}{" "}
                  <a
                    href="#"
                    className="underline"
                    onClick={(e) => {
                      e.preventDefault();
                      close();
                      void navigate({ to: "/gestiuni" });
                    }}
                  >
                    {t("nir.noLocationLink")}
                  </a>
                </span>
              ) : (
                <span className="text-[11.5px] text-(--text-dim)">{t("nir.locationHint")}</span>
              )}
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
            <DataTable
              rows={form.lines}
              columns={columns}
              rowKey={(_, i) => String(i)}
              rowTestId={() => "nir-line"}
              className="w-full border-collapse text-[13px] min-w-[860px]"
              testId="nir-lines"
            />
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
    </Modal>
  );
}
