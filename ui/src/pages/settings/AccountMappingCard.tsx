// The ledger accounts of each product type for the active company: the built-in
// defaults, or the company's override of a type, which can be set and reset here.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { AccountMappingInput, AccountMappingView } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { Card, dimText, tableStyle, tdStyle, thStyle } from "../parts";

// Text buttons, so that the five account columns keep their room in a narrow card.
const actionStyle: CSSProperties = {
  border: 0,
  background: "none",
  padding: "2px 0",
  font: "inherit",
  fontSize: 12,
  fontWeight: 600,
  textAlign: "right",
  cursor: "pointer",
  maxWidth: 96,
};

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
  const queryClient = useQueryClient();
  const key = queryKeys.accountMapping.list(companyId);
  const list = useQuery({ queryKey: key, queryFn: () => api.accountMapping.list(companyId) });
  const [editing, setEditing] = useState<AccountMappingView | null>(null);
  const [draft, setDraft] = useState<Draft>({ stock: "", expense: "", income: "" });
  const reload = () => void queryClient.invalidateQueries({ queryKey: key });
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

  return (
    <Card title={t("products.accountMapping.title")} testId="account-mapping-card">
      <p style={{ ...dimText, fontSize: 12, marginBottom: 10 }}>{t("products.accountMapping.subtitle")}</p>
      {list.isPending ? (
        <p style={dimText}>…</p>
      ) : (
        <div style={{ overflowX: "auto" }}>
          <table style={tableStyle}>
            <thead>
              <tr>
                <th style={thStyle}>{t("products.accountMapping.colType")}</th>
                <th style={thStyle}>{t("products.accountMapping.colStock")}</th>
                <th style={thStyle}>{t("products.accountMapping.colExpense")}</th>
                <th style={thStyle}>{t("products.accountMapping.colIncome")}</th>
                <th style={thStyle}>{t("products.accountMapping.colUsesStock")}</th>
                <th style={thStyle} />
              </tr>
            </thead>
            <tbody>
              {(list.data ?? []).map((row) => (
                <tr key={row.productType} data-testid="mapping-row" data-type={row.productType}>
                  <td style={tdStyle}>
                    <span style={{ display: "inline-flex", alignItems: "center", gap: 6, flexWrap: "wrap" }}>
                      {typeLabel(row.productType)}
                      {row.isOverride && (
                        <span
                          data-testid="override-chip"
                          style={{
                            fontSize: 10.5,
                            fontWeight: 600,
                            padding: "0 6px",
                            borderRadius: 999,
                            lineHeight: "17px",
                            color: "var(--accent)",
                            background: "color-mix(in srgb, var(--accent) 12%, transparent)",
                          }}
                        >
                          {t("products.accountMapping.overrideLabel")}
                        </span>
                      )}
                    </span>
                  </td>
                  <td style={tdStyle} className="mono">
                    {account(row.stockAccount)}
                  </td>
                  <td style={tdStyle} className="mono">
                    {account(row.expenseAccount)}
                  </td>
                  <td style={tdStyle} className="mono">
                    {account(row.incomeAccount)}
                  </td>
                  <td style={tdStyle}>{row.usesStock ? t("products.accountMapping.yes") : t("products.accountMapping.no")}</td>
                  <td style={{ ...tdStyle, textAlign: "right" }}>
                    <span style={{ display: "inline-flex", flexDirection: "column", alignItems: "flex-end", gap: 4 }}>
                      <button type="button" style={{ ...actionStyle, color: "var(--accent)" }} onClick={() => open(row)}>
                        {t("products.accountMapping.override")}
                      </button>
                      {row.isOverride && (
                        <button
                          type="button"
                          style={{ ...actionStyle, color: "var(--danger)" }}
                          disabled={reset.isPending}
                          onClick={() => reset.mutate(row.productType)}
                        >
                          {t("products.accountMapping.reset")}
                        </button>
                      )}
                    </span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {editing && (
        <div data-testid="mapping-panel" style={{ marginTop: 12, paddingTop: 12, borderTop: "1px solid var(--border)", display: "flex", flexDirection: "column", gap: 10 }}>
          <div style={{ fontSize: 13, fontWeight: 600 }}>{`${typeLabel(editing.productType)} — ${t("products.accountMapping.override")}`}</div>
          <div style={{ display: "flex", gap: 10 }}>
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
          <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
            <button type="button" className="btn" onClick={() => setEditing(null)}>
              {t("shared.common.cancel")}
            </button>
            <button
              type="button"
              className="btn"
              style={{ background: "var(--text)", color: "var(--bg-content)", borderColor: "var(--text)" }}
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
