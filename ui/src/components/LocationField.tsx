// The stock location of a document's form: the company's locations by name, with the empty
// choice that asks to pick one.

import { useLocations } from "../lib/queries/stock";

export function LocationField(props: { companyId: string; label: string; pickLabel: string; className: string; value: string; onChange: (id: string) => void }) {
  const locations = useLocations(props.companyId, { staleTime: 60_000 });
  return (
    <label className={props.className}>
      <span>{props.label}</span>
      <select className="input" value={props.value} onChange={(e) => props.onChange(e.target.value)} aria-label={props.label}>
        <option value="">{props.pickLabel}</option>
        {(locations.data ?? []).map((g) => (
          <option key={g.id} value={g.id}>
            {g.denumire}
          </option>
        ))}
      </select>
    </label>
  );
}
