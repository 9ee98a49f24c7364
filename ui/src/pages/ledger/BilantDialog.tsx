// The dialog of the year's financial statements: the CAEN code (proposed from the company),
// the average number of employees, the form (chosen from the figures, or by hand) and the
// prior year's form; it previews the statement's XML in the viewer or exports it to a file.

import { useState } from "react";
import { Trans, useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { Modal } from "../../components/kit";
import { NumberInput } from "../../components/NumberInput";
import { dimText } from "../../components/parts";
import { api } from "../../lib/api";
import type { BilantForm } from "../../lib/api/accounting";
import { useProposedCaen } from "../../lib/companyDefaults";
import { errorText, notify } from "../../lib/invoke";
import { saveDialog } from "../../lib/shell";
import { showXmlText } from "../../lib/xmlViewer";
import { bilantDialogValues, bilantEmployeesReadable, bilantFileName, type BilantDialogInput } from "./ledgerRules";

const FORMS: { value: BilantForm; label: string }[] = [
  { value: "UU", label: "gl.modal.formMicro" },
  { value: "BS", label: "gl.modal.formSmall" },
  { value: "BL", label: "gl.modal.formLarge" },
];

export function BilantDialog({ companyId, year, onClose }: { companyId: string; year: number; onClose: () => void }) {
  const { t } = useTranslation();
  const [input, setInput] = useState<BilantDialogInput>({ caen: "", employees: "", form: "auto", prior: "" });
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);
  const busy = exporting || previewing;
  const set = (change: Partial<BilantDialogInput>) => setInput((v) => ({ ...v, ...change }));
  useProposedCaen(companyId, input.caen, (caen) => set({ caen }));
  const tryClose = () => {
    if (!exporting) onClose();
  };

  // The values both commands take, or null (and the toast) when the CAEN is not four digits.
  const values = () => {
    const v = bilantDialogValues(input);
    if (!v) notify.error(t("gl.modal.caenInvalid"));
    else if (!bilantEmployeesReadable(input)) {
      notify.error(t("gl.modal.empInvalid"));
      return null;
    }
    return v;
  };

  const preview = async () => {
    if (busy) return;
    const v = values();
    if (!v) return;
    setPreviewing(true);
    try {
      const xml = await api.gl.previewBilantXml(companyId, year, v.caen, v.avgEmployees, v.formOverride, v.priorYearForm);
      showXmlText(xml, bilantFileName(year));
    } catch (error) {
      notify.error(errorText(error, t("gl.bilant.previewFailed")));
    } finally {
      setPreviewing(false);
    }
  };

  const generate = async () => {
    if (busy) return;
    const v = values();
    if (!v) return;
    setExporting(true);
    try {
      const path = await saveDialog({ title: t("gl.export.saveTitle"), defaultPath: bilantFileName(year), filters: [{ name: "XML", extensions: ["xml"] }] });
      if (path === null) return;
      await api.gl.exportBilantXml(companyId, year, v.caen, v.avgEmployees, v.formOverride, v.priorYearForm, path);
      notify.success(t("gl.notify.exportOk"));
      onClose();
    } catch (error) {
      notify.error(errorText(error, t("gl.notify.exportError")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Modal head={false} label={t("gl.modal.title", { year })} testId="bilant-dialog" width={620} className="max-h-[90vh]" busy={exporting} onClose={tryClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2 id="bilant-dialog-title">{t("gl.modal.title", { year })}</h2>
            <p className={`${dimText} mt-0.5`}>{t("gl.modal.subtitle")}</p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("gl.modal.close")} title={t("gl.modal.close")} disabled={exporting} onClick={tryClose}>
            <Icon name="xMark" />
          </button>
        </div>
        <div className="modal-body pt-3.5 gap-3.5 flex flex-col">
          <Banner variant="info">
            <Trans i18nKey="gl.modal.banner" components={{ b: <b /> }} />
          </Banner>
          <div className="gap-3 grid grid-cols-[repeat(auto-fit,minmax(220px,1fr))]">
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>
                {t("gl.modal.caenLabel")} <span className="text-(--danger)">*</span>
              </span>
              <input className="input mono" autoFocus placeholder="6201" value={input.caen} onChange={(e) => set({ caen: e.target.value })} data-testid="bilant-caen" />
              <span className="text-[11.5px] text-(--text-dim)">{t("gl.modal.caenHint")}</span>
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.modal.empLabel")}</span>
              <NumberInput
                className="input mono"
                allowNegative={false}
                placeholder={t("gl.modal.empPlaceholder")}
                value={input.employees}
                onChange={(v) => set({ employees: v ?? "x" })}
                data-testid="bilant-employees"
              />
              <span className="text-[11.5px] text-(--text-dim)">{t("gl.modal.empHint")}</span>
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.modal.formLabel")}</span>
              <select className="input" value={input.form} onChange={(e) => set({ form: e.target.value as BilantDialogInput["form"] })} data-testid="bilant-form">
                <option value="auto">{t("gl.modal.formAuto")}</option>
                {FORMS.map((f) => (
                  <option key={f.value} value={f.value}>
                    {t(f.label)}
                  </option>
                ))}
              </select>
            </label>
            <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
              <span>{t("gl.modal.priorLabel", { year: year - 1 })}</span>
              <select className="input" value={input.prior} onChange={(e) => set({ prior: e.target.value as BilantDialogInput["prior"] })} data-testid="bilant-prior">
                <option value="">{t("gl.modal.priorUnknown")}</option>
                {FORMS.map((f) => (
                  <option key={f.value} value={f.value}>
                    {t(f.label)}
                  </option>
                ))}
              </select>
              <span className="text-[11.5px] text-(--text-dim)">{t("gl.modal.priorHint")}</span>
            </label>
          </div>
        </div>
        <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex items-center flex-wrap">
          <span className={`${dimText} text-[12px] flex-1`}>{t("gl.modal.footNote")}</span>
          <button type="button" className="btn" disabled={busy} onClick={tryClose}>
            {t("gl.modal.cancel")}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={preview} data-testid="bilant-preview">
            <Icon name="eye" size={14} /> {previewing ? t("gl.bilant.previewing") : t("gl.bilant.previewXml")}
          </button>
          <button type="button" className="btn primary" disabled={busy} onClick={generate} data-testid="bilant-export">
            <Icon name="dl" size={14} /> {exporting ? t("gl.modal.exporting") : t("gl.modal.generate")}
          </button>
        </div>
    </Modal>
  );
}
