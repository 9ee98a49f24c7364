// The five steps of the first-run wizard: welcome, the company, the ANAF connection, the
// invoice numbering and the recap. The wizard holds their state; a step only shows it.

import { available, laterHint } from "../../lib/later";
import { useTranslation } from "react-i18next";
import type { AnafCompanyData } from "../../lib/api/types";
import { notify } from "../../lib/invoke";
import { Icon } from "../Icon";
import { Choice, TextField, type SetFormField } from "./fields";
import type { Form } from "./rules";

export function WelcomeStep() {
  const { t } = useTranslation();
  return (
    <>
      <h1>{t("onboarding.welcome.title")}</h1>
      <p className="lead">{t("onboarding.welcome.lead")}</p>
      <p className="note">
        <Icon name="info" /> {t("onboarding.welcome.note")}
      </p>
    </>
  );
}

type CompanyProps = {
  form: Form;
  set: SetFormField;
  lookup: AnafCompanyData | null;
  looking: boolean;
  lookupError: string | null;
  companyError: string | null;
  showOptional: boolean;
  onLookup: () => void;
  onToggleOptional: () => void;
};

export function CompanyStep({ form, set, lookup, looking, lookupError, companyError, showOptional, onLookup, onToggleOptional }: CompanyProps) {
  const { t } = useTranslation();
  return (
    <>
      <h1>{t("onboarding.company.title")}</h1>
      <p className="lead">{t("onboarding.company.lead")}</p>
      <div className="row">
        <TextField form={form} set={set} name="cui" label="onboarding.company.cuiLabel" placeholder="ex. RO12345678" onEnter={looking ? undefined : onLookup} />
        <button type="button" className="btn" disabled={looking} onClick={onLookup}>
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
      <TextField form={form} set={set} name="legalName" label="onboarding.company.nameLabel" placeholder="S.C. Exemplu S.R.L." />
      <TextField form={form} set={set} name="address" label="onboarding.company.addressLabel" placeholder="Str. Exemplu nr. 1" />
      <div className="row">
        <TextField form={form} set={set} name="city" label="onboarding.company.cityLabel" placeholder="București" />
        <TextField form={form} set={set} name="county" label="onboarding.company.countyLabel" placeholder="B" maxLength={2} upper />
      </div>
      <div className="field">
        <span>{t("onboarding.company.vatPayerLabel")}</span>
        <Choice value={form.vatPayer} options={[[false, t("onboarding.company.no")], [true, t("onboarding.company.yes")]]} onPick={(v) => set("vatPayer", v)} />
      </div>
      <div className="field">
        <span>{t("onboarding.company.regimeLabel")}</span>
        <Choice<Form["taxRegime"]>
          value={form.taxRegime}
          options={[
            ["micro", t("onboarding.company.regimeMicro")],
            ["profit", t("onboarding.company.regimeProfit")],
          ]}
          onPick={(v) => set("taxRegime", v)}
        />
      </div>
      <h2 className="onboarding-sub">{t("onboarding.company.repTitle")}</h2>
      <p className="dim">{t("onboarding.company.repLead")}</p>
      <div className="row">
        <TextField form={form} set={set} name="repLastName" label="onboarding.company.repLastNameLabel" placeholder="Popescu" maxLength={75} />
        <TextField form={form} set={set} name="repFirstName" label="onboarding.company.repFirstNameLabel" placeholder="Ana" maxLength={75} />
      </div>
      <div className="row">
        <TextField form={form} set={set} name="repFunction" label="onboarding.company.repFunctionLabel" placeholder="Administrator" maxLength={75} />
        <TextField form={form} set={set} name="caen" label="onboarding.company.caenLabel" placeholder="6201" maxLength={4} />
      </div>
      <button type="button" className="link" onClick={onToggleOptional}>
        {showOptional ? t("onboarding.company.hideOptional") : t("onboarding.company.showOptional")}
      </button>
      {showOptional && (
        <>
          <TextField form={form} set={set} name="email" label="onboarding.company.emailLabel" placeholder="contact@exemplu.ro" />
          <TextField form={form} set={set} name="phone" label="onboarding.company.phoneLabel" placeholder="+40 722 000 000" />
          <TextField form={form} set={set} name="iban" label="onboarding.company.ibanLabel" placeholder="RO49AAAA…" />
          <TextField form={form} set={set} name="bankName" label="onboarding.company.bankLabel" placeholder="Banca Transilvania" />
        </>
      )}
      {lookupError && <p className="error-line">{lookupError}</p>}
      {companyError && <p className="error-line">{companyError}</p>}
    </>
  );
}

