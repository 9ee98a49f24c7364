import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import { errorText, notify } from "../lib/invoke";
import { queryKeys } from "../lib/queryKeys";
import { useAppStore } from "../lib/store";
import { Icon } from "./Icon";
import type { AnafCompanyData, CreateCompanyInput } from "../lib/api/types";

const STEPS = ["welcome", "company", "anafSpv", "numbering", "done"] as const;

type Form = {
  cui: string;
  legalName: string;
  address: string;
  city: string;
  county: string;
  vatPayer: boolean;
  taxRegime: "micro" | "profit";
  email: string;
  phone: string;
  iban: string;
  bankName: string;
};

/** The first check of the company step that fails, as a translation key. */
export function companyFormError(form: Pick<Form, "cui" | "legalName" | "city" | "county" | "address">): string | null {
  if (!form.cui.trim()) return "onboarding.errors.cuiRequired";
  if (!form.legalName.trim()) return "onboarding.errors.nameRequired";
  if (!form.city.trim()) return "onboarding.errors.cityRequired";
  if (!form.county.trim()) return "onboarding.errors.countyRequired";
  if (!form.address.trim()) return "onboarding.errors.addressRequired";
  return null;
}

export function previewNumber(series: string, next: string, withYear: boolean, year: number): string {
  const s = series.trim().toUpperCase() || "FAC";
  const n = next.trim() || "0001";
  return withYear ? `${s}-${year}-${n}` : `${s}-${n}`;
}

