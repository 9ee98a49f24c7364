// The invoice template section of the settings page: preset, accent, notes and the
// two switches; a live imitation in a modal and the real demonstration PDF.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { openPdfViewer } from "../../lib/pdfFile";
import { Card, Dialog, SettingsRow, Switch } from "../../components/parts";
import { FOOTER_MAX, HEADER_MAX, pickerColour, PRESETS, settingsToWrite, TEMPLATE_DEFAULTS, TEMPLATE_KEYS, valuesFromSettings, type TemplateValues } from "./templateLogic";
import type { Company } from "../../lib/api/types";
import { NoteField, TemplateMock } from "./TemplateMock";
import { label, hint } from "./templateParts";
import { useSettingsRefresh, useSettingValues } from "../../lib/queries/settings";

const FIELDS = Object.keys(TEMPLATE_KEYS) as (keyof TemplateValues)[];
function useTemplateSettings(): TemplateValues | null {
  const results = useSettingValues(FIELDS.map((f) => TEMPLATE_KEYS[f]), { retry: false });
  if (results.some((r) => r.isPending)) return null;
  const stored: Record<string, string | null | undefined> = {};
  FIELDS.forEach((f, i) => (stored[f] = results[i].isError ? undefined : (results[i].data as string | null)));
  return valuesFromSettings(stored);
}

