// The D300's files: the informative extract, the official file (asking before it files a
// period not over yet, and showing the validator's refusal with its "export anyway") and its
// preview in the XML viewer, with the adjustments typed on the page.

import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { adjustmentFigure, declaredRange, officialFileName } from "../../lib/declarationRules";
import { errorText, notify } from "../../lib/invoke";
import { useDeclarationsRefresh } from "../../lib/queries/declarations";
import { openPath, saveDialog } from "../../lib/shell";
import { useOfficialExport } from "../../lib/useOfficialExport";
import { showXmlText } from "../../lib/xmlViewer";
import { XML_FILTER, type ExportResult, type Issue, type Submission } from "./declarationParts";

export type Busy = { computing: boolean; extract: boolean; official: boolean; previewing: boolean };
export type Adjustments = { cb: string; cv: string; db: string; dv: string };

export function useD300Files(props: {
  companyId: string;
  year: number;
  month: number;
  range: { from: string; to: string };
  manualDeductible: string;
  reg: Adjustments;
  hasData: boolean;
  setFlag: (patch: Partial<Busy>) => void;
  setDukIssues: (issues: Issue[] | null) => void;
  setLastSubmission: (s: Submission) => void;
}) {
  const { t } = useTranslation();
  const { companyId, year, month, range, manualDeductible, reg, hasData, setFlag, setDukIssues, setLastSubmission } = props;
  const refresh = useDeclarationsRefresh(companyId);
  const exportExtract = async () => {
    if (!hasData) {
      notify.info(t("declarations.notify.noExportData"));
      return;
    }
    const dest = await saveDialog({ title: t("declarations.dialogs.saveD300"), defaultPath: `d300-${range.from}-${range.to}.xml`, filters: XML_FILTER });
    if (!dest) return;
    setFlag({ extract: true });
    try {
      const path = (await api.declarations.export(companyId, range.from, range.to, dest, manualDeductible)) as string;
      notify.success(t("declarations.notify.d300Saved", { path }));
      openPath(path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("declarations.notify.exportD300Failed")));
    } finally {
      setFlag({ extract: false });
    }
  };

  const withAdjustments = (s: Submission) => ({
    ...s,
    regColectataBaza: adjustmentFigure(reg.cb),
    regColectataTva: adjustmentFigure(reg.cv),
    regDedusaBaza: adjustmentFigure(reg.db),
    regDedusaTva: adjustmentFigure(reg.dv),
  });

  const exportOfficialFile = useOfficialExport<Submission, Issue>({
    period: (s) => declaredRange(s.tipDecont, year, month),
    saveTitle: t("declarations.dialogs.saveD300Official"),
    fileName: officialFileName,
    send: async (period, dest, s, skipDukOverride, confirmOpenPeriod) =>
      (await api.declarations.exportD300Official(companyId, period.from, period.to, dest, withAdjustments(s), skipDukOverride, confirmOpenPeriod)) as ExportResult,
    setBusy: (official) => setFlag({ official }),
    showIssues: setDukIssues,
    keys: {
      refused: "declarations.notify.dukErrors",
      valid: "declarations.notify.d300OfficialSavedDuk",
      errors: "declarations.notify.d300OfficialSavedDukErrors",
      absent: "declarations.notify.d300OfficialSavedNoDuk",
      failed: "declarations.notify.exportD300OfficialFailed",
    },
  });

  const exportOfficial = async (s: Submission, skipDukOverride: boolean) => {
    setLastSubmission(s);
    await exportOfficialFile(s, skipDukOverride);
    // A file written is filed: the history and the card's state read it at once.
    refresh.filings();
  };

  const preview = async (s: Submission) => {
    setLastSubmission(s);
    setFlag({ previewing: true });
    const period = declaredRange(s.tipDecont, year, month);
    try {
      const xml = (await api.declarations.previewD300Xml(companyId, period.from, period.to, withAdjustments(s))) as string;
      showXmlText(xml, officialFileName(period), { declKind: "D300" });
    } catch (e) {
      notify.error(errorText(e, t("declarations.cards.d300.previewFailed")));
    } finally {
      setFlag({ previewing: false });
    }
  };

  return { exportExtract, exportOfficial, preview };
}
