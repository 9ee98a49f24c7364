// The invoice template section of the settings page: preset, accent, notes and the
// two switches; a live imitation in a modal and the real demonstration PDF.

import { useQueries, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { openPdfViewer } from "../../lib/pdfFile";
import { queryKeys } from "../../lib/queryKeys";
import { Card, Dialog, SettingsRow, Switch } from "../../components/parts";
import {
  firstLines,
  FOOTER_MAX,
  HEADER_MAX,
  mockColours,
  mockDate,
  pickerColour,
  PRESETS,
  settingsToWrite,
  TEMPLATE_DEFAULTS,
  TEMPLATE_KEYS,
  valuesFromSettings,
  type TemplateValues,
} from "./templateLogic";
import type { Company } from "../../lib/api/types";

const FIELDS = Object.keys(TEMPLATE_KEYS) as (keyof TemplateValues)[];
const label = "mb-1 text-[13px] font-medium block";
const hint = "mx-0 mt-1 mb-0 text-[12px] text-(--text-dim)";

function useTemplateSettings(): TemplateValues | null {
  const results = useQueries({
    queries: FIELDS.map((f) => ({
      queryKey: queryKeys.settings.get(TEMPLATE_KEYS[f]),
      queryFn: () => api.settings.get(TEMPLATE_KEYS[f]),
      retry: false,
    })),
  });
  if (results.some((r) => r.isPending)) return null;
  const stored: Record<string, string | null | undefined> = {};
  FIELDS.forEach((f, i) => (stored[f] = results[i].isError ? undefined : (results[i].data as string | null)));
  return valuesFromSettings(stored);
}

export function InvoiceTemplateCard(props: { company: Company | null }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const stored = useTemplateSettings();
  const [values, setValues] = useState<TemplateValues>(TEMPLATE_DEFAULTS);
  const loaded = useRef(false);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [modalOpen, setModalOpen] = useState(false);
  const [generating, setGenerating] = useState(false);

  useEffect(() => {
    if (stored && !loaded.current) {
      loaded.current = true;
      setValues(stored);
    }
  }, [stored]);

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), 3000);
    return () => clearTimeout(timer);
  }, [saved]);

  const set = <K extends keyof TemplateValues>(key: K, value: TemplateValues[K]) => setValues((v) => ({ ...v, [key]: value }));

  const save = async (): Promise<boolean> => {
    setSaving(true);
    try {
      await Promise.all(settingsToWrite(values).map(([key, value]) => api.settings.set(key, value)));
      await Promise.all(FIELDS.map((f) => queryClient.invalidateQueries({ queryKey: queryKeys.settings.get(TEMPLATE_KEYS[f]) })));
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

function NoteField(props: {
  id: string;
  rows: number;
  max: number;
  value: string;
  onChange: (v: string) => void;
  texts: "header" | "footer";
}) {
  const { t } = useTranslation();
  return (
    <div>
      <label className={label} htmlFor={props.id}>
        {t(`invoiceTemplate.${props.texts}.label`)}
      </label>
      <textarea
        id={props.id}
        className="input px-2.5 py-2 h-auto resize-y"
        rows={props.rows}
        maxLength={props.max}
        value={props.value}
        placeholder={t(`invoiceTemplate.${props.texts}.ph`)}
        onChange={(e) => props.onChange(e.target.value)}
      />
      <p className={hint}>
        {t(`invoiceTemplate.${props.texts}.hint`)} · {props.value.length}/{props.max}
      </p>
    </div>
  );
}

/** The page's own drawing of the PDF, following the unsaved values. */
function TemplateMock(props: { values: TemplateValues; company: Company | null }) {
  const { t } = useTranslation();
  const m = (k: string) => t(`invoiceTemplate.modal.mock.${k}`);
  const colours = mockColours(props.values);
  const c = props.company;
  const header = firstLines(props.values.headerNote, 2);
  const footer = firstLines(props.values.footerNote, 3);
  const cui = c ? `${c.vatPayer ? "RO " : ""}${c.cui ?? ""}` : "RO 00000000";
  const identity = [cui, c?.registryNumber].filter(Boolean).join(" · ");
  const address = c ? [c.address, c.city].filter(Boolean).join(", ") : m("address");
  const rule = colours.rules ? `1px solid ${colours.accent}` : "1px solid #d4d4d8";
  const cell = "px-1 py-[3px] text-right";
  const cellLeft = "px-1 py-[3px] text-left";
  const heading = "pb-0.5 mt-2.5 font-semibold text-[11px]";
  // the headings take the template's colours
  const headingColours = { color: colours.heading, borderBottom: rule };

  return (
    <div
      data-testid="template-mock"
      className="p-6 bg-[#fff] text-[#1D1D1F] rounded-[6px] text-[11px] [box-shadow:0_1px_4px_rgba(0,0,0,.2)] [font-family:Inter,sans-serif]"
    >
      <div className="gap-4 flex justify-between">
        <div>
          <div className="font-bold text-[14px]">{c?.legalName ?? m("company")}</div>
          <div className="text-[#52525b]">{identity}</div>
          <div className="text-[#52525b]">{address}</div>
        </div>
        <div className="px-4 py-2.5 [border:1px_dashed_#a1a1aa] text-[#a1a1aa] self-start">{m("logo")}</div>
      </div>
      <div className="mt-3 text-[18px] font-bold" style={{ color: colours.title }}>
        {m("invoiceTitle")}{" "}
        <span className="text-[13px]">
          {m("no")} {c?.invoiceSeries || "FAC"}-DEMO-0001 · {mockDate(new Date())}
        </span>
      </div>
      {header && <div className="mt-1 whitespace-pre-line text-[#52525b]">{header}</div>}
      <div className={heading} style={headingColours}>{m("buyer")}</div>
      <div className="mt-[3px]">{m("buyerLine")}</div>
      <div className={heading} style={headingColours}>{m("items")}</div>
      <table className="mt-1 w-full border-collapse">
        <thead>
          <tr className="text-[#52525b]">
            <th className={cellLeft}>{m("name")}</th>
            <th className={cell}>{m("qty")}</th>
            <th className={cell}>{m("price")}</th>
            <th className={cell}>{m("vat")}</th>
            <th className={cell}>{m("amount")}</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td className={cellLeft}>{m("row1")}</td>
            <td className={cell}>10</td>
            <td className={cell}>100,00</td>
            <td className={cell}>21%</td>
            <td className={cell}>1.000,00</td>
          </tr>
          <tr>
            <td className={cellLeft}>{m("row2")}</td>
            <td className={cell}>5</td>
            <td className={cell}>40,00</td>
            <td className={cell}>11%</td>
            <td className={cell}>200,00</td>
          </tr>
        </tbody>
      </table>
      <div className="mt-2.5 gap-4 flex justify-between">
        <div>
          {props.values.showVatDetail && (
            <div data-testid="template-mock-vat">
              <div className="pb-0.5 mt-0 font-semibold text-[11px]" style={headingColours}>{m("vatDetail")}</div>
              <div>
                {m("rate")} 21% · {m("base")} 1.000,00 · {m("vat")} 210,00
              </div>
              <div>
                {m("rate")} 11% · {m("base")} 200,00 · {m("vat")} 22,00
              </div>
            </div>
          )}
        </div>
        <div className="text-right">
          <div>
            {m("subtotal")}: 1.200,00 RON
          </div>
          <div>
            {m("vat")}: 232,00 RON
          </div>
          <div className="font-bold text-[13px]">
            {m("total")}: 1.432,00 RON
          </div>
          {props.values.showWords && (
            <div data-testid="template-mock-words" className="text-[#52525b]">
              {m("words")}
            </div>
          )}
        </div>
      </div>
      {footer && <div className="pt-1.5 mt-3 border-t border-t-[#d4d4d8] whitespace-pre-line text-[#52525b]">{footer}</div>}
    </div>
  );
}
