// The dismantling's dialogs: a new draft with its GL preview by the products' stock accounts,
// and a document's detail with its components.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { CancelButton, DataTable, Modal, type Column } from "../../components/kit";
import { Banner } from "../../components/Banner";
import { DateField } from "../../components/DateField";
import { LocationField } from "../../components/LocationField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { Dialog } from "../../components/parts";
import { api } from "../../lib/api";
import { formatMoney, localToday, shortDate } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useDezmembrariRefresh } from "../../lib/queries/avize";
import { useProductsById } from "../../lib/queries/products";
import { ProductPicker } from "../../components/ProductPicker";
import { componentsTotal, glPreview, keptComponents, newComponent, rowTotal, stockAccountOf, stockExpenseAccount, type ComponentRow, type DezmembrareWithLines, type ProductRow } from "./dezmembrareRules";
import { ron } from "./dezmembrareRules";

export function CreateDialog(props: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const { companyId } = props;
  // The products chosen so far, by id: they are searched as their name or code is typed, and the
  // preview reads their stock accounts from here; no catalogue is read when the form opens.
  const [picked, setPicked] = useState<Record<string, ProductRow & { code?: string | null }>>({});
  const products: readonly ProductRow[] = Object.values(picked);
  const keep = (p: ProductRow & { code?: string | null }) => setPicked((all) => ({ ...all, [p.id]: p }));
  const refresh = useDezmembrariRefresh();
  const [date, setDate] = useState(localToday());
  const [gestiuneId, setGestiuneId] = useState("");
  const [productId, setProductId] = useState("");
  const [qty, setQty] = useState<string>("1");
  const [rows, setRows] = useState<ComponentRow[]>(() => [newComponent()]);
  const [notes, setNotes] = useState("");
  const [preview, setPreview] = useState(true);

  const save = useMutation({
    mutationFn: () =>
      api.dezmembrari.create({
        companyId,
        gestiuneId: gestiuneId || null,
        dismantledProductId: productId,
        dismantledQty: Number(qty),
        dezmembrareDate: date,
        notes: notes.trim() ? notes : null,
        lines: keptComponents(rows),
      }),
    onSuccess: () => {
      refresh();
      notify.success(t("dezmembrari.notify.created"));
      props.onClose();
    },
    onError: (e) => notify.error(`${t("dezmembrari.notify.createError")} ${errorText(e)}`),
  });
  const submit = () => {
    if (save.isPending) return;
    if (!productId) return notify.error(t("dezmembrari.validate.product"));
    if (!(Number(qty) > 0)) return notify.error(t("dezmembrari.validate.qty"));
    if (keptComponents(rows).length === 0) return notify.error(t("dezmembrari.validate.components"));
    save.mutate();
  };
  const setRow = (key: string, patch: Partial<ComponentRow>) => setRows((rs) => rs.map((r) => (r.key === key ? { ...r, ...patch } : r)));
  const dismantled = productId ? picked[productId] : undefined;
  const previewRows = glPreview(dismantled, rows, products, t("dezmembrari.glPreview.rowOut"), t("dezmembrari.glPreview.rowDiff"));

  return (
    <Modal title={t("dezmembrari.modal.createTitle")} closeLabel={t("dezmembrari.modal.close")} testId="dezmembrare-form" width={860} busy={save.isPending} onClose={props.onClose} onSubmit={submit} bodyClassName="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto">
          <div className="gap-3 grid grid-cols-2">
            <label className={label}>
              <span>{t("dezmembrari.modal.date")}</span>
              <DateField className="input" value={date} onChange={setDate} aria-label={t("dezmembrari.modal.date")} />
            </label>
            <LocationField companyId={companyId} label={t("dezmembrari.modal.gestiune")} pickLabel={t("dezmembrari.modal.gestiunePick")} className={label} value={gestiuneId} onChange={setGestiuneId} />
          </div>
          <div className="gap-3 grid grid-cols-[2fr_1fr]">
            <div className={label}>
              <span>{t("dezmembrari.modal.dismantledProduct")}</span>
              <ProductPicker
                companyId={companyId}
                value={dismantled ?? null}
                label={t("dezmembrari.modal.dismantledProduct")}
                placeholder={t("dezmembrari.modal.dismantledProductPick")}
                kind="goods"
                choices={goods}
                onPick={(p) => {
                  keep(p);
                  setProductId(p.id);
                }}
                onClear={() => setProductId("")}
              />
            </div>
            <label className={label}>
              <span>{t("dezmembrari.modal.dismantledQty")}</span>
              <NumberInput className="input" value={qty} maxDecimals={6} allowNegative={false} aria-label={t("dezmembrari.modal.dismantledQty")} onChange={(v) => setQty(v ?? "")} />
            </label>
          </div>
          <div className="gap-1.5 flex flex-col">
            <h3 className="m-0 text-[13px] font-semibold">{t("dezmembrari.modal.components")}</h3>
            <DataTable
              rows={rows}
              rowKey={(r) => r.key}
              rowTestId={() => "dz-component"}
              testId="dz-components"
              className={table}
              columns={dense<ComponentRow>([
                {
                  key: "product",
                  header: t("dezmembrari.modal.compProduct"),
                  cell: (r, i) => (
                    <ProductPicker
                      companyId={companyId}
                      value={r.productId ? (picked[r.productId] ?? null) : null}
                      label={`${t("dezmembrari.modal.compProduct")} ${i + 1}`}
                      placeholder={t("dezmembrari.modal.compProductPick")}
                      kind="goods"
                      choices={goods}
                      onPick={(p) => {
                        keep(p);
                        setRow(r.key, { productId: p.id });
                      }}
                      onClear={() => setRow(r.key, { productId: "" })}
                    />
                  ),
                },
                {
                  key: "qty",
                  header: t("dezmembrari.modal.compQty"),
                  headClassName: "w-[120px]",
                  cell: (r, i) => (
                    <NumberInput className="input" value={r.qty} maxDecimals={6} allowNegative={false} aria-label={`${t("dezmembrari.modal.compQty")} ${i + 1}`} onChange={(v) => setRow(r.key, { qty: v ?? "" })} />
                  ),
                },
                {
                  key: "value",
                  header: t("dezmembrari.modal.compValue"),
                  headClassName: "w-[170px]",
                  cell: (r, i) => (
                    <NumberInput className="input" value={r.value} maxDecimals={2} allowNegative={false} aria-label={`${t("dezmembrari.modal.compValue")} ${i + 1}`} onChange={(v) => setRow(r.key, { value: v ?? "" })} />
                  ),
                },
                { key: "total", header: t("dezmembrari.modal.compTotal"), align: "right", headClassName: "w-[110px]", className: "mono", cell: (r) => formatMoney(rowTotal(r)) },
                {
                  key: "remove",
                  header: null,
                  headClassName: "w-[40px]",
                  cell: (r) => (
                    <button
                      type="button"
                      className="icon-btn small"
                      title={t("dezmembrari.modal.removeComponent")}
                      aria-label={t("dezmembrari.modal.removeComponent")}
                      disabled={rows.length <= 1}
                      onClick={() => setRows((rs) => rs.filter((x) => x.key !== r.key))}
                    >
                      <Icon name="trash" size={14} />
                    </button>
                  ),
                },
              ])}
            />
            <div className="flex items-center justify-between">
              <button type="button" className="btn" onClick={() => setRows((rs) => [...rs, newComponent()])}>
                {t("dezmembrari.modal.addComponent")}
              </button>
              <span className="text-[13px]">
                {t("dezmembrari.modal.compTotalLabel")}: <b className="mono">{ron(componentsTotal(rows))}</b>
              </span>
            </div>
          </div>
          <div className="gap-1.5 flex flex-col">
            <button type="button" className="btn self-start" aria-expanded={preview} onClick={() => setPreview((v) => !v)}>
              {preview ? "▲" : "▼"} {t("dezmembrari.glPreview.title")}
            </button>
            {preview && previewRows.length > 0 && (
              <DataTable
                rows={previewRows}
                rowKey={(_, i) => String(i)}
                rowTestId={() => "dz-gl-row"}
                testId="dz-gl-preview"
                className={table}
                columns={dense<(typeof previewRows)[number]>([
                  { key: "debit", header: t("dezmembrari.glPreview.debit"), headClassName: "w-[80px]", className: "mono", cell: (r) => r.debit },
                  { key: "credit", header: t("dezmembrari.glPreview.credit"), headClassName: "w-[80px]", className: "mono", cell: (r) => r.credit },
                  { key: "desc", header: t("dezmembrari.glPreview.desc"), cell: (r) => r.desc },
                  {
                    key: "amount",
                    header: t("dezmembrari.glPreview.amount"),
                    align: "right",
                    headClassName: "w-[170px]",
                    className: "mono",
                    cell: (r) => (r.amount === null ? t("dezmembrari.glPreview.computed") : ron(r.amount)),
                  },
                ])}
              />
            )}
          </div>
          <label className={label}>
            <span>{t("dezmembrari.modal.notes")}</span>
            <textarea className="input p-2 h-auto resize-y" rows={2} value={notes} placeholder={t("dezmembrari.modal.notesPlaceholder")} aria-label={t("dezmembrari.modal.notes")} onChange={(e) => setNotes(e.target.value)} />
          </label>
          <div className="gap-2 flex justify-end">
            <CancelButton>{t("dezmembrari.modal.close")}</CancelButton>
            <button type="submit" className="btn primary" disabled={save.isPending}>
              {save.isPending ? t("dezmembrari.modal.saving") : t("dezmembrari.modal.create")}
            </button>
          </div>
    </Modal>
  );
}

