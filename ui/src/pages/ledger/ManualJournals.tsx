// The manual-journal tab: the month's notes, their deletion, and the dialog that records a
// new balanced note.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { Account, ManualJournal } from "../../lib/api/types";
import { formatMoney, formatNumber } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { dimText } from "../../components/parts";
import { Dash, GL_KEY, table, td, tdNum, th, thNum, useTabQuery, type TabProps } from "./bits";
import {
  canSave,
  dialogAmount,
  dialogProblem,
  dialogSums,
  glDate,
  linesToSend,
  todayUtc,
  typeSide,
  type DialogLine,
} from "./ledgerRules";

export function ManualJournalsTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId, periodFrom, periodTo, refresh } = props;
  const queryClient = useQueryClient();
  const [dialog, setDialog] = useState(false);
  const journals = useTabQuery(
    [GL_KEY, "nc", companyId, periodFrom, periodTo, refresh],
    true,
    () => api.gl.listManualJournals(companyId, periodFrom, periodTo),
    t("gl.notify.ncListError"),
  );
  // A failed load of the accounts leaves the dialog's list empty, without a word.
  const accounts = useQuery({
    queryKey: queryKeys.accounts.list(companyId),
    queryFn: () => api.accounts.list(companyId),
    retry: false,
  });

  const remove = useMutation({
    mutationFn: (j: ManualJournal) => api.gl.deleteManualJournal(companyId, j.sourceId),
    onSuccess: () => {
      notify.success(t("gl.nc.deleteOk"));
      props.onPosted();
    },
    onError: (error) => notify.error(errorText(error, t("gl.nc.deleteError"))),
  });

  async function askDelete(j: ManualJournal) {
    const ok = await confirmAction(t("gl.nc.deleteConfirm", { date: glDate(j.date) }), { kind: "warning" });
    if (ok) remove.mutate(j);
  }

  const list = journals.data ?? [];
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-nc">
      <div className="gap-2 flex items-center flex-wrap">
        <h3 className="m-0 text-[15px] font-semibold flex-1">
          {t("gl.nc.tabLabel")} — {props.period}
        </h3>
        <button
          type="button"
          className="btn primary"
          onClick={() => {
            void queryClient.invalidateQueries({ queryKey: queryKeys.accounts.list(companyId) });
            setDialog(true);
          }}
        >
          <Icon name="plus" size={14} /> {t("gl.nc.newBtn")}
        </button>
      </div>
      {journals.isPending && journals.fetchStatus !== "idle" ? (
        <p className={`${dimText} p-4`}>{t("gl.nc.loading")}</p>
      ) : !journals.data ? null : list.length === 0 ? (
        <div className="card p-6 text-center" data-testid="nc-empty">
          <p className={dimText}>{t("gl.nc.empty")}</p>
        </div>
      ) : (
        <div className="card p-0 overflow-x-auto">
          <table className={table} data-testid="nc-table">
            <thead>
              <tr>
                <th className={th}>{t("gl.nc.th.date")}</th>
                <th className={th}>{t("gl.nc.th.description")}</th>
                <th className={th}>{t("gl.nc.th.accounts")}</th>
                <th className={thNum}>{t("gl.nc.th.debit")}</th>
                <th className={thNum}>{t("gl.nc.th.credit")}</th>
                <th className={`${th} w-[1px]`} aria-label={t("gl.nc.th.actions")} />
              </tr>
            </thead>
            <tbody>
              {list.map((j) => (
                <tr key={j.sourceId} data-testid="nc-row">
                  <td className={`${td} whitespace-nowrap`}>{glDate(j.date)}</td>
                  <td className={`${td} min-w-[120px]`}>{j.description || <Dash />}</td>
                  <td className={td}>
                    {j.lines.map((l, i) => (
                      <span key={i}>
                        {i > 0 && " · "}
                        <span className="mono">{l.accountCode}</span>
                        {l.accountName && <span className="ml-1 text-[11.5px] text-(--text-dim)">{l.accountName}</span>}
                      </span>
                    ))}
                  </td>
                  <td className={tdNum}>{formatMoney(j.totalDebit)}</td>
                  <td className={tdNum}>{formatMoney(j.totalCredit)}</td>
                  <td className={td}>
                    <IconButton
                      small
                      label={t("gl.nc.deleteConfirm", { date: glDate(j.date) })}
                      disabled={remove.isPending}
                      className="text-(--danger)"
                      onClick={() => void askDelete(j)}
                    >
                      <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
                    </IconButton>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {dialog && (
        <ManualJournalDialog
          companyId={companyId}
          accounts={accounts.data ?? []}
          onClose={() => setDialog(false)}
          onSaved={(id) => {
            notify.success(t("gl.nc.createOk", { id: id.slice(0, 8) }));
            props.onPosted();
          }}
        />
      )}
    </div>
  );
}

let nextKey = 1;
const emptyLine = (): DialogLine => ({ key: nextKey++, accountCode: "", debit: "", credit: "" });

export function ManualJournalDialog(props: { companyId: string; accounts: readonly Account[]; onClose: () => void; onSaved: (sourceId: string) => void }) {
  const { t } = useTranslation();
  const [date, setDate] = useState(() => todayUtc());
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
  const { close, closing } = useClosingAnimation(props.onClose, 140, !saving);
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

  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) tryClose();
      }}
    >
      <div className="modal w-[760px] max-w-[calc(100vw_-_32px)] max-h-[90vh]" role="dialog" aria-modal="true" aria-labelledby="nc-dialog-title" data-testid="nc-dialog">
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
            <table className={table}>
              <thead>
                <tr>
                  <th className={th}>{t("gl.nc.modal.th.account")}</th>
                  <th className={`${thNum} w-[140px]`}>{t("gl.nc.modal.th.debit")}</th>
                  <th className={`${thNum} w-[140px]`}>{t("gl.nc.modal.th.credit")}</th>
                  <th className={`${th} w-[32px]`} aria-label={t("gl.nc.modal.th.remove")} />
                </tr>
              </thead>
              <tbody>
                {lines.map((line, i) => (
                  <tr key={line.key} data-testid="nc-line">
                    <td className="py-1 pr-2">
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
                    </td>
                    <td className="py-1 pr-2">
                      <NumberInput
                        className="input mono text-right"
                        minDecimals={2}
                        maxDecimals={2}
                        allowNegative={false}
                        placeholder="0,00"
                        aria-label={`${t("gl.nc.modal.th.debit")} ${i + 1}`}
                        value={line.debit}
                        disabled={dialogAmount(line.credit) > 0}
                        onChange={(v) => amount(line.key, "debit", v)}
                      />
                    </td>
                    <td className="py-1 pr-2">
                      <NumberInput
                        className="input mono text-right"
                        minDecimals={2}
                        maxDecimals={2}
                        allowNegative={false}
                        placeholder="0,00"
                        aria-label={`${t("gl.nc.modal.th.credit")} ${i + 1}`}
                        value={line.credit}
                        disabled={dialogAmount(line.debit) > 0}
                        onChange={(v) => amount(line.key, "credit", v)}
                      />
                    </td>
                    <td className="py-1">
                      {lines.length > 2 && (
                        <IconButton
                          small
                          label={t("gl.nc.modal.removeLine")}
                          onClick={() => {
                            setLines((all) => all.filter((l) => l.key !== line.key));
                            setRefused((r) => new Set([...r].filter((f) => !f.startsWith(`${line.key}-`))));
                          }}
                        >
                          <Icon name="xMark" size={14} />
                        </IconButton>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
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
      </div>
    </div>,
    document.body,
  );
}