export function OnboardingWizard() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const setActiveCompanyId = useAppStore((s) => s.setActiveCompanyId);
  const [step, setStep] = useState(0);
  const [form, setForm] = useState<Form>({
    cui: "",
    legalName: "",
    address: "",
    city: "",
    county: "",
    vatPayer: false,
    taxRegime: "micro",
    email: "",
    phone: "",
    iban: "",
    bankName: "",
  });
  const [lookup, setLookup] = useState<AnafCompanyData | null>(null);
  const [looking, setLooking] = useState(false);
  const [lookupError, setLookupError] = useState<string | null>(null);
  const [showOptional, setShowOptional] = useState(false);
  const [created, setCreated] = useState<{ id: string; legalName: string } | null>(null);
  const [companyError, setCompanyError] = useState<string | null>(null);
  const [authorizing, setAuthorizing] = useState(false);
  const [connected, setConnected] = useState(false);
  const [anafError, setAnafError] = useState<string | null>(null);
  const [series, setSeries] = useState("FAC");
  const [nextNo, setNextNo] = useState("0001");
  const [withYear, setWithYear] = useState(false);
  const [numberingError, setNumberingError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [finishing, setFinishing] = useState(false);
  const year = new Date().getFullYear();
  const preview = previewNumber(series, nextNo, withYear, year);

  const set = <K extends keyof Form>(key: K, value: Form[K]) => setForm((f) => ({ ...f, [key]: value }));

  async function runLookup() {
    const cui = form.cui.trim();
    if (!cui) return;
    setLookupError(null);
    setLooking(true);
    try {
      const answer = await api.companies.fetchAnafData(cui);
      setLookup(answer);
      setForm((f) => ({
        ...f,
        legalName: answer.legalName ?? f.legalName,
        address: answer.address ?? f.address,
        city: answer.city ?? f.city,
        county: (answer.county ?? "").slice(0, 2).toUpperCase(),
        vatPayer: Boolean(answer.vatPayer),
      }));
    } catch {
      setLookupError(t("onboarding.errors.cuiNotFound"));
    } finally {
      setLooking(false);
    }
  }

  async function saveCompany() {
    setCompanyError(null);
    if (created) return setStep(2);
    const problem = companyFormError(form);
    if (problem) return setCompanyError(t(problem));
    const input: CreateCompanyInput = {
      cui: form.cui.trim(),
      legalName: form.legalName.trim(),
      address: form.address.trim(),
      city: form.city.trim(),
      county: form.county.trim().toUpperCase(),
      invoiceSeries: "FAC",
      vatPayer: form.vatPayer,
      taxRegime: form.taxRegime,
    };
    for (const key of ["email", "phone", "iban", "bankName"] as const) {
      if (form[key].trim()) input[key] = form[key].trim();
    }
    setSaving(true);
    try {
      const company = await api.companies.create(input);
      setActiveCompanyId(company.id);
      setCreated({ id: company.id, legalName: company.legalName ?? input.legalName });
      setStep(2);
    } catch (error) {
      setCompanyError(errorText(error, t("onboarding.errors.unknown")));
    } finally {
      setSaving(false);
    }
  }

  async function connect() {
    if (!created) return;
    setAnafError(null);
    setAuthorizing(true);
    try {
      await api.anaf.authorize(created.id);
      const ok = (await api.anaf.isAuthenticated(created.id)) === true;
      setConnected(ok);
      if (!ok) setAnafError(t("onboarding.errors.spvIncomplete"));
    } catch (error) {
      setAnafError(errorText(error, t("onboarding.errors.spvFailed")));
    } finally {
      setAuthorizing(false);
    }
  }

  async function saveSeries() {
    setNumberingError(null);
    if (!created) return setStep(4);
    setSaving(true);
    try {
      await api.companies.update(created.id, { invoiceSeries: series.trim().toUpperCase() || "FAC" });
      void queryClient.invalidateQueries({ queryKey: queryKeys.companies.list() });
      setStep(4);
    } catch (error) {
      setNumberingError(errorText(error, t("onboarding.errors.serieSaveFailed")));
    } finally {
      setSaving(false);
    }
  }

  async function finish() {
    setFinishing(true);
    await api.settings.set("first_run_completed", "1");
    void queryClient.invalidateQueries({ queryKey: queryKeys.companies.list() });
  }

  function forward() {
    if (step === 0) setStep(1);
    else if (step === 1) void saveCompany();
    else if (step === 2) setStep(3);
    else if (step === 3) void saveSeries();
    else void finish().catch(() => undefined);
  }

  const busy = saving || finishing;
  const forwardLabel =
    step === 4
      ? finishing
        ? t("onboarding.nav.finishing")
        : t("onboarding.nav.enter")
      : saving
        ? t("onboarding.nav.saving")
        : step === 0
          ? t("onboarding.nav.start")
          : t("onboarding.nav.next");

  const field = (key: keyof Form, label: string, placeholder: string, extra: { maxLength?: number; upper?: boolean } = {}) => (
    <label className="field">
      <span>{t(label)}</span>
      <input
        className="input"
        value={form[key] as string}
        placeholder={placeholder}
        maxLength={extra.maxLength}
        style={extra.upper ? { textTransform: "uppercase" } : undefined}
        onChange={(e) => set(key, e.target.value as never)}
      />
    </label>
  );

  const choice = <V,>(value: V, options: [V, string][], onPick: (v: V) => void) => (
    <div className="choice">
      {options.map(([v, label]) => (
        <button key={String(v)} type="button" className={`choice-btn${v === value ? " on" : ""}`} onClick={() => onPick(v)}>
          {label}
        </button>
      ))}
    </div>
  );

  return (
    <div className="onboarding" data-testid="onboarding">
      <div className="card onboarding-card">
        <div className="onboarding-top">
          <span className="logo-tile small">T</span>
          <b>Tavorin</b>
          <div className="progress grow">
            {STEPS.map((s, i) => (
              <span key={s} className={`segment${i < step ? " done" : i === step ? " current" : ""}`} />
            ))}
          </div>
          <span className="dim">
            {t(`onboarding.kinds.${STEPS[step]}`)} {step + 1} / 5
          </span>
        </div>

        <div className="onboarding-body">
          {step === 0 && (
            <>
              <h1>{t("onboarding.welcome.title")}</h1>
              <p className="lead">{t("onboarding.welcome.lead")}</p>
              <p className="note">
                <Icon name="info" /> {t("onboarding.welcome.note")}
              </p>
            </>
          )}
          {step === 1 && (
            <>
              <h1>{t("onboarding.company.title")}</h1>
              <p className="lead">{t("onboarding.company.lead")}</p>
              <div className="row">
                {field("cui", "onboarding.company.cuiLabel", "ex. RO12345678")}
                <button type="button" className="btn" disabled={looking} onClick={() => void runLookup()}>
                  <Icon name="lens" /> {looking ? t("onboarding.company.searching") : t("onboarding.company.searchAnaf")}
                </button>
              </div>
              {lookup && (
                <div className="fetched">
                  <p>
                    <Icon name="check" /> {t("onboarding.company.fetched")}
                  </p>
                  <p className="dim">
                    {t("onboarding.company.cashVat")}: {lookup.cashVat ? t("onboarding.company.yes") : t("onboarding.company.no")}
                    {lookup.registryNumber && ` · ${t("onboarding.company.regCom")} ${lookup.registryNumber}`}
                  </p>
                </div>
              )}
              {field("legalName", "onboarding.company.nameLabel", "S.C. Exemplu S.R.L.")}
              {field("address", "onboarding.company.addressLabel", "Str. Exemplu nr. 1")}
              <div className="row">
                {field("city", "onboarding.company.cityLabel", "București")}
                {field("county", "onboarding.company.countyLabel", "B", { maxLength: 2, upper: true })}
              </div>
              <div className="field">
                <span>{t("onboarding.company.vatPayerLabel")}</span>
                {choice(form.vatPayer, [[false, t("onboarding.company.no")], [true, t("onboarding.company.yes")]], (v) => set("vatPayer", v))}
              </div>
              <div className="field">
                <span>{t("onboarding.company.regimeLabel")}</span>
                {choice<Form["taxRegime"]>(
                  form.taxRegime,
                  [
                    ["micro", t("onboarding.company.regimeMicro")],
                    ["profit", t("onboarding.company.regimeProfit")],
                  ],
                  (v) => set("taxRegime", v),
                )}
              </div>
              <button type="button" className="link" onClick={() => setShowOptional((s) => !s)}>
                {showOptional ? t("onboarding.company.hideOptional") : t("onboarding.company.showOptional")}
              </button>
              {showOptional && (
                <>
                  {field("email", "onboarding.company.emailLabel", "contact@exemplu.ro")}
                  {field("phone", "onboarding.company.phoneLabel", "+40 722 000 000")}
                  {field("iban", "onboarding.company.ibanLabel", "RO49AAAA…")}
                  {field("bankName", "onboarding.company.bankLabel", "Banca Transilvania")}
                </>
              )}
              {lookupError && <p className="error-line">{lookupError}</p>}
              {companyError && <p className="error-line">{companyError}</p>}
            </>
          )}
          {step === 2 && (
            <>
              <h1>{t("onboarding.spv.title")}</h1>
              <p className="lead">{t("onboarding.spv.lead")}</p>
              <div className="card row">
                <Icon name="shield" />
                <div className="grow">
                  <b>{t("onboarding.spv.cardTitle")}</b>
                  <div className="dim">{t(connected ? "onboarding.spv.connectedSub" : "onboarding.spv.disconnectedSub")}</div>
                </div>
                <span className="pill">{t(connected ? "onboarding.spv.connected" : "onboarding.spv.notConnected")}</span>
              </div>
              {!connected && (
                <button type="button" className="btn primary wide" disabled={authorizing} onClick={() => void connect()}>
                  <Icon name="extLink" /> {authorizing ? t("onboarding.spv.authorizing") : t("onboarding.spv.connect")}
                </button>
              )}
              {anafError && <p className="error-line">{anafError}</p>}
              <p className="note">{t("onboarding.spv.note")}</p>
              {!connected && (
                <button type="button" className="link" onClick={() => setStep(3)}>
                  {t("onboarding.spv.skip")}
                </button>
              )}
            </>
          )}
          {step === 3 && (
            <>
              <h1>{t("onboarding.serie.title")}</h1>
              <p className="lead">{t("onboarding.serie.lead")}</p>
              <div className="row">
                <label className="field">
                  <span>{t("onboarding.serie.serieLabel")}</span>
                  <input className="input" value={series} style={{ textTransform: "uppercase" }} onChange={(e) => setSeries(e.target.value)} />
                </label>
                <label className="field">
                  <span>{t("onboarding.serie.nextNoLabel")}</span>
                  <input
                    className="input"
                    value={nextNo}
                    onChange={(e) => setNextNo(e.target.value)}
                    onBlur={() => {
                      const v = nextNo.trim();
                      if (v !== "" && v !== "0001") notify.info(t("onboarding.notify.customStartNo"));
                    }}
                  />
                </label>
              </div>
              <div className="field">
                <span>{t("onboarding.serie.yearLabel")}</span>
                {choice(
                  withYear,
                  [
                    [true, t("onboarding.serie.yearYes", { year })],
                    [false, t("onboarding.serie.yearNo")],
                  ],
                  (v) => {
                    setWithYear(v);
                    if (v) notify.info(t("onboarding.notify.yearFormat"));
                  },
                )}
              </div>
              <p>
                {t("onboarding.serie.preview")}: <span className="mono">{preview}</span>
              </p>
              {numberingError && <p className="error-line">{numberingError}</p>}
            </>
          )}
          {step === 4 && (
            <>
              <div className="done-ring">
                <Icon name="check" size={28} />
              </div>
              <h1>{t("onboarding.doneStep.title")}</h1>
              <p className="lead">{t("onboarding.doneStep.lead")}</p>
              <dl className="recap">
                <dt>{t("onboarding.doneStep.company")}</dt>
                <dd>
                  {created?.legalName}
                  {form.cui.trim() && ` · ${form.cui.trim()}`}
                </dd>
                <dt>{t("onboarding.company.regimeLabel")}</dt>
                <dd>{t(form.taxRegime === "micro" ? "onboarding.doneStep.regimeMicro" : "onboarding.doneStep.regimeProfit")}</dd>
                <dt>{t("onboarding.doneStep.anafSpv")}</dt>
                <dd>{connected ? t("onboarding.spv.connected") : t("onboarding.doneStep.notConnectedSettings")}</dd>
                <dt>{t("onboarding.doneStep.serie")}</dt>
                <dd className="mono">{preview}</dd>
              </dl>
            </>
          )}
        </div>

        <div className="onboarding-foot">
          <button type="button" className="btn" disabled={step === 0 || step === 2 || busy} onClick={() => setStep((s) => s - 1)}>
            {t("onboarding.nav.back")}
          </button>
          <button type="button" className="btn primary" disabled={busy} onClick={forward}>
            {step === 4 && <Icon name="home" />} {forwardLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
