// The import from another accounting program, walked through its wizard on the contacts
// page against the real program: a SAGA partner table (DBF written byte by byte, with the
// columns step), a SAGA article table whose stock enters as an opening receipt, a WinMentor
// package, a SAGA XML export (and the same file again, which creates nothing), each staged,
// previewed and committed to the report, with the stored rows read back from the data file;
// a batch of 12 refused invoices listing 10 of them; and an imported draft that asks before
// it goes to ANAF.

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { NOTICES, answerConfirm, activateCompany, eventually, launchBrowser, limit, passSignIn, realErrors, startTavorin, walkTools, watchErrors } from "./harness.mjs";

const ARTIFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "artifacts");

// ---- DBF files written byte by byte (dBASE III: header, field descriptors, records) ------

/**
 * `cols`: [{ name, type, length }]; `rows`: arrays of raw byte strings ("latin1": one char
 * per byte), padded to each column's length; a row starting with "*" is marked deleted.
 * `cut` bytes are taken off the end (a truncated last record, no end mark).
 */
function makeDbf(cols, rows, { codePage = 0x00, cut = 0 } = {}) {
  const recordLength = 1 + cols.reduce((n, c) => n + c.length, 0);
  const headerLength = 32 + 32 * cols.length + 1;
  const head = Buffer.alloc(32);
  head[0] = 0x03;
  head.writeUInt32LE(rows.length, 4);
  head.writeUInt16LE(headerLength, 8);
  head.writeUInt16LE(recordLength, 10);
  head[29] = codePage;
  const parts = [head];
  for (const c of cols) {
    const d = Buffer.alloc(32);
    d.write(c.name, 0, "latin1");
    d[11] = c.type.charCodeAt(0);
    d[16] = c.length;
    parts.push(d);
  }
  parts.push(Buffer.from([0x0d]));
  for (const row of rows) {
    const deleted = row[0] === "*";
    const values = deleted ? row.slice(1) : row;
    let rec = deleted ? "*" : " ";
    cols.forEach((c, i) => {
      rec += (values[i] ?? "").padEnd(c.length, " ").slice(0, c.length);
    });
    parts.push(Buffer.from(rec, "latin1"));
  }
  if (cut === 0) parts.push(Buffer.from([0x1a]));
  const file = Buffer.concat(parts);
  return cut === 0 ? file : file.subarray(0, file.length - cut);
}

// CP852 bytes of the Romanian letters the partner table uses: ă 0xC7, ş 0xAD.
const MATASURI_852 = "M\xc7t\xc7suri Bra\xadov SRL";
const BRASOV_852 = "Bra\xadov";
const MATASURI = "Mătăsuri Bra\u015fov SRL";
const BRASOV = "Bra\u015fov";

const PARTNER_COLS = [
  { name: "COD_FISCAL", type: "C", length: 14 },
  { name: "DENUMIRE", type: "C", length: 30 },
  { name: "ORASUL", type: "C", length: 16 },
  { name: "TEL", type: "C", length: 12 },
];
const PARTNERS_DBF = makeDbf(
  PARTNER_COLS,
  [
    ["RO18547290", MATASURI_852, BRASOV_852, "0268123456"],
    ["*", "RO10000016", "Firma Stearsa SRL", "Cluj", ""],
    ["10079207", "Lemn\xc7rie Vest SRL", "Arad", ""],
    ["0000", "Firma Fara Cod SRL", "Iasi", ""],
    ["10237587", "Ultima Taiata SRL", "Deva", ""],
  ],
  { cut: 5 },
);

const ARTICLE_DBF = makeDbf(
  [
    { name: "COD", type: "C", length: 6 },
    { name: "DENUMIRE", type: "C", length: 16 },
    { name: "UM", type: "C", length: 4 },
    { name: "PRET", type: "N", length: 8 },
    { name: "STOC", type: "N", length: 8 },
  ],
  [["P1", "Surub M6", "buc", "   12.50", "    12.5"]],
);

