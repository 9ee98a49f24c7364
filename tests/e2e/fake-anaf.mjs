// A local stand-in for the two public registers the company and partner forms consult:
// the tax authority's VAT-payer service and the EU VIES check. It answers in their reply
// forms from a small table and records every request it received.

import http from "node:http";

const ANAF_PATH = "/api/PlatitorTvaRest/v9/tva";
const VIES_PATH = "/taxation_customs/vies/rest-api/check-vat-number";

/**
 * One register entry as the tax authority's service sends it.
 * `company`: { cui (number), name, address, city, county, regCom, phone, postalCode,
 *              vatPayer, cashVat, inactive, efactura }
 */
export function anafItem(company) {
  return {
    date_generale: {
      cui: company.cui,
      data: "2026-12-15",
      denumire: company.name,
      adresa: company.address,
      nrRegCom: company.regCom ?? "",
      telefon: company.phone ?? "",
      codPostal: company.postalCode ?? "",
      stare_inregistrare: "INREGISTRAT din data 01.02.2010",
      statusRO_e_Factura: company.efactura ?? false,
    },
    inregistrare_scop_Tva: { scpTVA: company.vatPayer ?? false, perioade_TVA: [] },
    inregistrare_RTVAI: { statusTvaIncasare: company.cashVat ?? false },
    stare_inactiv: { statusInactivi: company.inactive ?? false },
    inregistrare_SplitTVA: { statusSplitTVA: false },
    adresa_sediu_social: {
      sdenumire_Localitate: company.city,
      scod_JudetAuto: company.county,
      sdenumire_Strada: "",
    },
  };
}

async function body(request) {
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  return Buffer.concat(chunks).toString("utf8");
}

/**
 * Starts the fake on a free port of 127.0.0.1.
 * `anaf`: register entries (see anafItem); `vies`: { "DE123456789": { valid, name, address } }.
 */
export async function startFakeRegisters({ anaf = [], vies = {} } = {}) {
  const requests = [];
  const server = http.createServer(async (request, response) => {
    const text = await body(request);
    let parsed = null;
    try {
      parsed = JSON.parse(text);
    } catch {
      // Recorded as it came.
    }
    requests.push({ method: request.method, path: request.url, body: parsed ?? text });
    const send = (status, value) => {
      response.writeHead(status, { "Content-Type": "application/json" });
      response.end(JSON.stringify(value));
    };
    if (request.method === "POST" && request.url === ANAF_PATH && Array.isArray(parsed)) {
      const found = [];
      const notFound = [];
      for (const ask of parsed) {
        const entry = anaf.find((c) => c.cui === ask.cui);
        if (entry) found.push(anafItem(entry));
        else notFound.push(ask.cui);
      }
      send(200, { cod: 200, message: "SUCCESS", found, notFound });
      return;
    }
    if (request.method === "POST" && request.url === VIES_PATH && parsed && typeof parsed === "object") {
      const key = `${parsed.countryCode}${parsed.vatNumber}`;
      const entry = vies[key];
      send(200, {
        countryCode: parsed.countryCode,
        vatNumber: parsed.vatNumber,
        requestDate: "2026-12-15T08:00:00.000Z",
        valid: entry?.valid ?? false,
        requestIdentifier: "",
        name: entry?.name ?? "---",
        address: entry?.address ?? "---",
        traderName: "---",
        traderStreet: "---",
        traderPostalCode: "---",
        traderCity: "---",
        traderCompanyType: "---",
        traderNameMatch: "NOT_PROCESSED",
        traderStreetMatch: "NOT_PROCESSED",
        traderPostalCodeMatch: "NOT_PROCESSED",
        traderCityMatch: "NOT_PROCESSED",
        traderCompanyTypeMatch: "NOT_PROCESSED",
      });
      return;
    }
    send(404, { error: "not found" });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    requests,
    /** The requests that reached one of the two services. */
    anafRequests: () => requests.filter((r) => r.path === ANAF_PATH),
    viesRequests: () => requests.filter((r) => r.path === VIES_PATH),
    stop: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
