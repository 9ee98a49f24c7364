// The dialog of one manual journal: its day, explanation and balanced lines.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { Account } from "../../lib/api/types";
import { formatNumber, localToday } from "../../lib/format";
import { errorText } from "../../lib/invoke";
import { DataTable, Modal, type Column } from "../../components/kit";
import { EmptyChartBanner } from "./EmptyChartBanner";
import { canSave, dialogAmount, dialogProblem, dialogSums, linesToSend, typeSide, type DialogLine } from "./ledgerRules";

export let nextKey = 1;
export const emptyLine = (): DialogLine => ({ key: nextKey++, accountCode: "", debit: "", credit: "" });

/** A line's debit or credit: the field is closed while the other side holds an amount. */
function SideAmount({ side, line, row, onChange }: { side: "debit" | "credit"; line: DialogLine; row: number; onChange: (value: string | null) => void }) {
  const { t } = useTranslation();
  const other = side === "debit" ? line.credit : line.debit;
  return (
    <NumberInput
      className="input mono text-right"
      minDecimals={2}
      maxDecimals={2}
      allowNegative={false}
      placeholder="0,00"
      aria-label={`${t(side === "debit" ? "gl.nc.modal.th.debit" : "gl.nc.modal.th.credit")} ${row}`}
      value={line[side]}
      disabled={dialogAmount(other) > 0}
      onChange={onChange}
    />
  );
}

