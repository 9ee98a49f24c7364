// The creation form (/companies/new) and the edit form (/companies/$id/edit).

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { registerFailureText, useFailureText } from "../../lib/failureText";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { CompanyNotFound, Crumb, FieldMessage, FormButtons, FormCard, FormField, LoadingPage, PageHead } from "./bits";
import {
  companyFormProblems,
  createCompanyInput,
  emptyCompanyForm,
  formFromCompany,
  padNumber,
  seriesChangeNeedsConfirm,
  updateCompanyInput,
  type CompanyField,
  type CompanyForm,
} from "./companyRules";
import type { Company } from "../../lib/api/types";
import { charCount, countyOf, LIMITS, RO_COUNTIES } from "../../lib/codeLists";

/** The register's value, unless it is missing or empty: a gap in the register never wipes what was typed. */
function filled(value: string | null | undefined, typed: string): string {
  return typeof value === "string" && value.trim() !== "" ? value : typed;
}

const MONO: CompanyField[] = ["cui", "registryNumber", "postalCode", "phone", "iban", "invoiceSeries"];

/** The text key of a field's label (and of its box's accessible name). */
const labelKey = (key: CompanyField) => `companies.form.fields.${key === "registryNumber" ? "regCom" : key === "bankName" ? "bank" : key}`;

type InputOptions = { placeholder?: string; type?: string; disabled?: boolean; after?: ReactNode; inside?: ReactNode; maxLength?: number };

