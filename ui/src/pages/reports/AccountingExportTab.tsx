// The reports page's accounting-export tab: the validated invoices of the selected month as
// a CSV file for SAGA or for WinMentor. It holds no data of its own; the page hands it how
// many invoices the month holds and its first and last day, and whether it is still reading them: until it
// has, the buttons wait, so that a click on a slow load is never told the month is empty.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { runAccountingExport, type AccountingProgram } from "../../lib/exports/accountingExport";

type Props = { periodCount: number; dateFrom: string; dateTo: string; loading: boolean };

export function AccountingExportTab({ periodCount, dateFrom, dateTo, loading }: Props) {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [busy, setBusy] = useState<Record<AccountingProgram, boolean>>({ saga: false, winmentor: false });

  const run = async (program: AccountingProgram) => {
    if (!companyId) {
      notify.warn(t("reports.accountingExport.selectCompany"));
      return;
    }
    if (periodCount === 0) {
      notify.info(t("reports.accountingExport.noData"));
      return;
    }
    setBusy((b) => ({ ...b, [program]: true }));
    try {
      await runAccountingExport(program, companyId, dateFrom, dateTo, t);
    } finally {
      setBusy((b) => ({ ...b, [program]: false }));
    }
  };

  const card = (program: AccountingProgram) => {
    const k = `reports.accountingExport.${program}`;
    return (
      <section className="card p-4 gap-3 flex flex-col" data-testid={`export-${program}`}>
        <h3 className="m-0 text-[14px] font-semibold">{t(`${k}.title`)}</h3>
        <p className="m-0 text-[13px] text-(--text-dim)">
          {t(`${k}.lead`)} <b>{t(`${k}.product`)}</b>
          {program === "saga" ? ". " : " "}
          {t(`${k}.text`)}
        </p>
        <div>
          <button type="button" className="btn" disabled={busy[program] || !companyId || loading} onClick={() => void run(program)}>
            <Icon name="dl" />
            {busy[program] ? t("reports.accountingExport.exporting") : t(`${k}.button`)}
          </button>
        </div>
      </section>
    );
  };

  return (
    <div className="gap-4 grid grid-cols-2" data-testid="accounting-export-tab">
      {card("saga")}
      {card("winmentor")}
    </div>
  );
}
