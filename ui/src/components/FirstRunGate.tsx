import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { OnboardingWizard } from "./OnboardingWizard";
import { useCompanies } from "./Sidebar";

/** While no company exists, the onboarding wizard stands in place of the whole layout. */
export function FirstRunGate({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const companies = useCompanies();
  if (companies.isPending) {
    return (
      <div className="full-panel text-[13.5px] text-(--text-2)">
        <span className="spinner" aria-hidden="true" /> {t("onboarding.loading")}
      </div>
    );
  }
  // A failed list counts as empty.
  if (companies.isError || (companies.data ?? []).length === 0) return <OnboardingWizard />;
  return <>{children}</>;
}
