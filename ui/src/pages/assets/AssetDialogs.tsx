// The three small dialogs of the fixed-assets screen: the monthly run with its estimated
// preview, the disposal and the revaluation of one asset.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { listTd as td, numCell } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { DataTable, Modal, useModalClose } from "../../components/kit";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import { useAssetRevaluations } from "../../lib/queries/assets";
import type { DepreciationRunResult, FixedAsset } from "../../lib/api/accounting";
import { formatMoney, localToday, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { dayText, looksLikeDate, monthBounds, monthName, previewAssets, previewEntry } from "./assetRules";

/** The kit's dialog with the assets' close label; the body gets the dialog's own closing. */
function Dialog(props: {
  width: number;
  title: string;
  subtitle: string;
  testId: string;
  busy: boolean;
  /** The dialog may still be closed while its command runs (the run's preview). */
  cancelWhileBusy?: boolean;
  onClose: () => void;
  children: (close: () => void) => ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <Modal
      width={props.width}
      title={props.title}
      subtitle={props.subtitle}
      testId={props.testId}
      closeLabel={t("assets.modal.close")}
      busy={props.busy && !props.cancelWhileBusy}
      onClose={props.onClose}
      bodyClassName="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
    >
      <WithClose body={props.children} />
    </Modal>
  );
}

function WithClose({ body }: { body: (close: () => void) => ReactNode }) {
  const { close } = useModalClose();
  return <>{body(close)}</>;
}

const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function RunDialog(props: {
  companyId: string;
  assets: FixedAsset[];
  year: number;
  month: number;
  onPeriod: (year: number, month: number) => void;
  onClose: () => void;
  onDone: (result: DepreciationRunResult, year: number, month: number) => void;
}) {
  const { t, i18n } = useTranslation();
  const { year, month } = props;
  const thisYear = Number(localToday().slice(0, 4));
  const name = monthName(i18n.language, month);
  const preview = previewAssets(props.assets, year, month);
  const total = preview.reduce((s, p) => s + p.amount, 0);
  const run = useMutation({
    mutationFn: () => {
      const { from, to } = monthBounds(year, month);
      return api.assets.runDepreciation(props.companyId, from, to);
    },
    onSuccess: (result) => {
      props.onDone(result, year, month);
      if (result.posted) notify.success(t("assets.notify.posted", { total: formatMoney(result.totalAmount) }));
      else notify.info(t("assets.notify.nothingThisMonth"));
    },
    onError: (e) => notify.error(errorText(e, t("assets.notify.runError"))),
  });
  return (
    <Dialog
      width={620}
      title={t("assets.runModal.title", { month: name.charAt(0).toUpperCase() + name.slice(1), year })}
      subtitle={t("assets.runModal.subtitle")}
      testId="asset-run-dialog"
      busy={run.isPending}
      cancelWhileBusy
      onClose={props.onClose}
    >
      {(close) => (
        <>
          <div className="gap-3 grid grid-cols-2">
            <label className={label}>
              <span>{t("assets.runModal.monthLabel")}</span>
              <select className="input" value={month} aria-label={t("assets.runModal.monthLabel")} onChange={(e) => props.onPeriod(year, Number(e.target.value))}>
                {Array.from({ length: 12 }, (_, i) => (
                  <option key={i + 1} value={i + 1}>
                    {monthName(i18n.language, i + 1)}
                  </option>
                ))}
              </select>
            </label>
            <label className={label}>
              <span>{t("assets.runModal.yearLabel")}</span>
              <select className="input" value={year} aria-label={t("assets.runModal.yearLabel")} onChange={(e) => props.onPeriod(Number(e.target.value), month)}>
                {[thisYear - 1, thisYear, thisYear + 1].map((y) => (
                  <option key={y} value={y}>
                    {y}
                  </option>
                ))}
              </select>
            </label>
          </div>
          {preview.length === 0 ? (
            <p className="m-0 py-4 text-center text-[13px] text-(--text-dim)">{t("assets.runModal.emptyPreview")}</p>
          ) : (
            <DataTable
              rows={preview}
              rowKey={(p) => p.asset.id}
              testId="asset-run-preview"
              columns={[
                {
                  key: "asset",
                  header: t("assets.runModal.table.asset"),
                  cell: ({ asset }) => (
                    <>
                      <b>{asset.assetCode}</b> {asset.description}
                    </>
                  ),
                },
                { key: "entry", header: t("assets.runModal.table.entry"), cell: ({ asset }) => previewEntry(asset.accountId) },
                { key: "amount", header: t("assets.runModal.table.amount"), align: "right", className: "whitespace-nowrap", cell: ({ amount }) => formatMoney(amount) },
              ]}
              // The month's total, its label across the asset and entry columns.
              foot={
                <tr className="font-semibold">
                  <td className={td} colSpan={2}>
                    {t("assets.runModal.total", { month: name })}
                  </td>
                  <td className={`${td} ${numCell}`}>{formatMoney(total)}</td>
                </tr>
              }
            />
          )}
          <div className="gap-2 flex items-center">
            <span className="flex-1 text-[12px] text-(--text-dim)">{t("assets.runModal.estimateNote")}</span>
            <button type="button" className="btn" onClick={close}>
              {t("assets.runModal.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={run.isPending} onClick={() => run.mutate()}>
              <Icon name="calc" />
              {run.isPending ? t("assets.runModal.running") : t("assets.runModal.run")}
            </button>
          </div>
        </>
      )}
    </Dialog>
  );
}

export function DisposeDialog(props: { companyId: string; asset: FixedAsset; year: number; month: number; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation();
  const [date, setDate] = useState(() => monthBounds(props.year, props.month).to);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => box.current?.querySelector("input")?.focus(), []);
  const dispose = useMutation({
    mutationFn: () => api.assets.dispose(props.companyId, props.asset.id, date.trim()),
    onSuccess: () => {
      notify.success(t("assets.notify.disposed"));
      props.onDone();
    },
    onError: (e) => notify.error(errorText(e, t("assets.notify.disposeError"))),
  });
  return (
    <Dialog
      width={420}
      title={t("assets.disposeModal.title")}
      subtitle={t("assets.disposeModal.subtitle", { desc: props.asset.description, code: props.asset.assetCode })}
      testId="asset-dispose-dialog"
      busy={dispose.isPending}
      onClose={props.onClose}
    >
      {(close) => (
        <>
          <div ref={box} className={label}>
            <span>
              {t("assets.disposeModal.dateLabel")}
              <span className="text-(--danger)"> *</span>
            </span>
            <DateField className="input" value={date} onChange={setDate} aria-label={t("assets.disposeModal.dateLabel")} />
          </div>
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" disabled={dispose.isPending} onClick={close}>
              {t("assets.disposeModal.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={dispose.isPending || !looksLikeDate(date)} onClick={() => dispose.mutate()}>
              {dispose.isPending ? t("assets.disposeModal.processing") : t("assets.disposeModal.confirm")}
            </button>
          </div>
        </>
      )}
    </Dialog>
  );
}

export function RevalueDialog(props: { companyId: string; asset: FixedAsset; year: number; month: number; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation();
  const [fair, setFair] = useState<string | null>("");
  const [date, setDate] = useState(() => monthBounds(props.year, props.month).to);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => box.current?.querySelector("input")?.focus(), []);
  const history = useAssetRevaluations(props.companyId, props.asset.id);
  const fairText = (fair ?? "").replace(",", ".").trim();
  const revalue = useMutation({
    mutationFn: () => api.assets.revalue(props.companyId, props.asset.id, fairText, date.trim()),
    onSuccess: () => {
      notify.success(t("assets.notify.revalued"));
      props.onDone();
    },
    onError: (e) => notify.error(errorText(e, t("assets.notify.revalueError"))),
  });
  const ready = looksLikeDate(date) && fair !== null && parseAmount(fairText) > 0;
  return (
    <Dialog
      width={460}
      title={t("assets.revalueModal.title")}
      subtitle={t("assets.revalueModal.subtitle", { desc: props.asset.description, code: props.asset.assetCode })}
      testId="asset-revalue-dialog"
      busy={revalue.isPending}
      onClose={props.onClose}
    >
      {(close) => (
        <>
          <div ref={box} className={label}>
            <span>
              {t("assets.revalueModal.fairValueLabel")}
              <span className="text-(--danger)"> *</span>
            </span>
            <NumberInput className="input text-right" value={fair} maxDecimals={2} allowNegative={false} placeholder="5000" aria-label={t("assets.revalueModal.fairValueLabel")} onChange={setFair} />
          </div>
          <label className={label}>
            <span>
              {t("assets.revalueModal.dateLabel")}
              <span className="text-(--danger)"> *</span>
            </span>
            <DateField className="input" value={date} onChange={setDate} aria-label={t("assets.revalueModal.dateLabel")} />
          </label>
          <p className="m-0 text-[12px] text-(--text-dim)">{t("assets.revalueModal.methodNote")}</p>
          {(history.data ?? []).length > 0 && (
            <div className="text-[12.5px]" data-testid="asset-revaluation-history">
              <div className="mb-1 text-(--text-muted)">{t("assets.revalueModal.historyLabel")}</div>
              {(history.data ?? []).map((r) => (
                <div key={r.id}>
                  {dayText(r.revaluationDate)} · {formatMoney(r.fairValue)}
                </div>
              ))}
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" disabled={revalue.isPending} onClick={close}>
              {t("assets.revalueModal.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={revalue.isPending || !ready} onClick={() => revalue.mutate()}>
              {revalue.isPending ? t("assets.revalueModal.processing") : t("assets.revalueModal.confirm")}
            </button>
          </div>
        </>
      )}
    </Dialog>
  );
}
