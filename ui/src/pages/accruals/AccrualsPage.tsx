// Prepaid expenses and deferred income of the active company: the register, the form that
// registers one (its deferral note is posted with it), the run that recognises a month's
// slices, and deleting one after a confirmation.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { accrualsApi } from "../../lib/api";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAccruals, useAccrualsRefresh } from "../../lib/queries/registers";
import { useAppStore } from "../../lib/store";
import { currentMonth, fieldLabel, MonthField, RequiredAmount, RequiredField } from "../../components/register/parts";
import { DeleteRowButton, HeadMonth, RecordDialog, RegisterPage, RegisterTable, useConfirmedDelete, useDialogSave } from "../../components/register/register";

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

export function AccrualsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="accruals" title={t("accruals.title")} text={t("accruals.selectCompany")} />;
  return <AccrualList companyId={companyId} />;
}

function AccrualList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [period, setPeriod] = useState(currentMonth);
  const [adding, setAdding] = useState(false);
  const list = useAccruals<Accrual>(companyId);
  const rows = list.data ?? [];

  const run = useMutation({
    mutationFn: (month: string) => accrualsApi.run(companyId, month) as Promise<RunResult>,
    onSuccess: (r, month) =>
      notify.success(r.posted ? t("accruals.notify.runPosted", { period: month, amount: formatMoney(r.total) }) : t("accruals.notify.runNone", { period: month })),
    onError: (e) => notify.error(errorText(e, t("accruals.notify.runError"))),
  });
  const refreshAccruals = useAccrualsRefresh(companyId);
  const remove = useConfirmedDelete<Accrual>({
    remove: (id) => accrualsApi.delete(id, companyId),
    refresh: refreshAccruals,
    confirmTitle: t("accruals.confirm.deleteTitle"),
    confirmMessage: (a) => t("accruals.confirm.deleteMsg", { description: a.description, interpolation: { escapeValue: false } }),
    deleted: t("accruals.notify.deleted"),
    deleteError: t("accruals.notify.deleteError"),
  });

  return (
    <RegisterPage
      testId="accruals"
      title={t("accruals.title")}
      sub={t("accruals.sub", { count: rows.length })}
      tools={
        <div className="gap-2 flex items-center">
          <HeadMonth value={period} label={t("accruals.monthLabel")} onChange={setPeriod} />
          <button type="button" className="btn" disabled={run.isPending} onClick={() => run.mutate(period)}>
            <Icon name="sync" />
            {t("accruals.recognizeMonth")}
          </button>
          <button type="button" className="btn primary" onClick={() => setAdding(true)}>
            <Icon name="plus" />
            {t("accruals.add")}
          </button>
        </div>
      }
    >
      <RegisterTable
        query={list}
        loading={t("accruals.loading")}
        errorLabel={t("accruals.errorLabel")}
        tableClass="w-full border-collapse min-w-[760px]"
        testId="accruals-table"
        columns={7}
        head={
          <>
            <th className={th}>{t("accruals.table.kind")}</th>
            <th className={th}>{t("accruals.table.description")}</th>
            <th className={th}>{t("accruals.table.account")}</th>
            <th className={thNum}>{t("accruals.table.total")}</th>
            <th className={th}>{t("accruals.table.start")}</th>
            <th className={thNum}>{t("accruals.table.months")}</th>
            <th className={`${th} w-[60px]`} />
          </>
        }
        empty={rows.length === 0 ? { testId: "accruals-empty", icon: "calc", title: t("accruals.empty.title"), hint: t("accruals.empty.hint") } : null}
      >
        {rows.map((a) => (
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
              <DeleteRowButton label={t("accruals.row.delete")} disabled={remove.pending} onClick={() => void remove.ask(a)} />
            </td>
          </tr>
        ))}
      </RegisterTable>
      {adding && <AccrualForm companyId={companyId} onClose={() => setAdding(false)} />}
    </RegisterPage>
  );
}

function AccrualForm({ companyId, onClose }: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [kind, setKind] = useState<"prepaid" | "deferred">("prepaid");
  const [account, setAccount] = useState("");
  const [description, setDescription] = useState("");
  const [amount, setAmount] = useState<string | null>("");
  const [start, setStart] = useState(currentMonth);
  const [months, setMonths] = useState("12");
  const [tried, setTried] = useState(false);

  const refreshAccruals = useAccrualsRefresh(companyId);
  const save = useDialogSave({
    save: (input) => accrualsApi.create(input),
    refresh: refreshAccruals,
    saved: t("accruals.notify.created"),
    saveError: t("accruals.notify.createError"),
    onClose,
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
    <RecordDialog
      testId="accrual-form"
      title={t("accruals.modal.title")}
      subtitle={t("accruals.modal.subtitle")}
      closeLabel={t("accruals.modal.close")}
      onClose={onClose}
      onSubmit={submit}
      pending={save.isPending}
      submitDisabled={save.isPending}
      cancelLabel={t("accruals.modal.cancel")}
      submitLabel={t("accruals.modal.save")}
      busyLabel={t("accruals.modal.saving")}
    >
      <div className="gap-3 grid grid-cols-2">
        <label className={fieldLabel}>
          <span>{t("accruals.modal.kind")}</span>
          <select className="input" value={kind} onChange={(e) => setKind(e.target.value as "prepaid" | "deferred")}>
            <option value="prepaid">{t("accruals.modal.kindPrepaid")}</option>
            <option value="deferred">{t("accruals.modal.kindDeferred")}</option>
          </select>
        </label>
        <RequiredField label={prepaid ? t("accruals.modal.accountExpense") : t("accruals.modal.accountIncome")}>
          <input
            className="input tabular-nums"
            value={account}
            placeholder={prepaid ? t("accruals.modal.accountPhExpense") : t("accruals.modal.accountPhIncome")}
            onChange={(e) => setAccount(e.target.value)}
          />
        </RequiredField>
        {/* What the constitution books, so nobody is surprised by a negative expense account. */}
        <p className="col-span-2 m-0 text-[12px] text-(--amber)" data-testid="accrual-entry-note">
          {t(prepaid ? "accruals.modal.prepaidNote" : "accruals.modal.deferredNote", { account: account.trim() || (prepaid ? "613" : "706") })}
        </p>
        <RequiredField label={t("accruals.modal.description")} wide>
          <input className="input" value={description} placeholder={t("accruals.modal.descriptionPh")} onChange={(e) => setDescription(e.target.value)} />
        </RequiredField>
        <RequiredAmount label={t("accruals.modal.total")} value={amount} placeholder="1200.00" showError={tried} onChange={setAmount} />
        <MonthField label={t("accruals.modal.startMonth")} value={start} onChange={setStart} />
        <RequiredField label={t("accruals.modal.months")}>
          <input type="number" min={1} className="input text-right" value={months} aria-label={t("accruals.modal.months")} onChange={(e) => setMonths(e.target.value)} />
        </RequiredField>
      </div>
    </RecordDialog>
  );
}
