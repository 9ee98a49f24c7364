// The register of the company's filed declarations: each with the file it was filed with, kept
// by the program and saved again wherever the user asks, and deletable after a confirmation.

import { useTranslation } from "react-i18next";
import { DataTable, type Column } from "../../components/kit";
import { api } from "../../lib/api";
import { filingFileName, filingKindName, filingPeriodText } from "../../lib/declarationRules";
import { errorText, notify } from "../../lib/invoke";
import { useDeclarationsRefresh, useFilings } from "../../lib/queries/declarations";
import { confirmAction, saveDialog } from "../../lib/shell";
import type { Filing } from "./declarationParts";

export function FilingsCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refresh = useDeclarationsRefresh(companyId);
  const filings = useFilings(companyId);

  const deleteFiling = async (id: string) => {
    if (!(await confirmAction(t("declarations.filings.confirmDelete")))) return;
    try {
      await api.declarations.deleteFiling(id, companyId);
    } catch {
      notify.error(t("declarations.filings.deleteFailed"));
    }
    refresh.filings();
  };

  // The file as it was filed, written again where the user chooses (in a browser: downloaded).
  const saveFile = async (f: Filing) => {
    const dest = await saveDialog({ defaultPath: filingFileName(f.kind, f.period), filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!dest) return;
    try {
      const path = await api.declarations.exportFilingFile(f.id, companyId, dest);
      notify.success(t("declarations.filings.fileSaved", { path }));
    } catch (e) {
      notify.error(errorText(e, t("declarations.filings.fileSaveFailed")));
    }
  };

  const columns: Column<Filing>[] = [
    { key: "kind", header: t("declarations.filings.colKind"), cell: (f) => filingKindName(f.kind) },
    { key: "period", header: t("declarations.filings.colPeriod"), cell: (f) => filingPeriodText(f.period) },
    { key: "rectificative", header: t("declarations.filings.colRectificative"), cell: (f) => (f.isRectificative ? t("declarations.filings.rectificativeBadge") : "—") },
    { key: "status", header: t("declarations.filings.colStatus"), cell: (f) => t(`declarations.filings.status.${f.anafStatus}`, { defaultValue: f.anafStatus }) },
    { key: "filedAt", header: t("declarations.filings.colFiledAt"), cell: (f) => new Date(f.filedAt * 1000).toLocaleString("ro-RO") },
    {
      key: "file",
      header: t("declarations.filings.colFile"),
      cell: (f) =>
        f.filePath === null ? (
          "—"
        ) : f.fileMissing ? (
          <span className="chip" title={f.filePath} data-testid="filing-file-missing">
            {t("declarations.filings.fileMissing")}
          </span>
        ) : (
          <button type="button" className="btn" onClick={() => void saveFile(f)} data-testid="filing-save-file">
            {t("declarations.filings.saveFile")}
          </button>
        ),
    },
    {
      key: "delete",
      header: "",
      cell: (f) => (
        <button type="button" className="btn" onClick={() => void deleteFiling(f.id)}>
          {t("declarations.filings.delete")}
        </button>
      ),
    },
  ];

  return (
    <div className="card p-4" data-testid="filings">
      <strong className="block mb-2">{t("declarations.filings.title")}</strong>
      {(filings.data ?? []).length === 0 ? (
        <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.filings.empty")}</p>
      ) : (
        <DataTable rows={filings.data ?? []} columns={columns} rowKey={(f) => f.id} rowTestId={() => "filing-row"} />
      )}
    </div>
  );
}