// ---- WinMentor package (windows-1250: ţ 0xFE, ş 0xBA) -----------------------------------

const WINMENTOR = Buffer.from(
  [
    "[InfoPachet]",
    "Tipdocument=Factura iesire",
    "[ParteneriNoi_C100]",
    "CodFiscal=RO10158394",
    "Denumire=Construc\xfeii Vest SRL",
    "Localitate=Timi\xbaoara",
    "[ArticoleNoi_P200]",
    "Denumire=Ciment 40kg",
    "ProcTVA=19",
    "PretVanzare=32,50",
    "[ArticoleNoi_TR1]",
    "Denumire=Transport",
    "Serviciu=DA",
    "ProcTVA=19",
    "[Factura_1]",
    "NrDoc=15",
    "SerieCarnet=FV",
    "Data=05.03.2024",
    "CodClient=RO10158394",
    "[Items_1]",
    "Item_1=P200;sac;10;32,50;Depozit",
    "Item_2=TR1;buc;1;100,00",
    "",
  ].join("\r\n"),
  "latin1",
);

// ---- SAGA XML: one issued invoice (the company is the supplier), one received -----------

const COMPANY_CUI = "RO12345674";
const SAGA_XML =
  `<?xml version="1.0" encoding="UTF-8"?><Facturi>` +
  `<Factura><Antet><FurnizorCIF>${COMPANY_CUI}</FurnizorCIF><ClientNume>Client SRL</ClientNume>` +
  `<ClientCIF>RO1234565</ClientCIF><FacturaNumar>0042</FacturaNumar><FacturaSerie>FCT</FacturaSerie>` +
  `<FacturaData>05.03.2024</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere>` +
  `<Cantitate>2</Cantitate><Pret>10,50</Pret><ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura>` +
  `<Factura><Antet><FurnizorCIF>RO1234565</FurnizorCIF><FurnizorNume>Client SRL</FurnizorNume>` +
  `<ClientCIF>${COMPANY_CUI}</ClientCIF><FacturaNumar>7</FacturaNumar><FacturaData>06.03.2024</FacturaData></Antet>` +
  `<Detalii><Continut><Linie><Descriere>Servicii</Descriere><Cantitate>2</Cantitate><Pret>10</Pret>` +
  `<ProcTVA>19</ProcTVA></Linie></Continut></Detalii></Factura></Facturi>`;

// Twelve received invoices of February 2024, a month the company has locked.
const LOCKED_XML =
  `<?xml version="1.0" encoding="UTF-8"?><Facturi>` +
  Array.from(
    { length: 12 },
    (_, i) =>
      `<Factura><Antet><FurnizorCIF>RO99887760</FurnizorCIF><FurnizorNume>Furnizor Nord SRL</FurnizorNume>` +
      `<ClientCIF>${COMPANY_CUI}</ClientCIF><FacturaNumar>${101 + i}</FacturaNumar>` +
      `<FacturaData>${String(i + 1).padStart(2, "0")}.02.2024</FacturaData></Antet><Detalii><Continut><Linie>` +
      `<Descriere>Materiale</Descriere><Cantitate>1</Cantitate><Pret>100</Pret><ProcTVA>19</ProcTVA></Linie>` +
      `</Continut></Detalii></Factura>`,
  ).join("") +
  `</Facturi>`;

const IMPORTED_MAYBE_SENT =
  "Factura a fost importată din alt program și poate fi deja transmisă la ANAF. Confirmați că nu a fost transmisă.";

