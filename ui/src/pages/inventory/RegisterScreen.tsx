// The inventory register (form 14-1-2) of the active company for one fiscal year, as the
// finalised stock-takings wrote it, with its print view.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, MessagePage, ScrollTable } from "../../components/ListParts";
import type { RegistruInventarEntry } from "../../lib/api/inventoryTypes";
import { formatMoney, parseAmount, romaniaDay } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { columnSum, diffTone, yearsOffered } from "./inventoryRules";
import { useCompanies } from "../../lib/queries/companies";
import { useInventoryRegister } from "../../lib/queries/stock";

export function RegisterScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const current = romaniaDay().year;
  const [year, setYear] = useState(current);
  const companies = useCompanies();
  const register = useInventoryRegister(companyId, year);
  if (!companyId) return <MessagePage testId="inventory-register" head={<></>} text={t("inventory.selectCompany")} />;
  const rows: RegistruInventarEntry[] = register.data ?? [];
  const legalName = companies.data?.find((c) => c.id === companyId)?.legalName;
  const withName = (text: string) => (legalName ? `${text} · ${legalName}` : text);
  const valueColour = (v: string) => {
    const tone = diffTone(parseAmount(v));
    return tone === "neg" ? "text-(--danger)" : tone === "pos" ? "text-(--success)" : "text-(--text-dim)";
  };
  return (
    <section className="page" data-testid="inventory-register">
      <ListHead title={t("inventory.registerTitle")} subtitle={<span data-testid="register-subtitle">{withName(t("inventory.registru.subtitle", { year }))}</span>}>
        <select className="input no-print w-[110px]" aria-label={t("inventory.registru.yearPicker")} value={year} onChange={(e) => setYear(Number(e.target.value))}>
          {yearsOffered(current).map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
        <button type="button" className="btn no-print" title={t("inventory.registru.printTitle")} onClick={() => window.print()}>
          <Icon name="printer" />
          {t("inventory.registru.print")}
        </button>
      </ListHead>
      <div className="card print-plain p-0" id="registru-print">
        <div className="print-only px-4 pt-4">
          <h2 className="m-0">{t("inventory.registru.printHeading", { year })}</h2>
          <div className="text-[12px]">{t("inventory.registru.formCode")}</div>
        </div>
        <ScrollTable className="w-full border-collapse min-w-[720px]" testId="register-table">
          <thead>
            <tr>
              <th className={`${th} w-[70px]`}>{t("inventory.registru.colNr")}</th>
              <th className={`${th} w-[130px]`}>{t("inventory.registru.colDate")}</th>
              <th className={th}>{t("inventory.registru.colElement")}</th>
              <th className={`${thNum} w-[150px]`}>{t("inventory.registru.colValue")}</th>
              <th className={`${th} w-[220px]`}>{t("inventory.registru.colObs")}</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={5} className="p-8 text-center text-[13px]">
                  <div className="gap-1.5 flex flex-col items-center">
                    <span className="text-(--text-dim)">
                      <Icon name="book" size={28} />
                    </span>
                    <div className="font-semibold">{t("inventory.registru.emptyTitle")}</div>
                    <div className="text-(--text-dim)">{t("inventory.registru.emptyHint")}</div>
                  </div>
                </td>
              </tr>
            ) : (
              rows.map((r) => (
                <tr key={r.id} data-testid="register-row">
                  <td className={td}>{r.seqNo}</td>
                  {/* The register rows carry no date of their own. */}
                  <td className={td}>—</td>
                  <td className={td}>{r.recapText}</td>
                  <td className={`${td} ${numCell} font-medium ${valueColour(r.valueContabila)}`}>{formatMoney(r.valueContabila)}</td>
                  <td className={`${td} text-[12px] text-(--text-dim)`}>{r.diffCause === "" ? "—" : r.diffCause}</td>
                </tr>
              ))
            )}
          </tbody>
          {rows.length > 0 && (
            <tfoot>
              <tr className="font-semibold border-t-2 border-t-(--border-strong)">
                <td colSpan={3} className={`${td} text-right`}>
                  {t("inventory.registru.totals")}
                </td>
                <td className={`${td} ${numCell}`} data-testid="register-total">
                  {formatMoney(columnSum(rows, (r) => r.valueContabila))}
                </td>
                <td className={td} />
              </tr>
            </tfoot>
          )}
        </ScrollTable>
        {rows.length > 0 && (
          <div className="px-4 py-2.5 border-t border-t-(--border) text-[12px] text-(--text-dim)" data-testid="register-footer">
            {withName(t("inventory.registru.footer", { count: rows.length, year }))}
          </div>
        )}
      </div>
    </section>
  );
}