type SpvProps = { connected: boolean; authorizing: boolean; anafError: string | null; onConnect: () => void; onSkip: () => void };

export function SpvStep({ connected, authorizing, anafError, onConnect, onSkip }: SpvProps) {
  const { t } = useTranslation();
  const ready = available("anaf_authorize");
  const hint = t(laterHint("anaf_authorize"));
  return (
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
        <span title={ready ? undefined : hint} className="block" data-later={ready ? undefined : "anaf_authorize"}>
          <button type="button" className="btn primary wide" disabled={authorizing || !ready} aria-description={ready ? undefined : hint} onClick={onConnect}>
            <Icon name="extLink" /> {authorizing ? t("onboarding.spv.authorizing") : t("onboarding.spv.connect")}
          </button>
        </span>
      )}
      {!connected && !ready && (
        <p className="dim" data-testid="later-hint">
          {hint}
        </p>
      )}
      {anafError && <p className="error-line">{anafError}</p>}
      <p className="note">{t("onboarding.spv.note")}</p>
      {!connected && (
        <button type="button" className="link" onClick={onSkip}>
          {t("onboarding.spv.skip")}
        </button>
      )}
    </>
  );
}

type NumberingProps = {
  series: string;
  setSeries: (series: string) => void;
  nextNo: string;
  setNextNo: (next: string) => void;
  withYear: boolean;
  setWithYear: (withYear: boolean) => void;
  year: number;
  preview: string;
  numberingError: string | null;
};

export function NumberingStep({ series, setSeries, nextNo, setNextNo, withYear, setWithYear, year, preview, numberingError }: NumberingProps) {
  const { t } = useTranslation();
  return (
    <>
      <h1>{t("onboarding.serie.title")}</h1>
      <p className="lead">{t("onboarding.serie.lead")}</p>
      <div className="row">
        <label className="field">
          <span>{t("onboarding.serie.serieLabel")}</span>
          <input className="input uppercase" value={series} onChange={(e) => setSeries(e.target.value)} />
        </label>
        <label className="field">
          <span>{t("onboarding.serie.nextNoLabel")}</span>
          <input
            className="input mono"
            inputMode="numeric"
            maxLength={9}
            value={nextNo}
            data-testid="onboarding-first-number"
            onChange={(e) => setNextNo(e.target.value)}
          />
        </label>
      </div>
      <p className="dim m-0 text-[12px]">{t("onboarding.serie.nextNoHint")}</p>
      <div className="field">
        <span>{t("onboarding.serie.yearLabel")}</span>
        <Choice
          value={withYear}
          options={[
            [true, t("onboarding.serie.yearYes", { year })],
            [false, t("onboarding.serie.yearNo")],
          ]}
          onPick={(v) => {
            setWithYear(v);
            if (v) notify.info(t("onboarding.notify.yearFormat"));
          }}
        />
      </div>
      <p>
        {t("onboarding.serie.preview")}: <span className="mono">{preview}</span>
      </p>
      {numberingError && <p className="error-line">{numberingError}</p>}
    </>
  );
}

type DoneProps = { form: Form; created: { id: string; legalName: string } | null; connected: boolean; preview: string };

export function DoneStep({ form, created, connected, preview }: DoneProps) {
  const { t } = useTranslation();
  return (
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
  );
}
