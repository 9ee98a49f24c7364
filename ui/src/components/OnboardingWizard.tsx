// The first-run wizard: welcome, the user's company, the ANAF connection, the invoice
// numbering and a recap. The steps are in onboarding/; the wizard holds their state and
// does the saving.

import { available } from "../lib/later";
import { romaniaDay } from "../lib/format";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import type { AnafCompanyData } from "../lib/api/types";
import { errorText, notify } from "../lib/invoke";
import { readyNewCompany } from "../lib/companyDefaults";
import { registerFailureText } from "../lib/failureText";
import { useCompanyRefresh } from "../lib/queries/companies";
import { useAppStore } from "../lib/store";
import { Icon } from "./Icon";
import { companyFormError, companyInput, firstNumber, previewNumber, profileError, STEPS, type Form } from "./onboarding/rules";
import { CompanyStep, DoneStep, NumberingStep, SpvStep, WelcomeStep } from "./onboarding/steps";

export function OnboardingWizard({ onDone }: { onDone?: () => void } = {}) {
  const { t } = useTranslation();
  const refreshCompany = useCompanyRefresh();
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
    repLastName: "",
    repFirstName: "",
    repFunction: "",
    caen: "",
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
  const [nextNo, setNextNo] = useState("1");
  const [withYear, setWithYear] = useState(false);
  const [numberingError, setNumberingError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [finishing, setFinishing] = useState(false);
  const year = romaniaDay().year;
  const preview = previewNumber(series, nextNo, withYear, year);

  const set = <K extends keyof Form>(key: K, value: Form[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    setCompanyError(null);
  };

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
    } catch (error) {
      setLookupError(registerFailureText(error, "anaf", t));
    } finally {
      setLooking(false);
    }
  }

  async function saveCompany() {
    setCompanyError(null);
    if (created) return setStep(2);
    const problem = companyFormError(form) ?? profileError(form);
    if (problem) return setCompanyError(t(problem));
    const input = companyInput(form, lookup);
    setSaving(true);
    try {
      const company = await api.companies.create(input);
      const unready = await readyNewCompany(company.id);
      if (unready !== null) notify.warn(t("companies.form.notify.setupIncomplete", { error: errorText(unready) }));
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
    if (!created || !available("anaf_authorize")) return;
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
    const first = firstNumber(nextNo);
    if (first === null) return setNumberingError(t("onboarding.errors.firstNumberInvalid"));
    setSaving(true);
    try {
      await api.companies.update(created.id, { invoiceSeries: series.trim().toUpperCase() || "FAC", nextInvoiceNumber: first });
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
    await refreshCompany.list();
    onDone?.();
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
          {step === 0 && <WelcomeStep />}
          {step === 1 && (
            <CompanyStep
              form={form}
              set={set}
              lookup={lookup}
              looking={looking}
              lookupError={lookupError}
              companyError={companyError}
              showOptional={showOptional}
              onLookup={() => void runLookup()}
              onToggleOptional={() => setShowOptional((s) => !s)}
            />
          )}
          {step === 2 && <SpvStep connected={connected} authorizing={authorizing} anafError={anafError} onConnect={() => void connect()} onSkip={() => setStep(3)} />}
          {step === 3 && (
            <NumberingStep
              series={series}
              setSeries={setSeries}
              nextNo={nextNo}
              setNextNo={setNextNo}
              withYear={withYear}
              setWithYear={setWithYear}
              year={year}
              preview={preview}
              numberingError={numberingError}
            />
          )}
          {step === 4 && <DoneStep form={form} created={created} connected={connected} preview={preview} />}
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
