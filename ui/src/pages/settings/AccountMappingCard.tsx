// The ledger accounts of each product type for the active company: the built-in
// defaults, or the company's override of a type, which can be set and reset here.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { AccountMappingInput, AccountMappingView } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { DataTable, type Column } from "../../components/kit";
import { Card, dimText } from "../../components/parts";
import { useAccountMapping, useLedgerRefresh } from "../../lib/queries/ledger";

// Text buttons, so that the five account columns keep their room in a narrow card.
const COMPACT_TH = "px-1.5 py-2 border-b border-b-(--border) font-semibold text-[12px] leading-tight text-(--text-dim) align-bottom";
const COMPACT_TD = "px-1.5 py-2 border-b border-b-(--border) align-middle";
const actionClass = "px-0 py-0.5 border-none bg-none bg-transparent [font-style:inherit] [font-variant:inherit] font-semibold [font-stretch:inherit] text-[12px] [line-height:inherit] [font-family:inherit] text-right cursor-pointer max-w-[96px]";

type Draft = { stock: string; expense: string; income: string };

/** What the panel sends: the typed texts unchanged, an empty field as null, the flags of the row. */
export function mappingInput(row: AccountMappingView, draft: Draft): AccountMappingInput {
  const orNull = (text: string) => (text === "" ? null : text);
  return {
    stockAccount: orNull(draft.stock),
    expenseAccount: orNull(draft.expense),
    incomeAccount: orNull(draft.income),
    usesStock: row.usesStock,
    retailCapable: row.retailCapable,
  };
}

export function AccountMappingCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshLedger = useLedgerRefresh();
  const list = useAccountMapping(companyId);
  const [editing, setEditing] = useState<AccountMappingView | null>(null);
  const [draft, setDraft] = useState<Draft>({ stock: "", expense: "", income: "" });
  const reload = () => void refreshLedger.accountMapping(companyId);
  const failed = (error: unknown) => notify.error(errorText(error, t("products.accountMapping.saveError")));

  const save = useMutation({
    mutationFn: (row: AccountMappingView) => api.accountMapping.set(companyId, row.productType, mappingInput(row, draft)),
    onSuccess: () => {
      notify.success(t("products.accountMapping.saved"));
      reload();
      setEditing(null);
    },
    onError: failed,
  });
  const reset = useMutation({
    mutationFn: (type: string) => api.accountMapping.reset(companyId, type),
    onSuccess: () => {
      notify.success(t("products.accountMapping.resetDone"));
      reload();
    },
    onError: failed,
  });

  const open = (row: AccountMappingView) => {
    setEditing(row);
    setDraft({ stock: row.stockAccount ?? "", expense: row.expenseAccount ?? "", income: row.incomeAccount ?? "" });
  };
  const typeLabel = (type: string) => t(`products.productTypes.${type}`, { defaultValue: type });
  const account = (code: string | null) => (code === null ? "—" : code);

  const columns: Column<AccountMappingView>[] = [
    {
      key: "type",
      header: t("products.accountMapping.colType"),
      cell: (row) => (
        <span className="gap-1.5 inline-flex items-center flex-wrap">
          {typeLabel(row.productType)}
          {row.isOverride && (
            <span
              data-testid="override-chip"
              className="px-1.5 py-0 text-[10.5px] font-semibold rounded-[999px] leading-[17px] text-(--accent) [background-color:color-mix(in_srgb,var(--accent)_12%,transparent)]"
            >
              {t("products.accountMapping.overrideLabel")}
            </span>
          )}
        </span>
      ),
    },
    { key: "stock", header: t("products.accountMapping.colStock"), className: "mono whitespace-nowrap", cell: (row) => account(row.stockAccount) },
    { key: "expense", header: t("products.accountMapping.colExpense"), className: "mono whitespace-nowrap", cell: (row) => account(row.expenseAccount) },
    { key: "income", header: t("products.accountMapping.colIncome"), className: "mono whitespace-nowrap", cell: (row) => account(row.incomeAccount) },
    {
      key: "usesStock",
      header: t("products.accountMapping.colUsesStock"),
      cell: (row) => (row.usesStock ? t("products.accountMapping.yes") : t("products.accountMapping.no")),
    },
    {
      key: "actions",
      header: "",
      align: "right",
      cell: (row) => (
        <span className="gap-1 inline-flex flex-col items-end">
          <button type="button" className={`${actionClass} text-(--accent)`} onClick={() => open(row)}>
            {t("products.accountMapping.override")}
          </button>
          {row.isOverride && (
            <button type="button" className={`${actionClass} text-(--danger)`} disabled={reset.isPending} onClick={() => reset.mutate(row.productType)}>
              {t("products.accountMapping.reset")}
            </button>
          )}
        </span>
      ),
    },
  ];

  return (
    <Card title={t("products.accountMapping.title")} testId="account-mapping-card">
      <p className="mx-0 mt-0 mb-2.5 text-(--text-dim) text-[12px]">{t("products.accountMapping.subtitle")}</p>
      {list.isPending ? (
        <p className={dimText}>…</p>
      ) : (
        <div className="overflow-x-auto">
          {/* The card is half a row of the settings at a laptop's width: the headers wrap onto two
              lines and the cells are narrower than the lists', so the five types and their
              accounts fit the card instead of scrolling inside it. */}
          <DataTable
            rows={list.data ?? []}
            columns={columns}
            headClass={COMPACT_TH}
            cellClass={COMPACT_TD}
            rowKey={(row) => row.productType}
            rowTestId={() => "mapping-row"}
            rowData={(row) => ({ type: row.productType })}
          />
        </div>
      )}
      {editing && (
        <div data-testid="mapping-panel" className="pt-3 mt-3 gap-2.5 border-t border-t-(--border) flex flex-col">
          <div className="text-[13px] font-semibold">{`${typeLabel(editing.productType)} — ${t("products.accountMapping.override")}`}</div>
          <div className="gap-2.5 flex">
            {(
              [
                ["stock", "colStock"],
                ["expense", "colExpense"],
                ["income", "colIncome"],
              ] as const
            ).map(([field, label]) => (
              <label key={field} className="field">
                {t(`products.accountMapping.${label}`)}
                <input
                  className="input mono"
                  placeholder="—"
                  value={draft[field]}
                  onChange={(e) => setDraft((d) => ({ ...d, [field]: e.target.value }))}
                />
              </label>
            ))}
          </div>
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" onClick={() => setEditing(null)}>
              {t("shared.common.cancel")}
            </button>
            <button
              type="button"
              className="btn border-(--text) bg-(--text) text-(--bg-content)"
              disabled={save.isPending}
              onClick={() => save.mutate(editing)}
            >
              {t("products.accountMapping.override")}
            </button>
          </div>
        </div>
      )}
    </Card>
  );
}
