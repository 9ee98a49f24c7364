// Prepaid expenses and deferred income of the active company: the register, the form that
// registers one (its deferral note is posted with it), the run that recognises a month's
// slices, and deleting one after a confirmation.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListHead, MessagePage, ScrollTable } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { accrualsApi } from "../../lib/api";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { currentMonth, fieldLabel, ModalShell, Required } from "../periodDocs/parts";

export type Accrual = {
  id: string;
  companyId: string;
  kind: string;
  description: string;
  counterAcct: string;
  totalAmount: string;
  startPeriod: string;
  months: number;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

type RunResult = { total: string; posted: boolean; entryDate: string };

const key = (companyId: string) => ["accruals", companyId];

export function AccrualsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="accruals" title={t("accruals.title")} text={t("accruals.selectCompany")} />;
  return <AccrualList companyId={companyId} />;
}

function AccrualList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [period, setPeriod] = useState(currentMonth);
  const [adding, setAdding] = useState(false);
  const list = useQuery({ queryKey: key(companyId), queryFn: () => accrualsApi.list(companyId) as Promise<Accrual[]> });
  const rows = list.data ?? [];

  const run = useMutation({
    mutationFn: (month: string) => accrualsApi.run(companyId, month) as Promise<RunResult>,
    onSuccess: (r, month) =>
      notify.success(r.posted ? t("accruals.notify.runPosted", { period: month, amount: formatMoney(r.total) }) : t("accruals.notify.runNone", { period: month })),
    onError: (e) => notify.error(errorText(e, t("accruals.notify.runError"))),
  });
  const remove = useMutation({
    mutationFn: (id: string) => accrualsApi.delete(id, companyId),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: key(companyId) });
      notify.success(t("accruals.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("accruals.notify.deleteError"))),
  });
  const askDelete = async (a: Accrual) => {
    const yes = await confirmAction(t("accruals.confirm.deleteMsg", { description: a.description, interpolation: { escapeValue: false } }), {
      title: t("accruals.confirm.deleteTitle"),
      kind: "warning",
    });
    if (yes) remove.mutate(a.id);
  };

  return (
    <section className="page" data-testid="accruals">
      <ListHead title={t("accruals.title")} subtitle={<p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">{t("accruals.sub", { count: rows.length })}</p>}>
        <div className="gap-2 flex items-center">
          <input
            type="month"
            className="input w-[150px]"
            value={period}
            aria-label={t("accruals.monthLabel")}
            title={t("accruals.monthLabel")}
            onChange={(e) => setPeriod(e.target.value)}
          />
          <button type="button" className="btn" disabled={run.isPending} onClick={() => run.mutate(period)}>
            <Icon name="sync" />
            {t("accruals.recognizeMonth")}
          </button>
          <button type="button" className="btn primary" onClick={() => setAdding(true)}>
            <Icon name="plus" />
            {t("accruals.add")}
          </button>
        </div>
      </ListHead>
      <div className="card p-0">
        {list.isPending ? (
          <p className="p-4 m-0 text-(--text-dim)">{t("accruals.loading")}</p>
        ) : list.isError ? (
          <div className="p-3">
            <QueryErrorPanel error={list.error} label={t("accruals.errorLabel")} />
          </div>
        ) : (
          <ScrollTable className="w-full border-collapse min-w-[760px]" testId="accruals-table">
            <thead>
              <tr>
                <th className={th}>{t("accruals.table.kind")}</th>
                <th className={th}>{t("accruals.table.description")}</th>
                <th className={th}>{t("accruals.table.account")}</th>
                <th className={thNum}>{t("accruals.table.total")}</th>
                <th className={th}>{t("accruals.table.start")}</th>
                <th className={thNum}>{t("accruals.table.months")}</th>
                <th className={`${th} w-[60px]`} />
              </tr>
            </thead>
            <tbody>
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={7} className="p-8 text-center text-(--text-dim)" data-testid="accruals-empty">
                    <Icon name="calc" size={22} />
                    <div className="mt-2 font-semibold text-(--text)">{t("accruals.empty.title")}</div>
                    <div className="text-[12.5px]">{t("accruals.empty.hint")}</div>
                  </td>
                </tr>
              ) : (
                rows.map((a) => (
                  <tr key={a.id} data-testid="accrual-row">
                    <td className={td}>
                      <Chip kind={a.kind === "prepaid" ? "wait" : "paid"}>{a.kind === "prepaid" ? t("accruals.kind.prepaid") : t("accruals.kind.deferred")}</Chip>
                    </td>
                    <td className={td}>{a.description}</td>
                    <td className={`${td} tabular-nums`}>{a.counterAcct}</td>
                    <td className={`${td} ${numCell} font-semibold`}>{formatMoney(a.totalAmount)}</td>
                    <td className={td}>{a.startPeriod}</td>
                    <td className={`${td} ${numCell}`}>{a.months}</td>
                    <td className={`${td} text-right`}>
                      <IconButton small className="text-(--danger)" label={t("accruals.row.delete")} disabled={remove.isPending} onClick={() => void askDelete(a)}>
                        <Icon name="trash" size={14} />
                      </IconButton>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </ScrollTable>
        )}
      </div>
      {adding && <AccrualForm companyId={companyId} onClose={() => setAdding(false)} />}
    </section>
  );
}

function AccrualForm({ companyId, onClose }: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [kind, setKind] = useState<"prepaid" | "deferred">("prepaid");
  const [account, setAccount] = useState("");
  const [description, setDescription] = useState("");
  const [amount, setAmount] = useState<string | null>("");
  const [start, setStart] = useState(currentMonth);
  const [months, setMonths] = useState("12");
  const [tried, setTried] = useState(false);

  const save = useMutation({
    mutationFn: (input: Record<string, unknown>) => accrualsApi.create(input),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: key(companyId) });
      notify.success(t("accruals.notify.created"));
      onClose();
    },
    onError: (e) => notify.error(errorText(e, t("accruals.notify.createError"))),
  });
  const submit = () => {
    setTried(true);
    if (amount === null || save.isPending) return;
    const n = Number.parseInt(months, 10);
    save.mutate({
      companyId,
      kind,
      description,
      counterAcct: account,
      totalAmount: amount,
      startPeriod: start,
      months: Number.isFinite(n) && n !== 0 ? n : 1,
    });
  };
  const prepaid = kind === "prepaid";

  return (
    <ModalShell testId="accrual-form" title={t("accruals.modal.title")} subtitle={t("accruals.modal.subtitle")} closeLabel={t("accruals.modal.close")} onClose={onClose}>
      <form
        noValidate
        className="modal-body pt-3.5 gap-3.5 flex flex-col"
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        <div className="gap-3 grid grid-cols-2">
          <label className={fieldLabel}>
            <span>{t("accruals.modal.kind")}</span>
            <select className="input" value={kind} onChange={(e) => setKind(e.target.value as "prepaid" | "deferred")}>
              <option value="prepaid">{t("accruals.modal.kindPrepaid")}</option>
              <option value="deferred">{t("accruals.modal.kindDeferred")}</option>
            </select>
          </label>
          <label className={fieldLabel}>
            <span>
              {prepaid ? t("accruals.modal.accountExpense") : t("accruals.modal.accountIncome")}
              <Required />
            </span>
            <input
              className="input tabular-nums"
              value={account}
              placeholder={prepaid ? t("accruals.modal.accountPhExpense") : t("accruals.modal.accountPhIncome")}
              onChange={(e) => setAccount(e.target.value)}
            />
          </label>
          <label className={`${fieldLabel} col-span-2`}>
            <span>
              {t("accruals.modal.description")}
              <Required />
            </span>
            <input className="input" value={description} placeholder={t("accruals.modal.descriptionPh")} onChange={(e) => setDescription(e.target.value)} />
          </label>
          <label className={fieldLabel}>
            <span>
              {t("accruals.modal.total")}
              <Required />
            </span>
            <NumberInput
              className="input text-right"
              inputMode="decimal"
              value={amount}
              minDecimals={2}
              maxDecimals={2}
              allowNegative={false}
              showError={tried}
              placeholder="1200.00"
              aria-label={t("accruals.modal.total")}
              onChange={setAmount}
            />
          </label>
          <label className={fieldLabel}>
            <span>{t("accruals.modal.startMonth")}</span>
            <input type="month" className="input" value={start} aria-label={t("accruals.modal.startMonth")} onChange={(e) => setStart(e.target.value)} />
          </label>
          <label className={fieldLabel}>
            <span>
              {t("accruals.modal.months")}
              <Required />
            </span>
            <input type="number" min={1} className="input text-right" value={months} aria-label={t("accruals.modal.months")} onChange={(e) => setMonths(e.target.value)} />
          </label>
        </div>
        <div className="gap-2 flex justify-end">
          <button type="button" className="btn" disabled={save.isPending} onClick={onClose}>
            {t("accruals.modal.cancel")}
          </button>
          <button type="submit" className="btn primary" disabled={save.isPending}>
            {save.isPending ? t("accruals.modal.saving") : t("accruals.modal.save")}
          </button>
        </div>
      </form>
    </ModalShell>
  );
}