export function ManualJournalDialog(props: { companyId: string; accounts: readonly Account[]; onClose: () => void; onSaved: (sourceId: string) => void }) {
  const { t } = useTranslation();
  const [date, setDate] = useState(() => localToday());
  const [description, setDescription] = useState("");
  const [lines, setLines] = useState<DialogLine[]>(() => [emptyLine(), emptyLine()]);
  // The amount fields whose text does not read; a save waits until they do.
  const [refused, setRefused] = useState<ReadonlySet<string>>(new Set());
  const [failure, setFailure] = useState("");

  const save = useMutation({
    mutationFn: () => api.gl.createManualJournal(props.companyId, date, description, linesToSend(lines)),
    onSuccess: (id) => {
      props.onSaved(id);
      props.onClose();
    },
    onError: (error) => setFailure(errorText(error)),
  });
  const saving = save.isPending;
  const close = props.onClose;
  const tryClose = () => {
    if (!saving) close();
  };

  const sums = dialogSums(lines);
  const ready = canSave(lines, saving) && refused.size === 0;
  const setLine = (key: number, change: (l: DialogLine) => DialogLine) => setLines((all) => all.map((l) => (l.key === key ? change(l) : l)));
  const amount = (key: number, side: "debit" | "credit", value: string | null) => {
    const field = `${key}-${side}`;
    setRefused((r) => {
      const next = new Set(r);
      if (value === null) next.add(field);
      else next.delete(field);
      return next;
    });
    if (value !== null) setLine(key, (l) => typeSide(l, side, value));
  };

  const removeLine = (key: number) => {
    setLines((all) => all.filter((l) => l.key !== key));
    setRefused((r) => new Set([...r].filter((f) => !f.startsWith(`${key}-`))));
  };
  const columns: Column<DialogLine>[] = [
    {
      key: "account",
      header: t("gl.nc.modal.th.account"),
      className: "pr-2",
      cell: (line, i) => (
        <select
          className="input"
          value={line.accountCode}
          aria-label={`${t("gl.nc.modal.th.account")} ${i + 1}`}
          onChange={(e) => setLine(line.key, (l) => ({ ...l, accountCode: e.target.value }))}
        >
          <option value="">{t("gl.nc.modal.accountPlaceholder")}</option>
          {props.accounts.map((a) => (
            <option key={a.id} value={a.accountCode}>
              {a.accountCode} — {a.accountName}
            </option>
          ))}
        </select>
      ),
    },
    {
      key: "debit",
      header: t("gl.nc.modal.th.debit"),
      align: "right",
      headClassName: "w-[140px]",
      className: "pr-2",
      cell: (line, i) => <SideAmount side="debit" line={line} row={i + 1} onChange={(v) => amount(line.key, "debit", v)} />,
    },
    {
      key: "credit",
      header: t("gl.nc.modal.th.credit"),
      align: "right",
      headClassName: "w-[140px]",
      className: "pr-2",
      cell: (line, i) => <SideAmount side="credit" line={line} row={i + 1} onChange={(v) => amount(line.key, "credit", v)} />,
    },
    {
      key: "remove",
      header: null,
      headLabel: t("gl.nc.modal.th.remove"),
      headClassName: "w-[32px]",
      cell: (line) =>
        lines.length > 2 && (
          <IconButton small label={t("gl.nc.modal.removeLine")} onClick={() => removeLine(line.key)}>
            <Icon name="xMark" size={14} />
          </IconButton>
        ),
    },
  ];

  const submit = () => {
    if (saving) return;
    setFailure("");
    const problem = dialogProblem(date, lines);
    if (problem !== null) {
      setFailure(t(problem));
      return;
    }
    save.mutate();
  };

  return (
    <Modal head={false} label={t("gl.nc.modal.title")} testId="nc-dialog" width={760} className="max-h-[90vh]" busy={saving} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <h2 id="nc-dialog-title" className="flex-1">
            {t("gl.nc.modal.title")}
          </h2>
          <button type="button" className="icon-btn" aria-label={t("gl.nc.modal.close")} title={t("gl.nc.modal.close")} disabled={saving} onClick={tryClose}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          noValidate
          className="modal-body pt-3.5 gap-3.5 flex flex-col"
          onSubmit={(e) => {
            e.preventDefault();
            submit();
          }}
        >
          <EmptyChartBanner companyId={props.companyId} />
          <div className="gap-3 grid grid-cols-[180px_1fr]">
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>
                {t("gl.nc.modal.dateLabel")} <span className="text-(--danger)">*</span>
              </span>
              <DateField className="input" value={date} onChange={setDate} aria-label={t("gl.nc.modal.dateLabel")} required />
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.nc.modal.descLabel")}</span>
              <input className="input" value={description} placeholder={t("gl.nc.modal.descPlaceholder")} onChange={(e) => setDescription(e.target.value)} />
            </label>
          </div>
          <div className="gap-1.5 flex flex-col">
            <h3 className="m-0 text-[13px] font-semibold">{t("gl.nc.modal.linesTitle")}</h3>
            <DataTable
              rows={lines}
              columns={columns}
              rowKey={(line) => String(line.key)}
              rowTestId={() => "nc-line"}
              className="w-full border-collapse"
              cellClass="py-1"
              headClass={HEAD}
            />
            <div>
              <button type="button" className="btn" onClick={() => setLines((all) => [...all, emptyLine()])}>
                {t("gl.nc.modal.addLine")}
              </button>
            </div>
          </div>
          <div className="px-3 py-2 gap-4 rounded-[8px] bg-(--accent-soft) flex items-center flex-wrap text-[13px]" data-testid="nc-footer">
            <span>
              {t("gl.nc.modal.footerDebit")} <strong className="mono">{formatNumber(sums.debit)}</strong>
            </span>
            <span>
              {t("gl.nc.modal.footerCredit")} <strong className="mono">{formatNumber(sums.credit)}</strong>
            </span>
            <span className="flex-1" />
            {sums.balanced ? (
              <span className="text-(--accent-green) font-semibold" data-testid="nc-balanced">
                {t("gl.nc.modal.balanced")} ✓
              </span>
            ) : (
              sums.debit > 0 && (
                <span className="text-(--warn) font-semibold" data-testid="nc-unbalanced">
                  {t("gl.nc.modal.footerDiff")}: <span className="mono">{formatNumber(sums.diff)}</span> — {t("gl.nc.modal.unbalanced")}
                </span>
              )
            )}
          </div>
          {failure !== "" && (
            <div role="alert" className="banner danger" data-testid="nc-error">
              <Icon name="triangle" />
              <span>{failure}</span>
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" disabled={saving} onClick={tryClose}>
              {t("gl.nc.modal.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={!ready}>
              {saving ? t("gl.nc.modal.saving") : t("gl.nc.modal.save")}
            </button>
          </div>
        </form>
    </Modal>
  );
}

// The lines' boxes fill their cells, with a gap after each but the last and no rule under a
// line; the heads are the ledger's.
const HEAD = "px-2 py-2 border-b border-b-(--border) font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
