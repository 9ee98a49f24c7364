// The dismantling's dialogs: a new draft with its GL preview by the products' stock accounts,
// and a document's detail with its components.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { CancelButton, Modal } from "../../components/kit";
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
import { componentsTotal, glPreview, keptComponents, newComponent, rowTotal, stockAccountOf, stockExpenseAccount, type ComponentRow, type DezmembrareWithLines, type ProductRow } from "./dezmembrareRules";
import { ron } from "./dezmembrareRules";

export function CreateDialog(props: { companyId: string; products: readonly ProductRow[]; onClose: () => void }) {
  const { t } = useTranslation();
  const { companyId } = props;
  const refresh = useDezmembrariRefresh();
  const [date, setDate] = useState(localToday());
  const [gestiuneId, setGestiuneId] = useState("");
  const [productId, setProductId] = useState("");
  const [qty, setQty] = useState<string>("1");
  const [rows, setRows] = useState<ComponentRow[]>(() => [newComponent()]);
  const [notes, setNotes] = useState("");
  const [preview, setPreview] = useState(true);
  const goods = props.products.filter((p) => !p.isService && p.productType !== "serviciu");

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
  const dismantled = props.products.find((p) => p.id === productId);
  const previewRows = glPreview(dismantled, rows, props.products, t("dezmembrari.glPreview.rowOut"), t("dezmembrari.glPreview.rowDiff"));
  const cell = "px-2 py-1.5 border-b border-b-(--border) text-[12.5px]";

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
            <label className={label}>
              <span>{t("dezmembrari.modal.dismantledProduct")}</span>
              <select className="input" value={productId} onChange={(e) => setProductId(e.target.value)} aria-label={t("dezmembrari.modal.dismantledProduct")}>
                <option value="">{t("dezmembrari.modal.dismantledProductPick")}</option>
                {goods.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.name}
                  </option>
                ))}
              </select>
            </label>
            <label className={label}>
              <span>{t("dezmembrari.modal.dismantledQty")}</span>
              <NumberInput className="input" value={qty} maxDecimals={6} allowNegative={false} aria-label={t("dezmembrari.modal.dismantledQty")} onChange={(v) => setQty(v ?? "")} />
            </label>
          </div>
          <div className="gap-1.5 flex flex-col">
            <h3 className="m-0 text-[13px] font-semibold">{t("dezmembrari.modal.components")}</h3>
            <table className="w-full border-collapse" data-testid="dz-components">
              <thead>
                <tr className="text-left text-(--text-dim) text-[12px]">
                  <th className={cell}>{t("dezmembrari.modal.compProduct")}</th>
                  <th className={`${cell} w-[120px]`}>{t("dezmembrari.modal.compQty")}</th>
                  <th className={`${cell} w-[170px]`}>{t("dezmembrari.modal.compValue")}</th>
                  <th className={`${cell} w-[110px] text-right`}>{t("dezmembrari.modal.compTotal")}</th>
                  <th className={`${cell} w-[40px]`} />
                </tr>
              </thead>
              <tbody>
                {rows.map((r, i) => (
                  <tr key={r.key} data-testid="dz-component">
                    <td className={cell}>
                      <select className="input" value={r.productId} onChange={(e) => setRow(r.key, { productId: e.target.value })} aria-label={`${t("dezmembrari.modal.compProduct")} ${i + 1}`}>
                        <option value="">{t("dezmembrari.modal.compProductPick")}</option>
                        {goods.map((p) => (
                          <option key={p.id} value={p.id}>
                            {p.name}
                          </option>
                        ))}
                      </select>
                    </td>
                    <td className={cell}>
                      <NumberInput className="input" value={r.qty} maxDecimals={6} allowNegative={false} aria-label={`${t("dezmembrari.modal.compQty")} ${i + 1}`} onChange={(v) => setRow(r.key, { qty: v ?? "" })} />
                    </td>
                    <td className={cell}>
                      <NumberInput className="input" value={r.value} maxDecimals={2} allowNegative={false} aria-label={`${t("dezmembrari.modal.compValue")} ${i + 1}`} onChange={(v) => setRow(r.key, { value: v ?? "" })} />
                    </td>
                    <td className={`${cell} text-right mono`}>{formatMoney(rowTotal(r))}</td>
                    <td className={cell}>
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
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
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
              <table className="w-full border-collapse" data-testid="dz-gl-preview">
                <thead>
                  <tr className="text-left text-(--text-dim) text-[12px]">
                    <th className={`${cell} w-[80px]`}>{t("dezmembrari.glPreview.debit")}</th>
                    <th className={`${cell} w-[80px]`}>{t("dezmembrari.glPreview.credit")}</th>
                    <th className={cell}>{t("dezmembrari.glPreview.desc")}</th>
                    <th className={`${cell} w-[170px] text-right`}>{t("dezmembrari.glPreview.amount")}</th>
                  </tr>
                </thead>
                <tbody>
                  {previewRows.map((r, i) => (
                    <tr key={i} data-testid="dz-gl-row">
                      <td className={`${cell} mono`}>{r.debit}</td>
                      <td className={`${cell} mono`}>{r.credit}</td>
                      <td className={cell}>{r.desc}</td>
                      <td className={`${cell} text-right mono`}>{r.amount === null ? t("dezmembrari.glPreview.computed") : ron(r.amount)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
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

export function DetailDialog(props: { detail: DezmembrareWithLines; products: readonly ProductRow[]; onClose: () => void }) {
  const { t } = useTranslation();
  const { dezmembrare: d, lines } = props.detail;
  const name = (id: string) => props.products.find((p) => p.id === id)?.name ?? id;
  const account = stockExpenseAccount(stockAccountOf(props.products.find((p) => p.id === d.dismantledProductId)));
  const total = lines.reduce((s, l) => s + Math.round(Number(l.totalFairValue) * 100), 0) / 100;
  const cell = "px-2 py-1.5 border-b border-b-(--border) text-[12.5px]";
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
        <table className="w-full border-collapse">
          <thead>
            <tr className="text-left text-(--text-dim) text-[12px]">
              <th className={cell}>{t("dezmembrari.detail.colProduct")}</th>
              <th className={`${cell} text-right`}>{t("dezmembrari.detail.colQty")}</th>
              <th className={`${cell} text-right`}>{t("dezmembrari.detail.colFairValue")}</th>
              <th className={`${cell} text-right`}>{t("dezmembrari.detail.colTotal")}</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((l) => (
              <tr key={l.id}>
                <td className={cell}>{name(l.productId)}</td>
                <td className={`${cell} text-right mono`}>{l.qty}</td>
                <td className={`${cell} text-right mono`}>{ron(l.unitFairValue)}</td>
                <td className={`${cell} text-right mono`}>{ron(l.totalFairValue)}</td>
              </tr>
            ))}
            <tr>
              <td className={`${cell} font-semibold`} colSpan={3}>
                {t("dezmembrari.detail.compTotal")}
              </td>
              <td className={`${cell} text-right mono font-semibold`}>{ron(total)}</td>
            </tr>
          </tbody>
        </table>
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

export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export type Location = { id: string; denumire: string };
