// The printable payment order of one supplier payment: a whole HTML document in Romanian,
// built from the backend's data. Every value is escaped; an empty one shows a muted dash.

import type { OrdinPlataData } from "../../lib/api/treasury";
import { escapeHtml } from "../../lib/html";

function value(text: string): string {
  return text.trim() === "" ? '<span class="muted">—</span>' : escapeHtml(text);
}

/** The amount as the order writes it: the decimal point becomes a comma. */
export function orderAmount(amount: string): string {
  return amount.replace(".", ",");
}

export function orderFileName(data: Pick<OrdinPlataData, "opNumber">): string {
  return `ordin-de-plata-${data.opNumber}.html`;
}

const STYLE = `
body { font-family: Arial, Helvetica, sans-serif; font-size: 13px; color: #111; margin: 24px; }
h1 { font-size: 20px; margin: 0 0 4px; }
.head { display: flex; justify-content: space-between; align-items: baseline; margin-bottom: 16px; }
table { width: 100%; border-collapse: collapse; margin-top: 8px; }
th, td { border: 1px solid #999; padding: 6px 8px; text-align: left; vertical-align: top; }
th { background: #f0f0f0; width: 30%; }
.section { background: #e4e4e4; font-weight: bold; }
.muted { color: #999; }
.signs { display: flex; gap: 24px; margin-top: 40px; }
.sign { flex: 1; border-top: 1px solid #333; padding-top: 6px; text-align: center; min-height: 60px; }
@media print { body { margin: 10mm; } }
`;

function party(title: string, name: string, cui: string, iban: string, bank: string): string {
  return [
    `<tr><td class="section" colspan="2">${escapeHtml(title)}</td></tr>`,
    `<tr><th>Denumire</th><td>${value(name)}</td></tr>`,
    `<tr><th>CUI</th><td>${value(cui)}</td></tr>`,
    `<tr><th>IBAN</th><td>${value(iban)}</td></tr>`,
    `<tr><th>Bancă</th><td>${value(bank)}</td></tr>`,
  ].join("\n");
}

/** The order as a document without scripts: the page that shows it prints it. */
export function ordinPlataHtml(data: OrdinPlataData): string {
  const rows = [
    party("Plătitor", data.platitorName, data.platitorCui, data.platitorIban, data.platitorBanca),
    party("Beneficiar", data.beneficiarName, data.beneficiarCui, data.beneficiarIban, data.beneficiarBanca),
    `<tr><td class="section" colspan="2">Sumă</td></tr>`,
    `<tr><th>Valoare</th><td><b>${value(`${orderAmount(data.amount)} ${data.currency}`)}</b></td></tr>`,
    data.amountWords.trim() !== "" ? `<tr><th>Suma în litere</th><td>${value(data.amountWords)}</td></tr>` : "",
    `<tr><th>Referință / Motivul plății</th><td>${value(data.reference)}</td></tr>`,
    data.notes.trim() !== "" ? `<tr><th>Explicații</th><td>${value(data.notes)}</td></tr>` : "",
  ].filter((row) => row !== "");
  return `<!DOCTYPE html>
<html lang="ro">
<head>
<meta charset="utf-8">
<title>Ordin de Plată ${escapeHtml(data.opNumber)}</title>
<style>${STYLE}</style>
</head>
<body>
<div class="head"><h1>Ordin de Plată</h1><div>Nr. OP <b>${value(data.opNumber)}</b> · Data <b>${value(data.issueDate)}</b></div></div>
<table>
${rows.join("\n")}
</table>
<div class="signs"><div class="sign">Semnătură autorizată plătitor</div><div class="sign">Ștampilă plătitor</div></div>
</body>
</html>
`;
}
