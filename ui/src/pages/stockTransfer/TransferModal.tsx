// A new transfer between locations, and the printed slip of one.

import { useMutation } from "@tanstack/react-query";
import { useStockOnHand, useStockRefresh } from "../../lib/queries/stock";
import { useState } from "react";
import { NumberInput } from "../../components/NumberInput";
import { useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { ProductPicker, type PickedProduct } from "../../components/ProductPicker";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { DataTable, Modal, type Column } from "../../components/kit";
import { listTd as td, numCell } from "../../components/DocumentParts";
import { emptyTransferForm, listDate, localToday, locationText, qty3, slipNumber, transferInput, type Location, type ProductRow, type StockTransfer, type TransferForm } from "./transferRules";
import { label } from "./transferParts";

export function TransferModal(props: {
  companyId: string;
  locations: Location[];
  onClose: () => void;
  onDone: (t: StockTransfer) => void;
}) {
  const { t } = useTranslation();
  // The goods are searched as the name or code is typed: the form reads no catalogue when it opens.
  const [product, setProduct] = useState<PickedProduct | null>(null);
  const refreshStock = useStockRefresh();
  const [form, setForm] = useState<TransferForm>(() => emptyTransferForm(localToday()));
  // Null while the typed quantity is refused or reads two ways: nothing is sent then.
  const [qtyRead, setQtyRead] = useState<string | null>("");
  const [tried, setTried] = useState(false);
  const close = props.onClose;
  const set = <K extends keyof TransferForm>(key: K, value: TransferForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const onHand = useStockOnHand(props.companyId, form.productId, form.fromGestiuneId);
  const send = useMutation({
    mutationFn: async () => (await api.stockTransfer.transfer(props.companyId, transferInput(form))) as StockTransfer,
    onSuccess: (transfer) => {
      refreshStock.transferred(props.companyId);
      notify.success(t("stockTransfer.saved"));
      props.onDone(transfer);
    },
    onError: (e) => notify.error(errorText(e, t("stockTransfer.saveError"))),
  });
  const available = Array.isArray(onHand.data) && onHand.data.length > 0 ? qty3(onHand.data[0]) : null;
  return (
    <Modal head={false} label={t("stockTransfer.new")} testId="transfer-form" width={620} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <h2 id="transfer-form-title" className="flex-1">
            {t("stockTransfer.new")}
          </h2>
          <button type="button" className="icon-btn" aria-label={t("stockTransfer.cancel")} title={t("stockTransfer.cancel")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          className="modal-body pt-3.5 gap-3 flex flex-col overflow-y-auto"
          onSubmit={(e) => {
            e.preventDefault();
            setTried(true);
            if (!form.productId) {
              notify.error(t("stockTransfer.needProduct"));
              return;
            }
            if (qtyRead === null) return;
            if (!send.isPending) send.mutate();
          }}
        >
          <Banner variant="info">{t("stockTransfer.glNeutralNote")}</Banner>
          <div className={label}>
            <span>{t("stockTransfer.fieldProduct")}</span>
            <ProductPicker
              companyId={props.companyId}
              value={product}
              label={t("stockTransfer.fieldProduct")}
              placeholder={t("stockTransfer.selectProduct")}
              kind="goods"
              choices={goods}
              onPick={(p) => {
                setProduct(p);
                set("productId", p.id);
              }}
              onClear={() => {
                setProduct(null);
                set("productId", "");
              }}
            />
          </div>
          <div className="gap-3 grid grid-cols-2">
            <label className={label}>
              <span>{t("stockTransfer.fieldFrom")}</span>
              <select className="input" name="fromGestiuneId" required value={form.fromGestiuneId} onChange={(e) => set("fromGestiuneId", e.target.value)}>
                <option value="">{t("stockTransfer.selectGestiune")}</option>
                {props.locations.map((g) => (
                  <option key={g.id} value={g.id}>
                    {g.denumire} ({g.cod})
                  </option>
                ))}
              </select>
              {available !== null && (
                <span className="text-[12px] text-(--text-dim)" data-testid="transfer-available">
                  {t("stockTransfer.available", { qty: available })}
                </span>
              )}
            </label>
            <label className={label}>
              <span>{t("stockTransfer.fieldTo")}</span>
              <select className="input" name="toGestiuneId" required value={form.toGestiuneId} onChange={(e) => set("toGestiuneId", e.target.value)}>
                <option value="">{t("stockTransfer.selectGestiune")}</option>
                {props.locations
                  .filter((g) => g.id !== form.fromGestiuneId)
                  .map((g) => (
                    <option key={g.id} value={g.id}>
                      {g.denumire} ({g.cod})
                    </option>
                  ))}
              </select>
            </label>
            <label className={label}>
              <span>{t("stockTransfer.fieldQty")}</span>
              <NumberInput
                className="input text-right"
                name="qty"
                required
                allowNegative={false}
                maxDecimals={6}
                showError={tried}
                placeholder="0"
                value={form.qty}
                onChange={(v) => (setQtyRead(v), v !== null && set("qty", v))}
              />
            </label>
            <label className={label}>
              <span>{t("stockTransfer.fieldDate")}</span>
              <DateField className="input" name="transferDate" required value={form.transferDate} onChange={(v) => set("transferDate", v)} aria-label={t("stockTransfer.fieldDate")} />
            </label>
          </div>
          <label className={label}>
            <span>{t("stockTransfer.fieldRef")}</span>
            <input className="input" name="transferRef" placeholder="BON-001" value={form.transferRef} onChange={(e) => set("transferRef", e.target.value)} />
          </label>
          <label className={label}>
            <span>{t("stockTransfer.fieldNotes")}</span>
            <textarea className="input p-2 h-auto resize-y" rows={2} name="notes" value={form.notes} onChange={(e) => set("notes", e.target.value)} />
          </label>
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" onClick={close}>
              {t("stockTransfer.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={send.isPending}>
              {send.isPending ? t("stockTransfer.saving") : t("stockTransfer.submit")}
            </button>
          </div>
        </form>
    </Modal>
  );
}

// Only goods move between locations.
const goods = <P extends ProductRow>(found: readonly P[]) => found.filter((p) => !p.isService);

export function TransferSlip(props: { transfer: StockTransfer; locations: Location[]; onBack: () => void }) {
  const { t } = useTranslation();
  const tr = props.transfer;
  // The product as the transfer's answer names it.
  const product = { name: tr.productName || tr.productId, code: tr.productCode ?? null, unit: tr.productUnit || "buc" };
  const cell = `${td} border border-(--border)`;
  // The printed slip's grid: every cell ruled, the heads shaded.
  const ruled = "border border-(--border)";
  const ruledHead = `${ruled} bg-(--accent-soft)`;
  const slipColumns: Column<StockTransfer>[] = [
    { key: "no", header: t("stockTransfer.printColNo"), className: ruled, headClassName: ruledHead, cell: () => 1 },
    { key: "name", header: t("stockTransfer.printColDenumire"), className: ruled, headClassName: ruledHead, cell: () => product.name },
    { key: "code", header: t("stockTransfer.printColCod"), className: ruled, headClassName: ruledHead, cell: () => product.code ?? "—" },
    { key: "unit", header: t("stockTransfer.printColUm"), className: ruled, headClassName: ruledHead, cell: () => product.unit },
    { key: "qty", header: t("stockTransfer.printColQty"), align: "right", className: `${ruled} whitespace-nowrap`, headClassName: ruledHead, cell: (row) => qty3(row.qty) },
    { key: "unitCost", header: t("stockTransfer.printColUnitCost"), align: "right", className: `${ruled} whitespace-nowrap`, headClassName: ruledHead, cell: (row) => row.unitCost },
    { key: "value", header: t("stockTransfer.printColValue"), align: "right", className: `${ruled} whitespace-nowrap`, headClassName: ruledHead, cell: (row) => row.value },
  ];
  const line = "____________________";
  return (
    <section className="page gap-4 flex flex-col" data-testid="transfer-detail">
      <div className="gap-3 flex items-center print:hidden">
        <button type="button" className="btn" onClick={props.onBack}>
          ← {t("stockTransfer.backToList")}
        </button>
        <h2 className="page-title flex-1">{t("stockTransfer.viewDetail")}</h2>
        <button type="button" className="btn" onClick={() => window.print()}>
          <Icon name="printer" />
          {t("stockTransfer.print")}
        </button>
      </div>
      <div className="card p-6 gap-4 flex flex-col max-w-[800px]" data-testid="transfer-slip">
        <div className="text-center">
          <div className="text-[16px] font-bold" data-testid="transfer-slip-title">
            {t("stockTransfer.printTitle", { ref: slipNumber(tr) })}
          </div>
          <div className="text-[13px] text-(--text-dim)">
            {t("stockTransfer.printDate")}: {listDate(tr.transferDate)}
          </div>
        </div>
        <div className="gap-4 grid grid-cols-2 text-[13px]">
          <div>
            <b>{t("stockTransfer.printFrom")}:</b> {locationText(props.locations, tr.fromGestiuneId)}
          </div>
          <div>
            <b>{t("stockTransfer.printTo")}:</b> {locationText(props.locations, tr.toGestiuneId)}
          </div>
        </div>
        <DataTable
          rows={[tr]}
          columns={slipColumns}
          rowKey={(row) => row.id}
          foot={
            <tr>
              <td className={cell} colSpan={4} />
              <td className={`${cell} font-bold`} colSpan={2}>
                TOTAL
              </td>
              <td className={`${cell} ${numCell} font-bold`}>{tr.value}</td>
            </tr>
          }
        />
        {tr.notes && (
          <p className="m-0 text-[13px]">
            <b>{t("stockTransfer.printNotes")}:</b> {tr.notes}
          </p>
        )}
        <div className="gap-6 grid grid-cols-2 text-[13px]">
          {(["printPredator", "printPrimitor"] as const).map((k) => (
            <div key={k} className="gap-1.5 flex flex-col">
              <b>{t(`stockTransfer.${k}`)}</b>
              <span>
                {t("stockTransfer.printSemnatura")}: {line}
              </span>
              <span>
                {t("stockTransfer.printData")}: {line}
              </span>
            </div>
          ))}
        </div>
      </div>
    </section>
  );
}