export function InvoiceTemplateCard(props: { company: Company | null }) {
  const { t } = useTranslation();
  const refreshSettings = useSettingsRefresh();
  const stored = useTemplateSettings();
  const [values, setValues] = useState<TemplateValues>(TEMPLATE_DEFAULTS);
  const loaded = useRef(false);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [modalOpen, setModalOpen] = useState(false);
  const [generating, setGenerating] = useState(false);

  // What the user changed before the stored template arrived stays as typed: the stored values
  // fill only the fields left alone (a choice made at once was otherwise undone by the load).
  const touched = useRef(new Set<keyof TemplateValues>());
  useEffect(() => {
    if (stored && !loaded.current) {
      loaded.current = true;
      setValues((typed) => {
        const merged: Record<string, unknown> = { ...stored };
        for (const key of touched.current) merged[key] = typed[key];
        return merged as TemplateValues;
      });
    }
  }, [stored]);

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), 3000);
    return () => clearTimeout(timer);
  }, [saved]);

  const set = <K extends keyof TemplateValues>(key: K, value: TemplateValues[K]) => {
    touched.current.add(key);
    setValues((v) => ({ ...v, [key]: value }));
  };

  const save = async (): Promise<boolean> => {
    setSaving(true);
    try {
      await Promise.all(settingsToWrite(values).map(([key, value]) => api.settings.set(key, value)));
      await refreshSettings.settings(FIELDS.map((f) => TEMPLATE_KEYS[f]));
      setSaved(true);
      return true;
    } catch (error) {
      notify.error(errorText(error, t("invoiceTemplate.notify.templateSaveError")));
      return false;
    } finally {
      setSaving(false);
    }
  };

  const openReal = async () => {
    if (!props.company) {
      notify.warn(t("invoiceTemplate.notify.selectCompany"));
      return;
    }
    setGenerating(true);
    try {
      const path = await api.ubl.previewInvoiceTemplate(props.company.id, {
        preset: values.preset,
        accentHex: values.accent,
        headerNote: values.headerNote,
        footerNote: values.footerNote,
        showWords: values.showWords,
        showVatDetail: values.showVatDetail,
      });
      await openPdfViewer(path, `${t("shared.pdfViewer.previewTitle")}.pdf`);
    } catch (error) {
      notify.error(errorText(error, t("invoiceTemplate.notify.previewFailed")));
    } finally {
      setGenerating(false);
    }
  };

  const saveButton = (
    <button type="button" className="btn primary" disabled={saving} onClick={() => void save()} data-testid="template-save">
      {saving ? t("invoiceTemplate.common.saving") : t("invoiceTemplate.save")}
    </button>
  );

  return (
    <Card
      title={
        <>
          {t("invoiceTemplate.title")}{" "}
          <span className="font-normal text-(--text-dim) text-[12px]">· {t("invoiceTemplate.subtitle")}</span>
        </>
      }
      testId="invoice-template-card"
    >
      <div className="gap-3 grid">
        <div>
          <label className={label} htmlFor="template-preset">
            {t("invoiceTemplate.preset.label")}
          </label>
          <select id="template-preset" className="input" value={values.preset} onChange={(e) => set("preset", e.target.value)}>
            {PRESETS.map((p) => (
              <option key={p} value={p}>
                {t(`invoiceTemplate.preset.${p}`)}
              </option>
            ))}
          </select>
          <p className={hint}>{t("invoiceTemplate.preset.hint")}</p>
        </div>
        <div>
          <label className={label} htmlFor="template-accent">
            {t("invoiceTemplate.accent.label")}
          </label>
          <div className="gap-2 flex">
            <input
              type="color"
              title={t("invoiceTemplate.accent.pickerTitle")}
              aria-label={t("invoiceTemplate.accent.pickerTitle")}
              value={pickerColour(values.accent)}
              onChange={(e) => set("accent", e.target.value.toUpperCase())}
              className="p-0.5 border border-(--input-border) w-[44px] h-[34px] rounded-[8px] bg-(--input-bg)"
            />
            <input
              id="template-accent"
              className="input mono"
              placeholder="#000000"
              value={values.accent}
              onChange={(e) => set("accent", e.target.value)}
            />
          </div>
          <p className={hint}>{t("invoiceTemplate.accent.hint")}</p>
        </div>
        <NoteField
          id="template-header"
          rows={2}
          max={HEADER_MAX}
          value={values.headerNote}
          onChange={(v) => set("headerNote", v)}
          texts="header"
        />
        <NoteField
          id="template-footer"
          rows={3}
          max={FOOTER_MAX}
          value={values.footerNote}
          onChange={(v) => set("footerNote", v)}
          texts="footer"
        />
        <div>
          <SettingsRow title={t("invoiceTemplate.words.title")} description={t("invoiceTemplate.words.desc")}>
            <Switch on={values.showWords} label={t("invoiceTemplate.words.title")} onToggle={() => set("showWords", !values.showWords)} />
          </SettingsRow>
          <SettingsRow title={t("invoiceTemplate.vatDetail.title")} description={t("invoiceTemplate.vatDetail.desc")}>
            <Switch
              on={values.showVatDetail}
              label={t("invoiceTemplate.vatDetail.title")}
              onToggle={() => set("showVatDetail", !values.showVatDetail)}
            />
          </SettingsRow>
        </div>
        <div className="gap-2 flex items-center">
          {saveButton}
          <button type="button" className="btn" onClick={() => setModalOpen(true)} data-testid="template-preview">
            {t("invoiceTemplate.preview")}
          </button>
          {saved && (
            <span role="status" className="text-[13px] text-(--accent-green)">
              {t("invoiceTemplate.common.saved")}
            </span>
          )}
        </div>
      </div>
      {modalOpen && (
        <Dialog width={760} label={t("invoiceTemplate.modal.title")} onClose={() => setModalOpen(false)}>
          <div className="gap-2 flex items-baseline">
            <h3 className="m-0 text-[15px]">{t("invoiceTemplate.modal.title")}</h3>
            <span className="text-[12px] text-(--text-dim)">{t("invoiceTemplate.modal.live")}</span>
          </div>
          <TemplateMock values={values} company={props.company} />
          <div className="gap-2 flex items-center">
            <span className="flex-1 text-[12px] text-(--text-dim)">{t("invoiceTemplate.modal.liveNote")}</span>
            <button
              type="button"
              className={`btn ${!props.company || generating ? "opacity-50" : "opacity-100"}`}
              title={t("invoiceTemplate.modal.openRealTitle")}
              disabled={!props.company || generating}
              onClick={() => void openReal()}
              data-testid="template-open-real"
            >
              {generating ? t("invoiceTemplate.modal.generating") : t("invoiceTemplate.modal.openReal")}
            </button>
            <button type="button" className="btn" onClick={() => setModalOpen(false)}>
              {t("invoiceTemplate.common.close")}
            </button>
            <button
              type="button"
              className="btn primary"
              disabled={saving}
              onClick={() => void save().then((ok) => ok && setModalOpen(false))}
            >
              {t("invoiceTemplate.modal.saveTemplate")}
            </button>
          </div>
        </Dialog>
      )}
    </Card>
  );
}
