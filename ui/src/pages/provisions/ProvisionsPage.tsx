// The provisions register of the active company: constituting one (D 6812 / C 15x) once
// the three recognition conditions are ticked, reversing one (D 15x / C 7812) in the month
// of the page head, and deleting one with its notes; both after a confirmation.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, MessagePage } from "../../components/ListParts";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { provisionsApi } from "../../lib/api";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useProvisions, useProvisionsRefresh } from "../../lib/queries/registers";
import { useAppStore } from "../../lib/store";
import { currentMonth, fieldLabel, MonthField, RequiredAmount, RequiredField } from "../../components/register/parts";
import { DeleteRowButton, HeadMonth, RecordDialog, RegisterPage, RegisterTable, useConfirmedDelete, useDialogSave } from "../../components/register/register";

export type Provision = {
  id: string;
  companyId: string;
  account15x: string;
  description: string;
  amount: string;
  probability: string | null;
  expectedSettlement: string | null;
  deductible: boolean;
  status: string;
  createdPeriod: string;
  reversedPeriod: string | null;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

export const PROVISION_ACCOUNTS = ["1511", "1512", "1513", "1514", "1515", "1516", "1517", "1518"] as const;

export function ProvisionsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="provisions" title={t("provisions.title")} text={t("provisions.selectCompany")} />;
  return <ProvisionList companyId={companyId} />;
}

function ProvisionList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshProvisions = useProvisionsRefresh(companyId);
  const [period, setPeriod] = useState(currentMonth);
  const [creating, setCreating] = useState(false);
  const list = useProvisions<Provision>(companyId);
  const rows = list.data ?? [];

  const reverse = useMutation({
    mutationFn: (p: { id: string; period: string }) => provisionsApi.reverse(p.id, companyId, p.period),
    onSuccess: () => {
      void refreshProvisions();
      notify.success(t("provisions.notify.reversed"));
    },
    onError: (e) => notify.error(errorText(e, t("provisions.notify.reverseError"))),
  });
  const remove = useConfirmedDelete<Provision>({
    remove: (id) => provisionsApi.delete(id, companyId),
    refresh: refreshProvisions,
    confirmTitle: t("provisions.confirm.deleteTitle"),
    confirmMessage: (p) => t("provisions.confirm.deleteMsg", { description: p.description, interpolation: { escapeValue: false } }),
    deleted: t("provisions.notify.deleted"),
    deleteError: t("provisions.notify.deleteError"),
  });
  const askReverse = async (p: Provision) => {
    const month = period;
    const yes = await confirmAction(
      t("provisions.confirm.reverseMsg", { description: p.description, amount: formatMoney(p.amount), period: month, account: p.account15x, interpolation: { escapeValue: false } }),
      { title: t("provisions.confirm.reverseTitle"), kind: "warning" },
    );
    if (yes) reverse.mutate({ id: p.id, period: month });
  };

  return (
    <RegisterPage
      testId="provisions"
      title={t("provisions.title")}
      sub={t("provisions.sub", { count: rows.length })}
      tools={
        <div className="gap-2 flex items-center">
          <HeadMonth value={period} label={t("provisions.periodTitle")} onChange={setPeriod} />
          <button type="button" className="btn primary" onClick={() => setCreating(true)}>
            <Icon name="plus" />
            {t("provisions.create")}
          </button>
        </div>
      }
    >
      <RegisterTable
        query={list}
        loading={t("provisions.loading")}
        errorLabel={t("provisions.errorLabel")}
        tableClass="w-full border-collapse min-w-[720px]"
        testId="provisions-table"
        columns={6}
        head={
          <>
            <th className={th}>{t("provisions.table.account")}</th>
            <th className={th}>{t("provisions.table.description")}</th>
            <th className={thNum}>{t("provisions.table.amount")}</th>
            <th className={th}>{t("provisions.table.deductible")}</th>
            <th className={th}>{t("provisions.table.status")}</th>
            <th className={`${th} w-[80px]`} />
          </>
        }
        empty={rows.length === 0 ? { testId: "provisions-empty", icon: "scale", title: t("provisions.empty.title"), hint: t("provisions.empty.hint") } : null}
      >
        {rows.map((p) => (
          <tr key={p.id} data-testid="provision-row">
            <td className={`${td} tabular-nums`}>{p.account15x}</td>
            <td className={td}>{p.description}</td>
            <td className={`${td} ${numCell} font-semibold`}>{formatMoney(p.amount)}</td>
            <td className={td}>
              {p.deductible ? <Chip kind="paid">{t("provisions.chip.deductible")}</Chip> : <span className="chip">{t("provisions.chip.nonDeductible")}</span>}
            </td>
            <td className={td}>
              {p.status === "reversed" ? (
                <span className="chip" data-testid="provision-status">
                  {t("provisions.chip.reversed", { period: p.reversedPeriod ?? "" })}
                </span>
              ) : (
                <span data-testid="provision-status">
                  <Chip kind="sent">{t("provisions.chip.active")}</Chip>
                </span>
              )}
            </td>
            <td className={`${td} text-right whitespace-nowrap`}>
              {p.status === "active" && (
                <IconButton small label={t("provisions.row.reverseIn", { period })} disabled={reverse.isPending} onClick={() => void askReverse(p)}>
                  <Icon name="undo" size={14} />
                </IconButton>
              )}
              <DeleteRowButton label={t("provisions.row.delete")} disabled={remove.pending} onClick={() => void remove.ask(p)} />
            </td>
          </tr>
        ))}
      </RegisterTable>
      {creating && <ProvisionForm companyId={companyId} onClose={() => setCreating(false)} />}
    </RegisterPage>
  );
}