/** The detail of a disassembly; its products are read by their ids when it opens (the dismantled one
 *  named by the list's row before that). */
export function DetailDialog(props: { companyId: string; detail: DezmembrareWithLines; dismantledName: string; onClose: () => void }) {
  const { t } = useTranslation();
  const { dezmembrare: d, lines } = props.detail;
  const named = useProductsById(props.companyId, [d.dismantledProductId, ...lines.map((l) => l.productId)]);
  const name = (id: string) => named.byId.get(id)?.name ?? (id === d.dismantledProductId ? props.dismantledName : named.settled ? id : "…");
  const account = stockExpenseAccount(stockAccountOf(named.byId.get(d.dismantledProductId)));
  const total = lines.reduce((s, l) => s + Math.round(Number(l.totalFairValue) * 100), 0) / 100;
  return (
    <Dialog width={760} label={`${t("dezmembrari.title")} — ${shortDate(d.dezmembrareDate)}`} onClose={props.onClose}>
      <div data-testid="dezmembrare-detail" className="gap-3 flex flex-col">
        <div className="flex items-center">
          <h2 className="m-0 flex-1 text-[15px]">
            {t("dezmembrari.title")} — {shortDate(d.dezmembrareDate)}
          </h2>
          <button type="button" className="icon-btn" aria-label={t("dezmembrari.modal.close")} onClick={props.onClose}>
            ×
          </button>
        </div>
        <div className="gap-4 flex flex-wrap text-[13px]">
          <span>
            {t("dezmembrari.modal.dismantledProduct")}: <b>{name(d.dismantledProductId)}</b>
          </span>
          <span>
            {t("dezmembrari.detail.qtyLabel")} <b className="mono">{d.dismantledQty}</b>
          </span>
          {d.dismantledCarryingCost !== "0.00" && (
            <span>
              {t("dezmembrari.detail.carryingCostLabel")} <b className="mono">{ron(d.dismantledCarryingCost)}</b>
            </span>
          )}
        </div>
        <h3 className="m-0 text-[13px] font-semibold">{t("dezmembrari.modal.components")}</h3>
        <DataTable
          rows={lines}
          rowKey={(l) => l.id}
          className={table}
          columns={dense<(typeof lines)[number]>([
            { key: "product", header: t("dezmembrari.detail.colProduct"), cell: (l) => name(l.productId) },
            { key: "qty", header: t("dezmembrari.detail.colQty"), align: "right", className: "mono", cell: (l) => l.qty },
            { key: "fair", header: t("dezmembrari.detail.colFairValue"), align: "right", className: "mono", cell: (l) => ron(l.unitFairValue) },
            { key: "total", header: t("dezmembrari.detail.colTotal"), align: "right", className: "mono", cell: (l) => ron(l.totalFairValue) },
          ])}
          // The components' total, its label across the first three columns.
          foot={
            <tr>
              <td className={`${cell} font-semibold`} colSpan={3}>
                {t("dezmembrari.detail.compTotal")}
              </td>
              <td className={`${cell} text-right mono font-semibold`}>{ron(total)}</td>
            </tr>
          }
        />
        {d.status === "POSTED" && (
          <div data-testid="dezmembrare-banner">
            <Banner>{t("dezmembrari.detail.banner", { account, amount: formatMoney(d.dismantledCarryingCost) })}</Banner>
          </div>
        )}
        {d.notes && <p className="m-0 text-(--text-dim) text-[12.5px]">{d.notes}</p>}
      </div>
    </Dialog>
  );
}

// Only goods are dismantled and taken into stock.
const goods = <P extends ProductRow>(found: readonly P[]) => found.filter((p) => !p.isService && p.productType !== "serviciu");

export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

// The dialogs' tables: the kit's table in the forms' smaller text, its cells closer together so
// that the form's lines and preview fit the dialog.
const table = "w-full border-collapse text-[12.5px]";
const DENSE = "px-2! py-1.5!";
function dense<R>(columns: Column<R>[]): Column<R>[] {
  return columns.map((c) => ({ ...c, className: `${DENSE} ${c.className ?? ""}`, headClassName: `${DENSE} ${c.headClassName ?? ""}` }));
}
// A foot row's cell.
const cell = "px-2 py-1.5 border-b border-b-(--border)";

export type Location = { id: string; denumire: string };