function useCompanyForm(initial: CompanyForm, mode: "create" | "edit") {
  const { t } = useTranslation();
  const [form, setForm] = useState<CompanyForm>(initial);
  // After a failed submission the checks follow every change.
  const [checked, setChecked] = useState(false);
  const problems = checked ? companyFormProblems(form, mode) : {};
  const set = (key: CompanyField, value: string) => setForm((f) => ({ ...f, [key]: value }));

  function input(key: CompanyField, options: InputOptions = {}) {
    const problem = problems[key];
    return (
      <div className="gap-1.5 flex">
        <span className="relative flex-1 flex min-w-0">
        <input
          id={`company-${key}`}
          className={`input${MONO.includes(key) ? " mono" : ""} ${key === "invoiceSeries" ? "uppercase" : ""} ${problem ? "border-(--vr-error)" : ""} ${options.disabled ? "bg-(--fill)" : ""} ${options.disabled ? "text-(--text-muted)" : ""}`}
          type={options.type ?? "text"}
          value={form[key]}
          disabled={options.disabled}
          placeholder={options.placeholder}
          maxLength={options.maxLength}
          aria-label={t(labelKey(key))}
          aria-invalid={problem ? true : undefined}
          onChange={(e) => set(key, e.target.value)}
        />
        {options.inside && (
          <span className="top-[9px] right-2.5 absolute text-(--vr-success) flex" aria-hidden="true">
            {options.inside}
          </span>
        )}
        </span>
        {options.after}
      </div>
    );
  }

  function message(key: CompanyField) {
    const problem = problems[key];
    return problem ? (
      <FieldMessage tone="error" testId={`problem-${key}`}>
        {t(problem)}
      </FieldMessage>
    ) : undefined;
  }

  /** The labelled text field of `key`, with its check message or else the hint given. */
  function field(key: CompanyField, options: InputOptions & { required?: boolean; wide?: boolean; hint?: ReactNode } = {}) {
    const { required, wide, hint, ...inputOptions } = options;
    return (
      <FormField label={t(labelKey(key))} required={required} wide={wide} htmlFor={`company-${key}`} messages={message(key)} hint={hint}>
        {input(key, inputOptions)}
      </FormField>
    );
  }

  function select(key: "vatPayer" | "taxRegime") {
    const options =
      key === "vatPayer"
        ? [
            ["da", t("companies.form.yes")],
            ["nu", t("companies.form.no")],
          ]
        : [
            ["micro", t("companies.form.regime.micro")],
            ["profit", t("companies.form.regime.profit")],
          ];
    return (
      <select
        id={`company-${key}`}
        className="input"
        aria-label={t(`companies.form.fields.${key}`)}
        value={form[key]}
        onChange={(e) => set(key, e.target.value)}
      >
        {options.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
    );
  }

  /** A field the written e-invoice limits: the box stops at the limit and shows the count. */
  function limited(key: "legalName" | "address" | "city", max: number, options: { required?: boolean; wide?: boolean; placeholder?: string } = {}) {
    const hint = <span data-testid={`company-${key}-length`}>{t("companies.form.validation.chars", { n: charCount(form[key]), max })}</span>;
    return field(key, { ...options, maxLength: max, hint });
  }

  /** The county, from the county list; a stored spelling ("CJ") shows as its county. */
  function county() {
    const known = countyOf(form.county);
    const problem = problems.county;
    return (
      <FormField label={t(labelKey("county"))} required htmlFor="company-county" messages={message("county")}>
        <select
          id="company-county"
          className={`input ${problem ? "border-(--vr-error)" : ""}`}
          aria-label={t(labelKey("county"))}
          aria-invalid={problem ? true : undefined}
          value={known ? known.name : form.county}
          onChange={(e) => set("county", e.target.value)}
        >
          <option value="">{t("companies.form.validation.countyChoose")}</option>
          {form.county.trim() !== "" && !known && <option value={form.county}>{form.county}</option>}
          {RO_COUNTIES.map((c) => (
            <option key={c.code} value={c.name}>
              {c.name}
            </option>
          ))}
        </select>
      </FormField>
    );
  }

  /** Runs the checks; answers true when the form may be sent. */
  function check(): boolean {
    setChecked(true);
    return Object.keys(companyFormProblems(form, mode)).length === 0;
  }

  return { form, setForm, set, input, field, limited, county, message, select, check, problems };
}

/** The identification fields after the fiscal code, the same on both forms. */
function IdentityFields({ f, edit }: { f: ReturnType<typeof useCompanyForm>; edit: boolean }) {
  const { t } = useTranslation();
  return (
    <>
      {f.field("registryNumber", { placeholder: t("companies.form.placeholders.regCom") })}
      {f.limited("legalName", LIMITS.partyName, { required: true, wide: true, placeholder: edit ? undefined : t("companies.form.placeholders.legalName") })}
      {f.field("tradeName")}
      <FormField label={t("companies.form.fields.vatPayer")} htmlFor="company-vatPayer">
        {f.select("vatPayer")}
      </FormField>
    </>
  );
}

function AddressAndContactCards({ f, edit }: { f: ReturnType<typeof useCompanyForm>; edit: boolean }) {
  const { t } = useTranslation();
  const ph = (key: string) => (edit ? undefined : t(`companies.form.placeholders.${key}`));
  return (
    <>
      <FormCard title={t("companies.form.sections.address")}>
        {f.limited("address", LIMITS.street, { required: true, wide: true, placeholder: ph("address") })}
        {f.limited("city", LIMITS.city, { required: true, placeholder: ph("city") })}
        {f.county()}
        {f.field("postalCode")}
      </FormCard>
      <FormCard title={t("companies.form.sections.contactBank")}>
        {f.field("email", { type: "email", placeholder: t("companies.form.placeholders.optional") })}
        {f.field("phone", { placeholder: t("companies.form.placeholders.optional") })}
        {f.field("iban", { wide: true, placeholder: t("companies.form.placeholders.iban") })}
        {f.field("bankName")}
      </FormCard>
    </>
  );
}

function BillingCard({ f, seriesHint }: { f: ReturnType<typeof useCompanyForm>; seriesHint: string }) {
  const { t } = useTranslation();
  return (
    <FormCard title={t("companies.form.sections.billing")}>
      {f.field("invoiceSeries", { required: true, hint: seriesHint, placeholder: t("companies.form.placeholders.series") })}
      <FormField label={t("companies.form.fields.taxRegime")} wide htmlFor="company-taxRegime" hint={t("companies.form.regime.hint")}>
        {f.select("taxRegime")}
      </FormField>
    </FormCard>
  );
}

function FailureBanner({ text }: { text: string }) {
  return (
    <div role="alert" className="banner danger" data-testid="form-failure">
      <Icon name="triangle" />
      <span className="banner-body">{text}</span>
    </div>
  );
}

const cardsGrid = "gap-4 grid grid-cols-[repeat(auto-fit,minmax(380px,1fr))]";

export function CompanyCreateForm() {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const f = useCompanyForm(emptyCompanyForm(), "create");
  const [found, setFound] = useState(false);
  const [lookupFailed, setLookupFailed] = useState<string | null>(null);
  const [failure, setFailure] = useState("");

  const lookup = useMutation({
    mutationFn: (cui: string) => api.companies.fetchAnafData(cui),
    onMutate: () => setLookupFailed(null),
    onSuccess: (reply) => {
      f.setForm((form) => ({
        ...form,
        legalName: filled(reply.legalName, form.legalName),
        address: filled(reply.address, form.address),
        city: filled(reply.city, form.city),
        county: filled(reply.county, form.county),
        registryNumber: filled(reply.registryNumber, form.registryNumber),
      }));
      setFound(true);
      notify.success(t("companies.form.anaf.filled"));
    },
    onError: (error) => {
      setFound(false);
      setLookupFailed(registerFailureText(error, "anaf", t));
    },
  });

  const create = useMutation({
    mutationFn: () => api.companies.create(createCompanyInput(f.form)),
    onSuccess: async (company) => {
      await queryClient.invalidateQueries({ queryKey: queryKeys.companies.all });
      void navigate({ to: "/companies/$id", params: { id: company.id } });
    },
    onError: (error) => {
      const text = failureText(error, t("companies.form.notify.createError"));
      setFailure(text);
      notify.error(text);
    },
  });

  function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (create.isPending) return;
    setFailure("");
    if (f.check()) create.mutate();
  }

  function onLookup() {
    const cui = f.form.cui.trim();
    if (cui === "" || lookup.isPending) return;
    lookup.mutate(cui);
  }

  const cuiMessages =
    f.problems.cui || lookupFailed || found ? (
      <>
        {f.message("cui")}
        {lookupFailed && (
          <FieldMessage tone="error" testId="anaf-not-found">
            {lookupFailed}
          </FieldMessage>
        )}
        {found && (
          <FieldMessage tone="ok" testId="anaf-found">
            {t("companies.form.anaf.found")}
          </FieldMessage>
        )}
      </>
    ) : undefined;

  return (
    <section className="page" data-testid="company-new">
      <PageHead
        crumb={<Crumb items={[{ label: t("companies.title"), to: "/companies" }, { label: t("companies.form.newTitle") }]} />}
        title={t("companies.form.newTitle")}
        sub={t("companies.form.newSub")}
        actions={
          <FormButtons onCancel={() => void navigate({ to: "/companies" })} pending={create.isPending} saveLabel={t("companies.form.saveCompany")} />
        }
      />
      <form id="company-form" noValidate onSubmit={onSubmit} className="gap-4 flex flex-col">
        <div className={cardsGrid}>
          <FormCard title={t("companies.form.sections.identification")}>
            <FormField label={t("companies.form.fields.cui")} required htmlFor="company-cui" messages={cuiMessages}>
              {f.input("cui", {
                placeholder: t("companies.form.placeholders.cui"),
                inside: found ? <Icon name="check" /> : undefined,
                after: (
                  <>
                    <button
                      type="button"
                      className="btn shrink-0 min-w-[86px] justify-center"
                      title={t("companies.form.anaf.tooltip")}
                      disabled={lookup.isPending}
                      onClick={onLookup}
                    >
                      {lookup.isPending ? t("companies.form.anaf.searching") : t("companies.form.anaf.button")}
                    </button>
                  </>
                ),
              })}
            </FormField>
            <IdentityFields f={f} edit={false} />
          </FormCard>
          <AddressAndContactCards f={f} edit={false} />
          <BillingCard f={f} seriesHint={t("companies.form.seriesHint")} />
        </div>
        <div className="banner">
          <Icon name="shield" />
          <span className="banner-body">
            <b>{t("companies.form.spvNote.bold")}</b> {t("companies.form.spvNote.rest")}
          </span>
        </div>
        {failure !== "" && <FailureBanner text={failure} />}
      </form>
    </section>
  );
}