function ProvisionForm({ companyId, onClose }: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [account, setAccount] = useState<string>("1511");
  const [amount, setAmount] = useState<string | null>("");
  const [description, setDescription] = useState("");
  const [probability, setProbability] = useState(() => t("provisions.modal.probabilityDefault"));
  const [month, setMonth] = useState(currentMonth);
  const [deductible, setDeductible] = useState(false);
  const [c1, setC1] = useState(false);
  const [c2, setC2] = useState(false);
  const [c3, setC3] = useState(false);
  const [tried, setTried] = useState(false);

  const refreshProvisions = useProvisionsRefresh(companyId);
  const save = useDialogSave({
    save: (input) => provisionsApi.create(input),
    refresh: refreshProvisions,
    saved: t("provisions.notify.created"),
    saveError: t("provisions.notify.createError"),
    onClose,
  });
  const ready = c1 && c2 && c3 && !save.isPending;
  const submit = () => {
    setTried(true);
    if (!ready || amount === null) return;
    save.mutate({
      companyId,
      account15x: account,
      description,
      amount,
      probability,
      createdPeriod: month,
      deductible,
      obligationPresent: c1,
      outflowProbable: c2,
      estimateReliable: c3,
    });
  };
  const box = "gap-2 flex items-center text-[13px] text-(--text)";

  return (
    <RecordDialog
      testId="provision-form"
      title={t("provisions.modal.title")}
      subtitle={t("provisions.modal.subtitle")}
      closeLabel={t("provisions.modal.close")}
      onClose={onClose}
      onSubmit={submit}
      pending={save.isPending}
      submitDisabled={!ready}
      cancelLabel={t("provisions.modal.cancel")}
      submitLabel={t("provisions.modal.submit")}
      busyLabel={t("provisions.modal.posting")}
    >
      <div className="gap-3 grid grid-cols-2">
        <RequiredField label={t("provisions.modal.account")}>
          <select className="input" value={account} aria-label={t("provisions.modal.account")} onChange={(e) => setAccount(e.target.value)}>
            {PROVISION_ACCOUNTS.map((code) => (
              <option key={code} value={code}>
                {code} — {t(`provisions.accounts.${code}`)}
              </option>
            ))}
          </select>
        </RequiredField>
        <RequiredAmount label={t("provisions.modal.amount")} value={amount} placeholder="10000.00" showError={tried} onChange={setAmount} />
        <RequiredField label={t("provisions.modal.description")} wide>
          <input className="input" value={description} placeholder={t("provisions.modal.descriptionPh")} aria-label={t("provisions.modal.description")} onChange={(e) => setDescription(e.target.value)} />
        </RequiredField>
        <label className={fieldLabel}>
          <span>{t("provisions.modal.probability")}</span>
          <input className="input" value={probability} aria-label={t("provisions.modal.probability")} onChange={(e) => setProbability(e.target.value)} />
        </label>
        <MonthField label={t("provisions.modal.createdMonth")} value={month} onChange={setMonth} />
        <label className={`${box} col-span-2`}>
          <input type="checkbox" checked={deductible} onChange={(e) => setDeductible(e.target.checked)} />
          {t("provisions.modal.deductibleLabel")}
        </label>
      </div>
      <div className="pt-3 gap-2 border-t border-t-(--border) flex flex-col">
        <div className="font-semibold text-[12.5px] text-(--text-muted)">{t("provisions.modal.conditionsTitle")}</div>
        <label className={box}>
          <input type="checkbox" checked={c1} onChange={(e) => setC1(e.target.checked)} />
          {t("provisions.modal.c1")}
        </label>
        <label className={box}>
          <input type="checkbox" checked={c2} onChange={(e) => setC2(e.target.checked)} />
          {t("provisions.modal.c2")}
        </label>
        <label className={box}>
          <input type="checkbox" checked={c3} onChange={(e) => setC3(e.target.checked)} />
          {t("provisions.modal.c3")}
        </label>
      </div>
    </RecordDialog>
  );
}
