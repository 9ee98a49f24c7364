// The invoice template section of the settings page: preset, accent, notes and the
// two switches; a live imitation in a modal and the real demonstration PDF.

import { useQueries, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { openPdfViewer } from "../../lib/pdfFile";
import { queryKeys } from "../../lib/queryKeys";
import { Card, Dialog, SettingsRow, Switch } from "../parts";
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
const label: CSSProperties = { fontSize: 13, fontWeight: 500, display: "block", marginBottom: 4 };
const hint: CSSProperties = { fontSize: 12, color: "var(--text-dim)", margin: "4px 0 0" };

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
          <span style={{ fontWeight: 400, color: "var(--text-dim)", fontSize: 12 }}>· {t("invoiceTemplate.subtitle")}</span>
        </>
      }
      testId="invoice-template-card"
    >
      <div style={{ display: "grid", gap: 12 }}>
        <div>
          <label style={label} htmlFor="template-preset">
            {t("invoiceTemplate.preset.label")}
          </label>
          <select id="template-preset" className="input" value={values.preset} onChange={(e) => set("preset", e.target.value)}>
            {PRESETS.map((p) => (
              <option key={p} value={p}>
                {t(`invoiceTemplate.preset.${p}`)}
              </option>
            ))}
          </select>
          <p style={hint}>{t("invoiceTemplate.preset.hint")}</p>
        </div>
        <div>
          <label style={label} htmlFor="template-accent">
            {t("invoiceTemplate.accent.label")}
          </label>
          <div style={{ display: "flex", gap: 8 }}>
            <input
              type="color"
              title={t("invoiceTemplate.accent.pickerTitle")}
              aria-label={t("invoiceTemplate.accent.pickerTitle")}
              value={pickerColour(values.accent)}
              onChange={(e) => set("accent", e.target.value.toUpperCase())}
              style={{ width: 44, height: 34, padding: 2, border: "1px solid var(--input-border)", borderRadius: 8, background: "var(--input-bg)" }}
            />
            <input
              id="template-accent"
              className="input mono"
              placeholder="#000000"
              value={values.accent}
              onChange={(e) => set("accent", e.target.value)}
            />
          </div>
          <p style={hint}>{t("invoiceTemplate.accent.hint")}</p>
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
        <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
          {saveButton}
          <button type="button" className="btn" onClick={() => setModalOpen(true)} data-testid="template-preview">
            {t("invoiceTemplate.preview")}
          </button>
          {saved && (
            <span role="status" style={{ fontSize: 13, color: "var(--accent-green)" }}>
              {t("invoiceTemplate.common.saved")}
            </span>
          )}
        </div>
      </div>
      {modalOpen && (
        <Dialog width={760} label={t("invoiceTemplate.modal.title")} onClose={() => setModalOpen(false)}>
          <div style={{ display: "flex", alignItems: "baseline", gap: 8 }}>
            <h3 style={{ margin: 0, fontSize: 15 }}>{t("invoiceTemplate.modal.title")}</h3>
            <span style={{ fontSize: 12, color: "var(--text-dim)" }}>{t("invoiceTemplate.modal.live")}</span>
          </div>
          <TemplateMock values={values} company={props.company} />
          <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
            <span style={{ flex: 1, fontSize: 12, color: "var(--text-dim)" }}>{t("invoiceTemplate.modal.liveNote")}</span>
            <button
              type="button"
              className="btn"
              title={t("invoiceTemplate.modal.openRealTitle")}
              disabled={!props.company || generating}
              style={{ opacity: !props.company || generating ? 0.5 : 1 }}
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
      <label style={label} htmlFor={props.id}>
        {t(`invoiceTemplate.${props.texts}.label`)}
      </label>
      <textarea
        id={props.id}
        className="input"
        rows={props.rows}
        maxLength={props.max}
        value={props.value}
        placeholder={t(`invoiceTemplate.${props.texts}.ph`)}
        onChange={(e) => props.onChange(e.target.value)}
        style={{ height: "auto", padding: "8px 10px", resize: "vertical" }}
      />
      <p style={hint}>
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
  const cell: CSSProperties = { padding: "3px 4px", textAlign: "right" };
  const heading: CSSProperties = { color: colours.heading, fontWeight: 600, fontSize: 11, marginTop: 10, paddingBottom: 2, borderBottom: rule };

  return (
    <div
      data-testid="template-mock"
      style={{ background: "#fff", color: "#1D1D1F", borderRadius: 6, padding: 24, fontSize: 11, boxShadow: "0 1px 4px rgba(0,0,0,.2)", fontFamily: "Inter, sans-serif" }}
    >
      <div style={{ display: "flex", justifyContent: "space-between", gap: 16 }}>
        <div>
          <div style={{ fontWeight: 700, fontSize: 14 }}>{c?.legalName ?? m("company")}</div>
          <div style={{ color: "#52525b" }}>{identity}</div>
          <div style={{ color: "#52525b" }}>{address}</div>
        </div>
        <div style={{ border: "1px dashed #a1a1aa", padding: "10px 16px", color: "#a1a1aa", alignSelf: "flex-start" }}>{m("logo")}</div>
      </div>
      <div style={{ marginTop: 12, fontSize: 18, fontWeight: 700, color: colours.title }}>
        {m("invoiceTitle")}{" "}
        <span style={{ fontSize: 13 }}>
          {m("no")} {c?.invoiceSeries || "FAC"}-DEMO-0001 · {mockDate(new Date())}
        </span>
      </div>
      {header && <div style={{ whiteSpace: "pre-line", color: "#52525b", marginTop: 4 }}>{header}</div>}
      <div style={heading}>{m("buyer")}</div>
      <div style={{ marginTop: 3 }}>{m("buyerLine")}</div>
      <div style={heading}>{m("items")}</div>
      <table style={{ width: "100%", borderCollapse: "collapse", marginTop: 4 }}>
        <thead>
          <tr style={{ color: "#52525b" }}>
            <th style={{ ...cell, textAlign: "left" }}>{m("name")}</th>
            <th style={cell}>{m("qty")}</th>
            <th style={cell}>{m("price")}</th>
            <th style={cell}>{m("vat")}</th>
            <th style={cell}>{m("amount")}</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td style={{ ...cell, textAlign: "left" }}>{m("row1")}</td>
            <td style={cell}>10</td>
            <td style={cell}>100,00</td>
            <td style={cell}>21%</td>
            <td style={cell}>1.000,00</td>
          </tr>
          <tr>
            <td style={{ ...cell, textAlign: "left" }}>{m("row2")}</td>
            <td style={cell}>5</td>
            <td style={cell}>40,00</td>
            <td style={cell}>11%</td>
            <td style={cell}>200,00</td>
          </tr>
        </tbody>
      </table>
      <div style={{ display: "flex", justifyContent: "space-between", gap: 16, marginTop: 10 }}>
        <div>
          {props.values.showVatDetail && (
            <div data-testid="template-mock-vat">
              <div style={{ ...heading, marginTop: 0 }}>{m("vatDetail")}</div>
              <div>
                {m("rate")} 21% · {m("base")} 1.000,00 · {m("vat")} 210,00
              </div>
              <div>
                {m("rate")} 11% · {m("base")} 200,00 · {m("vat")} 22,00
              </div>
            </div>
          )}
        </div>
        <div style={{ textAlign: "right" }}>
          <div>
            {m("subtotal")}: 1.200,00 RON
          </div>
          <div>
            {m("vat")}: 232,00 RON
          </div>
          <div style={{ fontWeight: 700, fontSize: 13 }}>
            {m("total")}: 1.432,00 RON
          </div>
          {props.values.showWords && (
            <div data-testid="template-mock-words" style={{ color: "#52525b" }}>
              {m("words")}
            </div>
          )}
        </div>
      </div>
      {footer && <div style={{ whiteSpace: "pre-line", borderTop: "1px solid #d4d4d8", marginTop: 12, paddingTop: 6, color: "#52525b" }}>{footer}</div>}
    </div>
  );
}
