import { expect, test } from "vitest";

// The document forms pick their partner and their products through the search pickers: on
// ten-year books the whole partner list or catalogue is megabytes and hundreds of milliseconds,
// read each time a form opens. Read as text, none of these forms asks for either.
const forms = import.meta.glob<string>(
  [
    "./orders/DocumentForm.tsx",
    "./avize/AvizForm.tsx",
    "./stockTransfer/TransferModal.tsx",
    "./dezmembrari/DezmembrareDialogs.tsx",
    "./productie/*.tsx",
    "./received/ReceivedLinesCard.tsx",
  ],
  { query: "?raw", import: "default", eager: true },
);

test("the order, quote, delivery-note, transfer, dismantling and production forms and a received invoice's lines read no whole partner list or catalogue", () => {
  expect(Object.keys(forms).length).toBeGreaterThan(8);
  const found = Object.entries(forms).flatMap(([path, text]) =>
    [...text.matchAll(/\b(useContacts|useCompanyProducts|useProductsList|api\.contacts\.list|api\.products\.list)\b/g)].map((m) => `${path}: ${m[1]}`),
  );
  expect(found).toEqual([]);
  // and each picks through the shared pickers
  for (const path of ["./orders/DocumentForm.tsx", "./avize/AvizForm.tsx"]) expect(forms[path]).toContain("<ContactPicker");
  for (const path of ["./stockTransfer/TransferModal.tsx", "./dezmembrari/DezmembrareDialogs.tsx", "./productie/BomForm.tsx", "./received/ReceivedLinesCard.tsx"]) expect(forms[path]).toContain("<ProductPicker");
});
