// The partner form's look-ups in the public registers: ANAF's for a Romanian fiscal code
// (filling the name, address and VAT state, once per code unless asked again) and VIES for a
// foreign VAT number, with the line that says what each answered.

import { useMutation } from "@tanstack/react-query";
import { useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { registerFailureText } from "../../lib/failureText";
import { notify } from "../../lib/invoke";
import { anafLookupCode, viesAddressParts, viesArgs, type ContactForm as Form } from "./contactRules";

export type AnafResult = { inactive: boolean; cashVat: boolean; registered: boolean };
export type ViesResult = { valid: boolean; masked: boolean };

const nonEmpty = (value: string | null | undefined): value is string => typeof value === "string" && value.trim() !== "";

export function useRegisterChecks(form: Form, setForm: (update: (f: Form) => Form) => void) {
  const { t } = useTranslation();
  const [anaf, setAnaf] = useState<AnafResult | null>(null);
  const [vies, setVies] = useState<ViesResult | null>(null);
  const lastSent = useRef<string | null>(null);
  const romanian = form.country === "RO";

  const lookup = useMutation({
    mutationFn: (cui: string) => api.companies.fetchAnafData(cui),
    onSuccess: (reply) => {
      setForm((f) => ({
        ...f,
        legalName: nonEmpty(reply.legalName) ? reply.legalName : f.legalName,
        address: nonEmpty(reply.address) ? reply.address : f.address,
        city: nonEmpty(reply.city) ? reply.city : f.city,
        county: nonEmpty(reply.county) ? reply.county : f.county,
        vatPayer: reply.vatPayer === true,
        cashVat: reply.cashVat === true,
      }));
      setAnaf({ inactive: reply.active === false, cashVat: reply.cashVat === true, registered: reply.efacturaRegistered === true });
      notify.success(t("contacts.notify.anafSuccess", { name: reply.legalName ?? "" }));
    },
    onError: (failure) => {
      setAnaf(null);
      notify.error(registerFailureText(failure, "anaf", t));
    },
  });

  const check = useMutation({
    mutationFn: (args: { countryCode: string; vatNumber: string }) => api.companies.validateVies(args.countryCode, args.vatNumber),
    onSuccess: (reply) => {
      if (reply.valid === true) {
        notify.success(t("contacts.notify.viesValid"));
        setForm((f) => {
          if (!nonEmpty(reply.address)) return { ...f, vatPayer: true, legalName: nonEmpty(reply.name) ? reply.name : f.legalName };
          // The register's one text becomes the street and, where it names them, the postal code and the city.
          const parts = viesAddressParts(reply.address);
          return {
            ...f,
            vatPayer: true,
            legalName: nonEmpty(reply.name) ? reply.name : f.legalName,
            address: parts.street,
            postalCode: parts.postalCode !== "" ? parts.postalCode : f.postalCode,
            city: parts.city !== "" ? parts.city : f.city,
          };
        });
        setVies({ valid: true, masked: !nonEmpty(reply.name) && !nonEmpty(reply.address) });
      } else {
        notify.warn(t("contacts.notify.viesInvalid"));
        setVies({ valid: false, masked: false });
      }
    },
    onError: (failure) => {
      setVies(null);
      notify.error(registerFailureText(failure, "vies", t));
    },
  });

  // Leaving the field and pressing its button come as two events in a row: the second one
  // must see the first call as running before the screen does.
  const inFlight = useRef(false);

  function runAnaf(again: boolean) {
    if (inFlight.current) return;
    if (again) lastSent.current = null;
    const due = anafLookupCode(form, lastSent.current);
    if (!due) return;
    lastSent.current = due.key;
    inFlight.current = true;
    lookup.mutate(due.send, { onSettled: () => (inFlight.current = false) });
  }

  function runVies() {
    if (inFlight.current) return;
    const args = viesArgs(form);
    if (!args) return;
    inFlight.current = true;
    check.mutate(args, { onSettled: () => (inFlight.current = false) });
  }

  /** The answers no longer hold (another country). */
  function forget() {
    setAnaf(null);
    setVies(null);
  }

  let status: ReactNode = null;
  if (romanian && anaf) {
    status = (
      <span data-testid="anaf-status" className="text-[11.5px] text-(--vr-success)">
        {t("contacts.modal.anafFound")}
        {" · "}
        {anaf.inactive ? <b className="text-(--vr-error)">{t("contacts.modal.anafInactive")}</b> : t("contacts.modal.anafActive")}
        {anaf.registered && (
          <>
            {" · "}
            {t("contacts.modal.anafEfactura")}
          </>
        )}
      </span>
    );
  } else if (!romanian && vies) {
    status = vies.valid ? (
      <span data-testid="vies-status" className="text-[11.5px] text-(--vr-success)">
        {t("contacts.modal.viesValid")}
        {vies.masked && (
          <>
            {" · "}
            {t("contacts.modal.viesMasked")}
          </>
        )}
      </span>
    ) : (
      <span data-testid="vies-status" className="text-[11.5px] text-(--vr-error) font-semibold">
        {t("contacts.modal.viesInvalid")}
      </span>
    );
  }

  return {
    anaf,
    status,
    verified: anaf !== null || vies?.valid === true,
    checkMark: (anaf !== null && !anaf.inactive) || vies?.valid === true,
    busy: romanian ? lookup.isPending : check.isPending,
    /** The look-up of the code as typed: ANAF's for a Romanian partner, VIES otherwise. */
    run: (again: boolean) => (romanian ? runAnaf(again) : runVies()),
    forget,
  };
}