describe("import from another accounting program", () => {
  let server;
  let browser;
  let page;
  let errors;
  let companyId;
  const files = mkdtempSync(path.join(tmpdir(), "tavorin-import-"));
  const { ipc, sql, confirmNext, go } = walkTools(() => server);
  const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, `imports-${name}.png`) });
  const wizard = () => page.getByRole("dialog", { name: "Import din alt program" });

  /** Writes the bytes into the walk's folder and answers its path. */
  function file(name, bytes) {
    const p = path.join(files, name);
    writeFileSync(p, bytes);
    return p;
  }

  /** The rows of a wizard table as { label: [cells…] }. */
  const tableOf = (testId) =>
    wizard()
      .getByTestId(testId)
      .evaluate((table) =>
        Object.fromEntries([...table.querySelectorAll("tbody tr")].map((tr) => {
          const cells = [...tr.querySelectorAll("td")].map((td) => td.innerText.trim());
          return [cells[0], cells.slice(1).map(Number)];
        })),
      );

  /** Opens the wizard from the contacts page, chooses the source and picks the file through the shell's dialog. */
  async function openWith(sourceId, label, filePath) {
    await go("/contacts");
    await page.getByTestId("contacts-page").waitFor({ timeout: limit(10_000) });
    await page.getByTestId("contacts-page").getByRole("button", { name: "Import din alt program" }).click();
    const dialog = wizard();
    await dialog.getByText("Alegeți sursa datelor de importat:").waitFor();
    const next = dialog.getByRole("button", { name: "Înainte →" });
    await eventually(() => next.isDisabled(), true, { message: "Next waits for a source" });
    await dialog.getByTestId(`import-source-${sourceId}`).click();
    await next.click();
    await dialog.getByRole("heading", { name: label }).waitFor();
    await confirmNext([filePath]);
    await dialog.getByRole("button", { name: "Alege fișier(e)…" }).click();
    await eventually(() => dialog.getByTestId("import-files").innerText(), filePath);
    await next.click();
    return dialog;
  }

  /** Commits the previewed batch and waits for the report. */
  async function commit(dialog) {
    await dialog.getByRole("button", { name: "Importă acum" }).click();
    await dialog.getByTestId("import-report").waitFor({ timeout: limit(15_000) });
  }

  async function close(dialog) {
    await dialog.getByRole("button", { name: "Închide", exact: true }).last().click();
    await dialog.waitFor({ state: "detached" });
  }

  const batches = () => sql(`SELECT source || ':' || status FROM import_batch ORDER BY rowid`);

  before(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    // The ANAF services point at a closed local port: the submission never leaves the machine.
    const closed = "https://127.0.0.1:9";
    server = await startTavorin({
      extraArgs: ["--test-hooks"],
      env: { TAVORIN_ANAF_API_ROOT: closed, TAVORIN_ANAF_OAUTH_ROOT: closed, TAVORIN_ANAF_SPVWS_ROOT: closed },
    });
    browser = await launchBrowser();
    page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
    errors = watchErrors(page);
    await page.goto(`${server.baseUrl}#token=${server.token}`);
    await passSignIn(page);
    companyId = (
      await ipc("create_company", {
        input: { cui: COMPANY_CUI, legalName: "Ștefan Țesătorie SRL", address: "Str. Lungă 1", city: "Cluj-Napoca", county: "Cluj", vatPayer: true, invoiceSeries: "FACT" },
      })
    ).id;
    await activateCompany(page, companyId);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(files, { recursive: true, force: true });
  });

  test("SAGA partner table: the columns step maps a column, the preview warns, the commit stores the partners", async () => {
    const dbf = file("Parteneri.dbf", PARTNERS_DBF);
    const dialog = await openWith("SAGA_DBF", "SAGA C. — fișiere DBF", dbf);

    // The columns step lists every column with the first record's value, all at "(skip)".
    await dialog.getByText("SAGA DBF-ul conține coloanele de mai jos.", { exact: false }).waitFor({ timeout: limit(10_000) });
    const rows = () => dialog.locator("table tbody tr").evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll("td")].slice(0, 2).map((td) => td.innerText.trim())));
    await eventually(rows, [
      ["COD_FISCAL", "RO18547290"],
      ["DENUMIRE", MATASURI],
      ["ORASUL", BRASOV],
      ["TEL", "0268123456"],
    ]);
    for (const name of ["COD_FISCAL", "DENUMIRE", "ORASUL", "TEL"]) await eventually(() => dialog.getByLabel(name, { exact: true }).inputValue(), "(skip)");
    // ORASUL is no name the reader knows: the user says it is the city.
    await dialog.getByLabel("ORASUL", { exact: true }).selectOption("city");
    await shot("dbf-columns");
    await dialog.getByRole("button", { name: "Înainte →" }).click();

    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    await eventually(() => tableOf("import-preview-counts"), {
      Contacte: [2, 0, 1, 0],
      Produse: [0, 0, 0, 0],
      Conturi: [0, 0, 0, 0],
      Facturi: [0, 0, 0, 0],
    });
    const warnings = dialog.getByTestId("import-warnings");
    await warnings.getByText("SAGA DBF: fișier citit ca parteneri.", { exact: true }).waitFor();
    await warnings.getByText(/^SAGA DBF: rând necitibil: /).waitFor();
    await dialog.getByTestId("import-sample").getByText(MATASURI).waitFor();
    // The stage sent the whole map, every column included.
    await eventually(() => JSON.parse(sql(`SELECT column_map FROM import_batch WHERE source = 'SAGA_DBF'`) || "{}"), {
      COD_FISCAL: "(skip)",
      DENUMIRE: "(skip)",
      ORASUL: "city",
      TEL: "(skip)",
    });
    assert.equal(sql(`SELECT COUNT(*) FROM contacts WHERE company_id = '${companyId}'`), "0", "nothing is stored before the commit");
    await shot("dbf-preview");

    await commit(dialog);
    await eventually(() => dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu succes.");
    await eventually(async () => (await tableOf("import-report")).Contacte, [2, 0, 1, 0]);
    await dialog.getByText("Facturile emise importate sunt create ca schițe", { exact: false }).waitFor();
    await shot("dbf-report");
    await eventually(
      () => sql(`SELECT legal_name || '|' || cui || '|' || COALESCE(city, '') || '|' || COALESCE(phone, '') FROM contacts WHERE company_id = '${companyId}' ORDER BY legal_name`),
      [`Lemnărie Vest SRL|10079207|Arad|`, `${MATASURI}|RO18547290|${BRASOV}|0268123456`].join("\n"),
    );
    await eventually(batches, "SAGA_DBF:COMMITTED");
    await close(dialog);
    // The list behind the wizard was read again after the commit.
    await page.getByTestId("contacts-page").getByText(MATASURI).first().waitFor({ timeout: limit(10_000) });
  });

  test("SAGA article table: the stock enters as an opening receipt at cost 0 and the report says so", async () => {
    const dialog = await openWith("SAGA_DBF", "SAGA C. — fișiere DBF", file("Articole.dbf", ARTICLE_DBF));
    await dialog.getByRole("columnheader", { name: "Câmp intern" }).waitFor({ timeout: limit(10_000) });
    await dialog.getByRole("button", { name: "Înainte →" }).click();
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    await eventually(async () => (await tableOf("import-preview-counts")).Produse, [1, 0, 0, 0]);
    await dialog.getByTestId("import-warnings").getByText("SAGA DBF: fișier citit ca articole.", { exact: true }).waitFor();

    await commit(dialog);
    await eventually(() => dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu succes.");
    await eventually(async () => (await tableOf("import-report")).Produse, [1, 0, 0, 0]);
    await dialog
      .getByTestId("import-commit-warnings")
      .getByText("Stocul inițial a fost înregistrat la cost 0,00 pentru: Surub M6. Înregistrați valoarea stocului inițial în contabilitate.", { exact: true })
      .waitFor();
    await shot("articles-report");
    await eventually(() => sql(`SELECT name || '|' || code || '|' || unit || '|' || stock_qty FROM products WHERE company_id = '${companyId}'`), "Surub M6|P1|buc|12.500000");
    await eventually(() => sql(`SELECT qty || '@' || unit_cost FROM stock_ledger WHERE company_id = '${companyId}'`), "12.500000@0.00");
    assert.equal(sql(`SELECT COUNT(*) FROM gl_journal WHERE company_id = '${companyId}' AND source_type = 'STOCK'`), "0", "the opening stock books no journal");
    await close(dialog);
  });

  test("WinMentor package: partner, articles and the invoice come in; the invoice is an imported draft", async () => {
    const dialog = await openWith("WINMENTOR_TXT", "WinMentor — export TXT", file("pachet.txt", WINMENTOR));
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    await eventually(() => tableOf("import-preview-counts"), {
      Contacte: [1, 0, 0, 0],
      Produse: [2, 0, 0, 0],
      Conturi: [0, 0, 0, 0],
      Facturi: [1, 0, 0, 0],
    });
    assert.doesNotMatch(await dialog.getByLabel("steps").innerText(), /Coloane/, "no columns step outside SAGA DBF");
    await dialog.getByTestId("import-sample").getByText("Construcţii Vest SRL").waitFor();
    await shot("winmentor-preview");

    await commit(dialog);
    await eventually(() => dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu succes.");
    await eventually(async () => {
      const report = await tableOf("import-report");
      return [report.Contacte, report.Produse, report.Facturi];
    }, [[1, 0, 0, 0], [2, 0, 0, 0], [1, 0, 0, 0]]);
    await shot("winmentor-report");
    await eventually(
      () => sql(`SELECT legal_name || '|' || cui || '|' || city FROM contacts WHERE company_id = '${companyId}' AND cui = '10158394'`),
      "Construcţii Vest SRL|10158394|Timişoara",
    );
    await eventually(() => sql(`SELECT name || '|' || COALESCE(code, '') FROM products WHERE company_id = '${companyId}' AND code IN ('P200', 'TR1') ORDER BY code`), "Ciment 40kg|P200\nTransport|TR1");
    const batch = sql(`SELECT id FROM import_batch WHERE source = 'WINMENTOR_TXT'`);
    await eventually(
      () =>
        sql(
          `SELECT i.series || '|' || i.issue_date || '|' || i.status || '|' || printf('%.2f|%.2f|%.2f', i.subtotal_amount, i.vat_amount, i.total_amount) || '|' || c.legal_name ` +
            `FROM invoices i JOIN contacts c ON c.id = i.contact_id WHERE i.imported_batch_id = '${batch}'`,
        ),
      "FV|2024-03-05|DRAFT|425.00|80.75|505.75|Construcţii Vest SRL",
    );
    await close(dialog);
  });

  test("SAGA XML: the issued invoice becomes a draft, the received one is recorded; the same file again creates nothing", async () => {
    const xml = file("facturi.xml", SAGA_XML);
    let dialog = await openWith("SAGA_XML", "SAGA C. — export XML", xml);
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    await eventually(() => tableOf("import-preview-counts"), {
      Contacte: [1, 0, 0, 0],
      Produse: [0, 0, 0, 0],
      Conturi: [0, 0, 0, 0],
      Facturi: [2, 0, 0, 0],
    });
    await commit(dialog);
    await eventually(() => dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu succes.");
    await eventually(async () => (await tableOf("import-report")).Facturi, [2, 0, 0, 0]);
    await shot("xml-report");
    const batch = sql(`SELECT id FROM import_batch WHERE source = 'SAGA_XML'`);
    await eventually(
      () => sql(`SELECT series || '|' || issue_date || '|' || printf('%.2f', total_amount) || '|' || status FROM invoices WHERE imported_batch_id = '${batch}'`),
      "FCT|2024-03-05|24.99|DRAFT",
    );
    await eventually(() => sql(`SELECT net_amount || '/' || vat_amount || '/' || printf('%.2f', total_amount) || '|' || number FROM received_invoices WHERE company_id = '${companyId}'`), "20.00/3.80/23.80|7");
    await close(dialog);

    // Staged again, everything is found and the commit creates nothing.
    dialog = await openWith("SAGA_XML", "SAGA C. — export XML", xml);
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    const counts = (testId) => async () => {
      const table = await tableOf(testId);
      return [table.Contacte, table.Facturi];
    };
    await eventually(counts("import-preview-counts"), [[0, 1, 0, 0], [0, 2, 0, 0]]);
    await commit(dialog);
    await eventually(counts("import-report"), [[0, 1, 0, 0], [0, 2, 0, 0]]);
    await eventually(() => sql(`SELECT COUNT(*) FROM invoices WHERE company_id = '${companyId}' AND series = 'FCT'`), "1");
    assert.equal(sql(`SELECT COUNT(*) FROM received_invoices WHERE company_id = '${companyId}'`), "1");
    await close(dialog);
  });

  test("twelve refused invoices: the report lists ten and counts the other two", async () => {
    await ipc("lock_period", { companyId, period: "2024-02", note: "D300 depus" });
    const dialog = await openWith("SAGA_XML", "SAGA C. — export XML", file("blocate.xml", LOCKED_XML));
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    await eventually(async () => (await tableOf("import-preview-counts")).Facturi, [12, 0, 0, 0]);
    await commit(dialog);
    await eventually(() => dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu 12 erori.");
    await eventually(async () => (await tableOf("import-report")).Facturi, [0, 0, 0, 12]);
    const list = dialog.getByTestId("import-errors");
    await list.getByText("Erori detaliate:").waitFor();
    const lines = await list.locator(":scope > div").allInnerTexts();
    assert.equal(lines.length, 11, lines.join("\n"));
    // Each names the invoice by its place and number in the file, never by an internal id.
    for (const line of lines.slice(0, 10)) assert.match(line, /^• Factura \d+ din fișier \([^)]+\): Perioada februarie 2024 este blocată manual /);
    assert.equal(lines[10], "…și încă 2 erori.");
    await shot("errors-report");
    const batch = sql(`SELECT id FROM import_batch WHERE source = 'SAGA_XML' ORDER BY rowid DESC LIMIT 1`);
    await eventually(() => sql(`SELECT resolution || ':' || COUNT(*) FROM import_staging_invoice WHERE batch_id = '${batch}' GROUP BY resolution`), "ERROR:12");
    assert.equal(sql(`SELECT COUNT(*) FROM received_invoices WHERE company_id = '${companyId}'`), "1", "no invoice of the locked month was recorded");
    assert.equal(sql(`SELECT status FROM import_batch WHERE id = '${batch}'`), "COMMITTED");
    await close(dialog);
  });

  test("a date that is no real day: the preview and the refusal name the row, nothing is stored, the corrected file commits", async () => {
    const invoice = (number, date) =>
      `<Factura><Antet><FurnizorCIF>${COMPANY_CUI}</FurnizorCIF><ClientNume>Client SRL</ClientNume>` +
      `<ClientCIF>RO1234565</ClientCIF><FacturaNumar>${number}</FacturaNumar><FacturaSerie>DT</FacturaSerie>` +
      `<FacturaData>${date}</FacturaData></Antet><Detalii><Continut><Linie><Descriere>Marfa</Descriere>` +
      `<Cantitate>1</Cantitate><Pret>100</Pret><ProcTVA>21</ProcTVA></Linie></Continut></Detalii></Factura>`;
    const xmlOf = (second) => `<?xml version="1.0" encoding="UTF-8"?><Facturi>${invoice("1", "05.03.2026")}${invoice("2", second)}</Facturi>`;
    const stored = () => sql(`SELECT COUNT(*) FROM invoices WHERE company_id = '${companyId}' AND series = 'DT'`);

    let dialog = await openWith("SAGA_XML", "SAGA C. — export XML", file("data-rea.xml", xmlOf("31.02.2026")));
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    const reason = "data emiterii „31.02.2026” nu este o dată reală (februarie 2026 are 28 de zile)";
    await dialog.getByTestId("import-sample").getByText(reason).waitFor();
    await shot("bad-date-preview");

    await dialog.getByRole("button", { name: "Importă acum" }).click();
    const banner = dialog.getByRole("alert");
    await eventually(
      () => banner.innerText(),
      `Importul nu a fost făcut: factura 2 din fișier (DT2): ${reason}. Corectați fișierul și importați-l din nou.`,
    );
    assert.equal(await dialog.getByTestId("import-report").count(), 0, "the wizard stays on the preview");
    await shot("bad-date-refused");
    assert.equal(stored(), "0");
    assert.equal(sql(`SELECT status FROM import_batch ORDER BY rowid DESC LIMIT 1`), "PARSED");
    await close(dialog);

    dialog = await openWith("SAGA_XML", "SAGA C. — export XML", file("data-buna.xml", xmlOf("28.02.2026")));
    await dialog.getByText("Rezumat: ce se importă, după citirea fișierului și căutarea dublurilor").waitFor({ timeout: limit(15_000) });
    await commit(dialog);
    await eventually(() => dialog.getByTestId("import-commit-status").innerText(), "Import finalizat cu succes.");
    await shot("bad-date-corrected");
    await eventually(
      () => sql(`SELECT group_concat(full_number || '|' || issue_date, ',') FROM (SELECT * FROM invoices WHERE company_id = '${companyId}' AND series = 'DT' ORDER BY number)`),
      "DT1|2026-03-05,DT2|2026-02-28",
    );
    await close(dialog);
  });

  test("an imported draft asks before it goes to ANAF", async () => {
    const invoiceId = sql(`SELECT id FROM invoices WHERE company_id = '${companyId}' AND series = 'FCT'`);
    await go(`/invoices/${invoiceId}`);
    const send = page.getByTestId("anaf-submit");
    await send.waitFor({ timeout: limit(10_000) });
    await eventually(() => send.isDisabled(), false);
    const submissions = [];
    page.on("request", (request) => {
      if (request.url().includes("/ipc/anaf_submit_invoice")) submissions.push(JSON.parse(request.postData() ?? "{}"));
    });

    // Cancelled: nothing more is sent, the invoice stays a draft.
    const asked = [];
    await send.click();
    asked.push(`confirm: ${await answerConfirm(page, { yes: false })}`);
    await eventually(() => asked, [`confirm: ${IMPORTED_MAYBE_SENT}`]);
    await eventually(() => submissions.length, 1);
    assert.notEqual(submissions[0].confirmNotSentBefore, true);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(submissions.length, 1, "a cancelled confirmation sends nothing");
    assert.equal(sql(`SELECT status FROM invoices WHERE id = '${invoiceId}'`), "DRAFT");

    // Confirmed: the submission goes ahead, saying the invoice was not sent before.
    await send.click();
    asked.push(`confirm: ${await answerConfirm(page)}`);
    await eventually(() => submissions.length, 3, { timeout: limit(15_000) });
    assert.equal(submissions[2].confirmNotSentBefore, true);
    assert.deepEqual(asked, [`confirm: ${IMPORTED_MAYBE_SENT}`, `confirm: ${IMPORTED_MAYBE_SENT}`]);
    // There is no ANAF session in this walk: the upload itself is refused, never for the import.
    const toast = page.locator(NOTICES).last();
    await toast.waitFor({ timeout: limit(15_000) });
    assert.doesNotMatch(await toast.innerText(), /importată din alt program/);
    await eventually(() => sql(`SELECT status || '|' || COALESCE(anaf_upload_id, '') FROM invoices WHERE id = '${invoiceId}'`), "DRAFT|");
    await shot("anaf-confirm");
    assert.deepEqual(realErrors(errors), []);
  });
});
