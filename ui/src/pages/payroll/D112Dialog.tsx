// The D112 export dialog of a month: its preview, the rectifying flag and the file.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { CancelButton, Modal } from "../../components/kit";
import { api } from "../../lib/api";
import type { PreflightIssue } from "../../lib/api/payroll";
import { errorText, notify } from "../../lib/invoke";
import { exportAskingFirst } from "../../lib/declarationRules";
import { confirmAction, saveDialog } from "../../lib/shell";
import { useProposedCaen } from "../../lib/companyDefaults";
import { usePayrollConstants } from "../../lib/queries/payroll";
import { showXmlText } from "../../lib/xmlViewer";
import { d112FileName, isCaen, reusedConstantLines, reusedConstantsQuestion } from "./payrollRules";

// ---- the D112 dialog -------------------------------------------------------------------

export function D112Dialog(props: {
  companyId: string;
  year: number;
  month: number;
  monthLabel: string;
  activeCount: number;
  rectificative: boolean;
  onRectificative: (v: boolean) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [caen, setCaen] = useState("");
  useProposedCaen(props.companyId, caen, setCaen);
  const [busy, setBusy] = useState<"" | "preview" | "export">("");
  const [issues, setIssues] = useState<PreflightIssue[]>([]);
  const newModel = props.year > 2026 || (props.year === 2026 && props.month > 6);
  // The month's salary figures: a month past the constants table reuses the last ones, and the
  // export asks about them before the file is written.
  const constants = usePayrollConstants(props.year, props.month);
  const reused = reusedConstantLines(constants.data);

  const checkCaen = () => {
    if (isCaen(caen)) return true;
    notify.error(t("payroll.d112.invalidCaen"));
    return false;
  };
  const preview = async () => {
    if (!checkCaen()) return;
    setBusy("preview");
    try {
      const xml = await api.payroll.previewD112Xml(props.companyId, props.year, props.month, caen.trim(), props.rectificative);
      showXmlText(xml, d112FileName(props.year, props.month), { declKind: "D112" });
    } catch (e) {
      notify.error(errorText(e, t("payroll.d112.previewFailed")));
    } finally {
      setBusy("");
    }
  };
  const exportXml = async (override: boolean) => {
    if (!checkCaen()) return;
    const k = constants.data ?? (await api.payroll.constants(props.year, props.month).catch(() => null));
    const question = reusedConstantsQuestion(k, t("payroll.d112.reusedIntro", { month: props.monthLabel }), t("payroll.d112.reusedAsk"));
    if (question !== null) {
      const asked = await confirmAction(question, { title: t("payroll.d112.reusedTitle"), kind: "warning", confirmLabel: t("payroll.d112.reusedYes") });
      if (!asked) return;
    }
    if (newModel) notify.info(t("payroll.notify.newModelWarn", { month: props.monthLabel }));
    const path = await saveDialog({
      title: t("payroll.d112.saveTitle"),
      defaultPath: d112FileName(props.year, props.month),
      filters: [{ name: "XML", extensions: ["xml"] }],
    });
    if (!path) return;
    setBusy("export");
    try {
      // The file is recorded as filed and locks its month: before the month is over, the export asks
      // first, in its own words, and files once the user says yes.
      const r = await exportAskingFirst(
        (confirmOpenPeriod) =>
          api.payroll.exportD112Xml(props.companyId, props.year, props.month, caen.trim(), path, override, props.rectificative, confirmOpenPeriod),
        (question) =>
          confirmAction(question, {
            title: t("payroll.d112.confirmOpenMonthTitle"),
            kind: "warning",
            confirmLabel: t("payroll.d112.confirmOpenMonthYes"),
          }),
      );
      if (!r) return;
      if (!r.written) {
        setIssues(r.issues);
        notify.error(t("payroll.d112.dukErrors"));
        return;
      }
      setIssues([]);
      notify.success(
        t("payroll.notify.exported", { insured: t("payroll.d112.insured", { count: props.activeCount }) }),
      );
      props.onClose();
    } catch (e) {
      notify.error(errorText(e, t("payroll.notify.exportError")));
    } finally {
      setBusy("");
    }
  };
  // The kit's dialog: Escape closes it like its Cancel button, except while a file is being made.
  return (
    <Modal
      testId="d112-dialog"
      title={t("payroll.actions.exportD112")}
      subtitle={`${props.monthLabel} · ${newModel ? t("payroll.d112.subNew") : t("payroll.d112.subOld")}`}
      closeLabel={t("payroll.common.close")}
      width={560}
      busy={busy !== ""}
      onClose={props.onClose}
      bodyClassName="modal-body pt-3.5 gap-3 grid grid-cols-2"
      footer={
        <>
          <span className="flex-1 self-center text-[12px] text-(--text-dim)">{t("payroll.d112.foot")}</span>
          <CancelButton>{t("payroll.common.cancel")}</CancelButton>
          <button type="button" className="btn" disabled={busy !== ""} onClick={() => void preview()}>
            <Icon name="eye" />
            {busy === "preview" ? t("payroll.d112.previewing") : t("payroll.d112.previewXml")}
          </button>
          <button type="button" className="btn dark" disabled={busy !== ""} onClick={() => void exportXml(false)}>
            <Icon name="code" />
            {busy === "export" ? t("payroll.d112.exporting") : t("payroll.d112.generate")}
          </button>
        </>
      }
    >
        <label className="field flex flex-col gap-1 text-[13px]">
          <span>{t("payroll.d112.caen")} *</span>
          <input className="input" autoFocus value={caen} placeholder="6201" onChange={(e) => setCaen(e.target.value)} data-testid="d112-caen" />
          <small className="text-(--text-dim)">{t("payroll.d112.caenHint")}</small>
        </label>
        <label className="field flex flex-col gap-1 text-[13px]">
          <span>{t("payroll.d112.reportMonth")}</span>
          <input className="input" value={props.monthLabel} disabled />
        </label>
        {reused.length > 0 && (
          <div role="alert" className="col-span-2 banner warn" data-testid="d112-reused-constants">
            <Icon name="info" />
            <span className="banner-body text-[12.5px]">
              <b>{t("payroll.d112.reusedTitle")}</b>
              {reused.map((line) => (
                <span key={line} className="block">
                  {line}
                </span>
              ))}
            </span>
          </div>
        )}
        <label className="col-span-2 gap-2 flex items-start text-[13px]">
          <input type="checkbox" checked={props.rectificative} onChange={(e) => props.onRectificative(e.target.checked)} />
          <span>
            {t("payroll.d112.rectificative")}
            <small className="block text-(--text-dim)">{t("payroll.d112.rectificativeHint")}</small>
          </span>
        </label>
        {issues.length > 0 && (
          <div className="col-span-2" data-testid="d112-issues">
            <h4 className="m-0 mb-2 text-[13px] font-semibold">{t("payroll.d112.issuesTitle")}</h4>
            {issues.map((i, n) => (
              <div key={n} role="alert" className={`banner ${i.severity === "error" ? "danger" : "warn"} mb-2`}>
                <span className="banner-body text-[12.5px]">
                  <b>{i.message}</b>
                  {i.hint && <span className="block">{i.hint}</span>}
                </span>
              </div>
            ))}
            <button
              type="button"
              className="btn border-(--danger,#b91c1c) text-(--danger,#b91c1c)"
              disabled={busy !== ""}
              onClick={() => void exportXml(true)}
            >
              {t("payroll.d112.exportAnyway")}
            </button>
          </div>
        )}
    </Modal>
  );
}