export function CompanyEditForm({ id }: { id: string }) {
  const { t } = useTranslation();
  const company = useQuery({ queryKey: queryKeys.companies.detail(id), queryFn: () => api.companies.get(id) });
  if (company.isPending) return <LoadingPage title={t("companies.form.editLoadingTitle")} />;
  if (company.isError || !company.data) return <CompanyNotFound id={id} />;
  return <EditBody company={company.data} loadedAt={company.dataUpdatedAt} />;
}

function EditBody({ company, loadedAt }: { company: Company; loadedAt: number }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const f = useCompanyForm(formFromCompany(company), "edit");
  const [failure, setFailure] = useState("");
  const { setForm } = f;

  // A reload of the company's entry brings its stored values back into the form.
  useEffect(() => {
    setForm(formFromCompany(company));
  }, [loadedAt, setForm]);

  const save = useMutation({
    mutationFn: () => api.companies.update(company.id, updateCompanyInput(f.form, company)),
    onSuccess: async () => {
      await queryClient.invalidateQueries({ queryKey: queryKeys.companies.all });
      notify.success(t("companies.form.notify.saved"));
      void navigate({ to: "/companies" });
    },
    onError: (error) => {
      const text = failureText(error, t("companies.form.notify.saveError"));
      setFailure(text);
      notify.error(text);
    },
  });

  async function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (save.isPending) return;
    setFailure("");
    if (!f.check()) return;
    if (seriesChangeNeedsConfirm(company, f.form.invoiceSeries)) {
      const ok = await confirmAction(
        t("companies.form.confirm.series", { count: company.lastInvoiceNumber, oldSeries: company.invoiceSeries, newSeries: f.form.invoiceSeries }),
        { title: t("companies.form.confirm.seriesTitle"), kind: "warning" },
      ).catch(() => false);
      if (!ok) return;
    }
    save.mutate();
  }

  const buttons = (
    <FormButtons onCancel={() => void navigate({ to: "/companies/$id", params: { id: company.id } })} pending={save.isPending} saveLabel={t("companies.form.save")} />
  );
  const seriesHint =
    company.lastInvoiceNumber > 0 ? t("companies.form.seriesHintIssued", { count: company.lastInvoiceNumber }) : t("companies.form.seriesHint");

  return (
    <section className="page" data-testid="company-edit">
      <PageHead
        crumb={
          <Crumb
            items={[
              { label: t("companies.title"), to: "/companies" },
              { label: company.legalName, to: "/companies/$id", params: { id: company.id } },
              { label: t("companies.form.editCrumb") },
            ]}
          />
        }
        title={t("companies.form.editTitle", { name: company.legalName })}
        sub={
          <span className="mono">
            {"CUI "}
            {company.cui} · {t("companies.form.subSeries")} {company.invoiceSeries}-{padNumber(company.lastInvoiceNumber)}
          </span>
        }
        actions={buttons}
      />
      <form id="company-form" noValidate onSubmit={(e) => void onSubmit(e)} className="gap-4 flex flex-col">
        <div className={cardsGrid}>
          <FormCard title={t("companies.form.sections.identification")}>
            {f.field("cui", { disabled: true, hint: t("companies.form.cuiLocked") })}
            <IdentityFields f={f} edit />
          </FormCard>
          <AddressAndContactCards f={f} edit />
          <BillingCard f={f} seriesHint={seriesHint} />
        </div>
        {failure !== "" && <FailureBanner text={failure} />}
        <div className="gap-2 flex justify-end">{buttons}</div>
      </form>
    </section>
  );
}
