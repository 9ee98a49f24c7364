import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { OnboardingWizard } from "./OnboardingWizard";
import { useCompanies } from "../lib/queries/companies";

/**
 * While no company exists, the onboarding wizard stands in place of the whole layout. Once
 * started it stays until its last step is done: the company it creates on the way must not
 * swap it for the layout when the list of companies is read again.
 */
export function FirstRunGate({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const companies = useCompanies();
  const [onboarding, setOnboarding] = useState(false);
  // A failed list counts as empty.
  const empty = !companies.isPending && (companies.isError || (companies.data ?? []).length === 0);
  useEffect(() => {
    if (empty) setOnboarding(true);
  }, [empty]);
  if (onboarding || empty) return <OnboardingWizard onDone={() => setOnboarding(false)} />;
  if (companies.isPending) {
    return (
      <div className="full-panel text-[13.5px] text-(--text-2)">
        <span className="spinner" aria-hidden="true" /> {t("onboarding.loading")}
      </div>
    );
  }
  return <>{children}</>;
}
