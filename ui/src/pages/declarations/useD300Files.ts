// The D300's files: the informative extract, the official file (asking before it files a
// period not over yet, and showing the validator's refusal with its "export anyway") and its
// preview in the XML viewer, with the adjustments typed on the page.

import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { adjustmentFigure, declaredRange, dukVerdict, officialFileName, openPeriodQuestion } from "../../lib/declarationRules";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction, openPath, saveDialog } from "../../lib/shell";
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
  // The period the user agreed to file before it ended ("from/to").
  const openConfirmed = useRef<string | null>(null);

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

  const exportOfficial = async (s: Submission, skipDukOverride: boolean) => {
    setLastSubmission(s);
    const period = declaredRange(s.tipDecont, year, month);
    const dest = await saveDialog({ title: t("declarations.dialogs.saveD300Official"), defaultPath: officialFileName(period), filters: XML_FILTER });
    if (!dest) return;
    // An export anyway after the validator's refusal keeps the user's yes to a period not over yet.
    await exportOfficialTo(dest, s, skipDukOverride, openConfirmed.current === `${period.from}/${period.to}`);
  };

  const exportOfficialTo = async (dest: string, s: Submission, skipDukOverride: boolean, confirmOpenPeriod: boolean) => {
    const period = declaredRange(s.tipDecont, year, month);
    setFlag({ official: true });
    try {
      const r = (await api.declarations.exportD300Official(
        companyId,
        period.from,
        period.to,
        dest,
        withAdjustments(s),
        skipDukOverride,
        confirmOpenPeriod,
      )) as ExportResult;
      if (!r.written) {
        // A period not over yet: the export asks before it files and locks it.
        const question = openPeriodQuestion(r.issues);
        if (question !== null) {
          setFlag({ official: false });
          if (await confirmAction(question, { title: t("declarations.dialogs.openPeriodTitle") })) {
            openConfirmed.current = `${period.from}/${period.to}`;
            await exportOfficialTo(dest, s, skipDukOverride, true);
          }
          return;
        }
        setDukIssues(r.issues);
        notify.error(t("declarations.notify.dukErrors"));
        return;
      }
      setDukIssues(null);
      const verdict = dukVerdict(r);
      notify.success(
        t(
          verdict === "valid"
            ? "declarations.notify.d300OfficialSavedDuk"
            : verdict === "errors"
              ? "declarations.notify.d300OfficialSavedDukErrors"
              : "declarations.notify.d300OfficialSavedNoDuk",
          { path: r.path },
        ),
      );
      openPath(r.path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("declarations.notify.exportD300OfficialFailed")));
    } finally {
      setFlag({ official: false });
    }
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
