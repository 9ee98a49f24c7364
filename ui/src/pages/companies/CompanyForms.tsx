// The creation form (/companies/new) and the edit form (/companies/$id/edit).

import { useMutation } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { readyNewCompany } from "../../lib/companyDefaults";
import { registerFailureText, useFailureText } from "../../lib/failureText";
import { useCompaniesRefresh, useCompany } from "../../lib/queries/companies";
import { confirmAction } from "../../lib/shell";
import { CompanyNotFound, Crumb, FieldMessage, FormButtons, FormCard, FormField, LoadingPage, PageHead } from "../../components/DirectoryParts";
import { createCompanyInput, emptyCompanyForm, formFromCompany, formFromRegister, padNumber, seriesChangeNeedsConfirm, updateCompanyInput } from "./companyForm";
import type { Company } from "../../lib/api/types";
import { useCompanyForm } from "./useCompanyForm";
import { IdentityFields, AddressAndContactCards, BillingCard, FailureBanner, RepresentativeCard } from "./CompanyFields";

const cardsGrid = "gap-4 grid grid-cols-[repeat(auto-fit,minmax(380px,1fr))]";

export function CompanyCreateForm() {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const navigate = useNavigate();
  const refreshCompanies = useCompaniesRefresh();
  const f = useCompanyForm(emptyCompanyForm(), "create");
  const [found, setFound] = useState(false);
  const [lookupFailed, setLookupFailed] = useState<string | null>(null);
  const [failure, setFailure] = useState("");

  const lookup = useMutation({
    mutationFn: (cui: string) => api.companies.fetchAnafData(cui),
    onMutate: () => setLookupFailed(null),
    onSuccess: (reply) => {
      f.setForm((form) => formFromRegister(form, reply));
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
      const unready = await readyNewCompany(company.id);
      if (unready !== null) notify.warn(t("companies.form.notify.setupIncomplete", { error: errorText(unready) }));
      await refreshCompanies();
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
          <RepresentativeCard f={f} />
          <BillingCard f={f} seriesHint={t("companies.form.seriesHint")} edit={false} />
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
  const company = useCompany(id);
  if (company.isPending) return <LoadingPage title={t("companies.form.editLoadingTitle")} />;
  if (company.isError || !company.data) return <CompanyNotFound id={id} />;
  return <EditBody company={company.data} loadedAt={company.dataUpdatedAt} />;
}

function EditBody({ company, loadedAt }: { company: Company; loadedAt: number }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const navigate = useNavigate();
  const refreshCompanies = useCompaniesRefresh();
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
      await refreshCompanies();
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
          <RepresentativeCard f={f} />
          <BillingCard f={f} seriesHint={seriesHint} edit />
        </div>
        {failure !== "" && <FailureBanner text={failure} />}
        <div className="gap-2 flex justify-end">{buttons}</div>
      </form>
    </section>
  );
}
