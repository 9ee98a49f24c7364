// The dictionaries of the XML viewer's document profiles: for each declaration, what an
// attribute is called in Romanian, how its value is written and what its codes mean. An
// attribute a dictionary does not name shows its own name.

export type FieldFormat = "text" | "cnp" | "money_lei" | "money2" | "date" | "month" | "enum";
export type Field = { label?: string; format?: FieldFormat; values?: Record<string, string> };
export type Dictionary = Record<string, Field>;

export const DICTIONARIES: Record<string, Dictionary> = {
  "generic": {
    "cui": {
      "label": "Cod fiscal (CUI)"
    },
    "cif": {
      "label": "Cod fiscal (CIF)"
    },
    "den": {
      "label": "Denumire"
    },
    "adresa": {
      "label": "Adresă"
    },
    "an": {
      "label": "An"
    },
    "luna": {
      "label": "Lună",
      "format": "month"
    },
    "d_rec": {
      "label": "Tip declarație",
      "format": "enum",
      "values": {
        "0": "Inițială",
        "1": "Rectificativă"
      }
    },
    "nume_declar": {
      "label": "Nume declarant"
    },
    "prenume_declar": {
      "label": "Prenume declarant"
    },
    "functie_declar": {
      "label": "Funcție declarant"
    }
  },
  "D205": {
    "an": {
      "label": "An de venit"
    },
    "totalPlata_A": {
      "label": "Total plată (control)",
      "format": "money_lei"
    },
    "tip_venit": {
      "label": "Tip venit",
      "format": "enum",
      "values": {
        "08": "Dividende"
      }
    },
    "nrben": {
      "label": "Nr. beneficiari"
    },
    "Tcastig": {
      "label": "Total câștig",
      "format": "money_lei"
    },
    "Tpierd": {
      "label": "Total pierdere",
      "format": "money_lei"
    },
    "T_VB": {
      "label": "Total venit brut",
      "format": "money_lei"
    },
    "T_GAR": {
      "label": "Total garanție",
      "format": "money_lei"
    },
    "Tbaza": {
      "label": "Total bază de calcul",
      "format": "money_lei"
    },
    "Timp": {
      "label": "Total impozit",
      "format": "money_lei"
    },
    "id_inreg": {
      "label": "Nr."
    },
    "tip_venit1": {
      "label": "Tip venit",
      "format": "enum",
      "values": {
        "08": "Dividende"
      }
    },
    "tip_plata": {
      "label": "Tip plată",
      "format": "enum",
      "values": {
        "2": "Finală"
      }
    },
    "Rezid": {
      "label": "Rezidență",
      "format": "enum",
      "values": {
        "1": "Rezident",
        "2": "Nerezident"
      }
    },
    "cifR": {
      "label": "CNP beneficiar",
      "format": "cnp"
    },
    "den1": {
      "label": "Nume beneficiar"
    },
    "baza1": {
      "label": "Bază de calcul",
      "format": "money_lei"
    },
    "imp1": {
      "label": "Impozit reținut",
      "format": "money_lei"
    },
    "divid_D": {
      "label": "Dividende distribuite",
      "format": "money_lei"
    },
    "divid_P": {
      "label": "Dividende plătite",
      "format": "money_lei"
    }
  },
  "D300": {
    "luna": {
      "label": "Luna de raportare",
      "format": "month"
    },
    "an": {
      "label": "Anul de raportare"
    },
    "depusReprezentant": {
      "label": "Depusă de reprezentant/împuternicit",
      "format": "enum",
      "values": {
        "0": "Depusă de titular",
        "1": "Depusă de reprezentant/împuternicit"
      }
    },
    "bifa_interne": {
      "label": "Bifă operațiuni interne",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "temei": {
      "label": "Temei depunere",
      "format": "enum",
      "values": {
        "0": "Declarație curentă",
        "2": "Conform unui act normativ"
      }
    },
    "nume_declar": {
      "label": "Nume declarant"
    },
    "prenume_declar": {
      "label": "Prenume declarant"
    },
    "functie_declar": {
      "label": "Funcție declarant"
    },
    "cui": {
      "label": "Cod de identificare fiscală (CUI, fără prefix RO)",
      "format": "cnp"
    },
    "den": {
      "label": "Denumire persoană impozabilă"
    },
    "adresa": {
      "label": "Adresă (domiciliu fiscal)"
    },
    "banca": {
      "label": "Banca"
    },
    "cont": {
      "label": "Cont bancar (IBAN)"
    },
    "caen": {
      "label": "Cod CAEN obiect principal de activitate"
    },
    "tip_decont": {
      "label": "Tip decont (perioadă fiscală)",
      "format": "enum",
      "values": {
        "L": "Lunar",
        "T": "Trimestrial",
        "S": "Semestrial",
        "A": "Anual"
      }
    },
    "pro_rata": {
      "label": "Pro-rata de deducere (%)"
    },
    "bifa_cereale": {
      "label": "Bifă achiziții cereale/plante tehnice (taxare inversă)",
      "format": "enum",
      "values": {
        "D": "Da",
        "N": "Nu"
      }
    },
    "bifa_mob": {
      "label": "Bifă livrări/achiziții telefoane mobile, microprocesoare, console etc.",
      "format": "enum",
      "values": {
        "D": "Da",
        "N": "Nu"
      }
    },
    "bifa_disp": {
      "label": "Bifă dispozitive cu circuite integrate (taxare inversă)",
      "format": "enum",
      "values": {
        "D": "Da",
        "N": "Nu"
      }
    },
    "bifa_cons": {
      "label": "Bifă energie electrică/certificate verzi (taxare inversă)",
      "format": "enum",
      "values": {
        "D": "Da",
        "N": "Nu"
      }
    },
    "solicit_ramb": {
      "label": "Solicită rambursarea soldului sumei negative a TVA",
      "format": "enum",
      "values": {
        "D": "Da",
        "N": "Nu"
      }
    },
    "nr_evid": {
      "label": "Număr de evidență a plății (NDP, 23 caractere)"
    },
    "totalPlata_A": {
      "label": "Sumă de control (totalPlata_A — suma tuturor rândurilor R)",
      "format": "money_lei"
    },
    "R1_1": {
      "label": "Livrări intracomunitare de bunuri scutite (art. 294) — bază",
      "format": "money_lei"
    },
    "R5_1": {
      "label": "Achiziții intracomunitare de bunuri — bază",
      "format": "money_lei"
    },
    "R5_2": {
      "label": "Achiziții intracomunitare de bunuri — TVA colectată",
      "format": "money_lei"
    },
    "R7_1": {
      "label": "Achiziții intracomunitare de servicii — bază",
      "format": "money_lei"
    },
    "R7_2": {
      "label": "Achiziții intracomunitare de servicii — TVA colectată",
      "format": "money_lei"
    },
    "R7_1_1": {
      "label": "Achiziții servicii intra-UE cotă 21% — bază",
      "format": "money_lei"
    },
    "R7_1_2": {
      "label": "Achiziții servicii intra-UE cotă 21% — TVA",
      "format": "money_lei"
    },
    "R9_1": {
      "label": "Livrări taxabile cotă standard 21% — bază",
      "format": "money_lei"
    },
    "R9_2": {
      "label": "Livrări taxabile cotă standard 21% — TVA colectată",
      "format": "money_lei"
    },
    "R10_1": {
      "label": "Livrări taxabile cotă redusă 11% — bază",
      "format": "money_lei"
    },
    "R10_2": {
      "label": "Livrări taxabile cotă redusă 11% — TVA colectată",
      "format": "money_lei"
    },
    "R11_1": {
      "label": "Livrări taxabile cotă 9% tranzitorie (locuințe, art. III Legea 141/2025) — bază",
      "format": "money_lei"
    },
    "R11_2": {
      "label": "Livrări taxabile cotă 9% tranzitorie (locuințe, art. III Legea 141/2025) — TVA colectată",
      "format": "money_lei"
    },
    "R12_1": {
      "label": "Total taxare inversă domestică (beneficiar) — bază",
      "format": "money_lei"
    },
    "R12_2": {
      "label": "Total taxare inversă domestică (beneficiar) — TVA",
      "format": "money_lei"
    },
    "R12_1_1": {
      "label": "Taxare inversă cotă 21% — bază",
      "format": "money_lei"
    },
    "R12_1_2": {
      "label": "Taxare inversă cotă 21% — TVA",
      "format": "money_lei"
    },
    "R12_2_1": {
      "label": "Taxare inversă cotă 11% — bază",
      "format": "money_lei"
    },
    "R12_2_2": {
      "label": "Taxare inversă cotă 11% — TVA",
      "format": "money_lei"
    },
    "R13_1": {
      "label": "Livrări cu taxare inversă (vânzător, art.331) — bază",
      "format": "money_lei"
    },
    "R16_1": {
      "label": "Regularizări taxă colectată (cote vechi 19%/5%) — bază",
      "format": "money_lei"
    },
    "R16_2": {
      "label": "Regularizări taxă colectată (cote vechi 19%/5%) — TVA",
      "format": "money_lei"
    },
    "R17_1": {
      "label": "TOTAL taxă colectată — bază",
      "format": "money_lei"
    },
    "R17_2": {
      "label": "TOTAL taxă colectată — TVA",
      "format": "money_lei"
    },
    "R18_1": {
      "label": "Deductibil aferent achizițiilor intra-UE de bunuri — bază",
      "format": "money_lei"
    },
    "R18_2": {
      "label": "Deductibil aferent achizițiilor intra-UE de bunuri — TVA",
      "format": "money_lei"
    },
    "R20_1": {
      "label": "Deductibil aferent achizițiilor intra-UE de servicii — bază",
      "format": "money_lei"
    },
    "R20_2": {
      "label": "Deductibil aferent achizițiilor intra-UE de servicii — TVA",
      "format": "money_lei"
    },
    "R20_1_1": {
      "label": "Servicii intra-UE cotă 21% deductibil — bază",
      "format": "money_lei"
    },
    "R20_1_2": {
      "label": "Servicii intra-UE cotă 21% deductibil — TVA",
      "format": "money_lei"
    },
    "R22_1": {
      "label": "Achiziții interne cotă standard 21% deductibil — bază",
      "format": "money_lei"
    },
    "R22_2": {
      "label": "Achiziții interne cotă standard 21% deductibil — TVA",
      "format": "money_lei"
    },
    "R23_1": {
      "label": "Achiziții interne cotă redusă 11% deductibil — bază",
      "format": "money_lei"
    },
    "R23_2": {
      "label": "Achiziții interne cotă redusă 11% deductibil — TVA",
      "format": "money_lei"
    },
    "R25_1": {
      "label": "Total deductibil taxare inversă domestică — bază",
      "format": "money_lei"
    },
    "R25_2": {
      "label": "Total deductibil taxare inversă domestică — TVA",
      "format": "money_lei"
    },
    "R25_1_1": {
      "label": "Taxare inversă cotă 21% deductibil — bază",
      "format": "money_lei"
    },
    "R25_1_2": {
      "label": "Taxare inversă cotă 21% deductibil — TVA",
      "format": "money_lei"
    },
    "R25_2_1": {
      "label": "Taxare inversă cotă 11% deductibil — bază",
      "format": "money_lei"
    },
    "R25_2_2": {
      "label": "Taxare inversă cotă 11% deductibil — TVA",
      "format": "money_lei"
    },
    "R27_1": {
      "label": "TOTAL taxă deductibilă — bază",
      "format": "money_lei"
    },
    "R27_2": {
      "label": "TOTAL taxă deductibilă — TVA",
      "format": "money_lei"
    },
    "R28_2": {
      "label": "Sub-total taxă dedusă — TVA",
      "format": "money_lei"
    },
    "R30_1": {
      "label": "Regularizări taxă dedusă (cote vechi 19%/9%/5%) — bază",
      "format": "money_lei"
    },
    "R30_2": {
      "label": "Regularizări taxă dedusă (cote vechi 19%/9%/5%) — TVA",
      "format": "money_lei"
    },
    "R32_2": {
      "label": "TOTAL taxă dedusă — TVA",
      "format": "money_lei"
    },
    "R33_2": {
      "label": "TVA de recuperat",
      "format": "money_lei"
    },
    "R34_2": {
      "label": "TVA de plată",
      "format": "money_lei"
    },
    "R37_2": {
      "label": "Sold de plată înainte de compensare",
      "format": "money_lei"
    },
    "R40_2": {
      "label": "Sold de recuperat înainte de compensare",
      "format": "money_lei"
    },
    "R41_2": {
      "label": "Sold final de plată",
      "format": "money_lei"
    },
    "R42_2": {
      "label": "Sold final de recuperat",
      "format": "money_lei"
    }
  },
  "D390": {
    "luna": {
      "label": "Luna de raportare",
      "format": "month"
    },
    "an": {
      "label": "An"
    },
    "d_rec": {
      "label": "Tip declarație",
      "format": "enum",
      "values": {
        "0": "Inițială",
        "1": "Rectificativă"
      }
    },
    "nume_declar": {
      "label": "Nume declarant"
    },
    "prenume_declar": {
      "label": "Prenume declarant"
    },
    "functie_declar": {
      "label": "Funcție declarant"
    },
    "cui": {
      "label": "Cod de identificare fiscală (fără prefix RO)",
      "format": "cnp"
    },
    "den": {
      "label": "Denumire contribuabil"
    },
    "adresa": {
      "label": "Adresă (stradă, localitate, județ)"
    },
    "telefon": {
      "label": "Telefon"
    },
    "mail": {
      "label": "E-mail"
    },
    "totalPlata_A": {
      "label": "Sumă de control (nrOPI + suma bazelor pe coduri)",
      "format": "money_lei"
    },
    "nr_pag": {
      "label": "Număr pagină"
    },
    "nrOPI": {
      "label": "Număr total operațiuni intracomunitare"
    },
    "bazaL": {
      "label": "Total bază livrări intracomunitare de bunuri (cod L)",
      "format": "money_lei"
    },
    "bazaT": {
      "label": "Total bază livrări în cadrul operațiunilor triunghiulare (cod T)",
      "format": "money_lei"
    },
    "bazaA": {
      "label": "Total bază achiziții intracomunitare de bunuri (cod A)",
      "format": "money_lei"
    },
    "bazaP": {
      "label": "Total bază prestări intracomunitare de servicii (cod P)",
      "format": "money_lei"
    },
    "bazaS": {
      "label": "Total bază achiziții intracomunitare de servicii (cod S)",
      "format": "money_lei"
    },
    "bazaR": {
      "label": "Total bază livrări intracomunitare de bunuri în regimul special pentru agricultori (cod R)",
      "format": "money_lei"
    },
    "total_baza": {
      "label": "Total general baze de impozitare",
      "format": "money_lei"
    },
    "tip": {
      "label": "Tip operațiune (L/T/A/P/S/R)",
      "format": "enum",
      "values": {
        "L": "Livrări intracomunitare de bunuri",
        "T": "Livrări ulterioare în operațiuni triunghiulare",
        "A": "Achiziții intracomunitare de bunuri",
        "P": "Prestări intracomunitare de servicii",
        "S": "Achiziții intracomunitare de servicii",
        "R": "Livrări intracomunitare de bunuri (regim special agricultori)"
      }
    },
    "tara": {
      "label": "Cod țară (stat membru)"
    },
    "codO": {
      "label": "Cod operator (cod TVA partener)",
      "format": "cnp"
    },
    "denO": {
      "label": "Denumire operator (partener)"
    },
    "baza": {
      "label": "Bază de impozitare a operațiunii",
      "format": "money_lei"
    }
  },
  "D112": {
    "luna_r": {
      "format": "month",
      "label": "Luna de raportare"
    },
    "an_r": {
      "label": "Anul de raportare"
    },
    "d_rec": {
      "label": "Tip declarație",
      "format": "enum",
      "values": {
        "0": "Inițială",
        "1": "Rectificativă"
      }
    },
    "nume_declar": {},
    "prenume_declar": {},
    "functie_declar": {},
    "cif": {
      "format": "cnp",
      "label": "Cod fiscal angajator"
    },
    "caen": {
      "label": "Cod CAEN"
    },
    "den": {
      "label": "Denumire angajator"
    },
    "casaAng": {
      "label": "Casa de asigurări de sănătate"
    },
    "datCAM": {
      "label": "Datorează CAM",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "totalPlata_A": {
      "format": "money_lei",
      "label": "Total de plată"
    },
    "A_codOblig": {
      "label": "Obligație",
      "format": "enum",
      "values": {
        "602": "Impozit pe salarii",
        "412": "CAS (pensii)",
        "432": "CASS (sănătate)",
        "480": "CAM"
      }
    },
    "A_codBugetar": {
      "label": "Cod bugetar"
    },
    "A_datorat": {
      "format": "money_lei",
      "label": "Datorat"
    },
    "A_deductibil": {
      "format": "money_lei",
      "label": "Deductibil"
    },
    "A_scutit": {
      "format": "money_lei",
      "label": "Scutit"
    },
    "A_plata": {
      "format": "money_lei",
      "label": "De plată"
    },
    "B_cnp": {
      "label": "Nr. asigurați"
    },
    "B_sanatate": {
      "label": "Nr. asigurați sănătate"
    },
    "B_pensie": {
      "label": "Nr. pensionari"
    },
    "B_sal": {
      "label": "Nr. salariați"
    },
    "B_brutSalarii": {
      "format": "money_lei",
      "label": "Total venituri brute"
    },
    "C1_11": {
      "format": "money_lei"
    },
    "C1_12": {
      "format": "money_lei"
    },
    "C4_baza": {
      "format": "money_lei",
      "label": "Bază CAM"
    },
    "C4_ct": {
      "format": "money_lei",
      "label": "CAM datorată"
    },
    "idAsig": {
      "label": "Nr."
    },
    "cnpAsig": {
      "format": "cnp",
      "label": "CNP"
    },
    "numeAsig": {
      "label": "Nume"
    },
    "prenAsig": {
      "label": "Prenume"
    },
    "dataAng": {
      "format": "date",
      "label": "Data angajării"
    },
    "casaSn": {
      "label": "Casa de sănătate"
    },
    "Timp_E3": {
      "format": "money_lei",
      "label": "Impozit pe venit"
    },
    "A_1": {
      "label": "Tip asigurat"
    },
    "A_sal1": {
      "format": "money_lei",
      "label": "Venit brut"
    },
    "A_sal2": {
      "format": "money_lei",
      "label": "Bază CAS"
    },
    "A_2": {
      "label": "Pensionar",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "A_3": {},
    "A_4": {},
    "A_5": {
      "format": "money_lei",
      "label": "Bază CASS"
    },
    "A_6": {},
    "A_8": {
      "label": "Ore lucrate"
    },
    "A_9": {
      "format": "money_lei",
      "label": "Bază CAS (contract)"
    },
    "A_11": {
      "format": "money_lei",
      "label": "CAS"
    },
    "A_12": {
      "format": "money_lei",
      "label": "CASS"
    },
    "A_13": {
      "format": "money_lei",
      "label": "Zile lucrate"
    },
    "A_14": {
      "format": "money_lei",
      "label": "Venit brut realizat"
    },
    "E3_8": {
      "format": "money_lei",
      "label": "Venit brut"
    },
    "E3_9": {
      "format": "money_lei",
      "label": "Contribuții sociale"
    },
    "E3_12": {
      "format": "money_lei",
      "label": "Deduceri personale"
    },
    "E3_14": {
      "format": "money_lei",
      "label": "Venit bază de calcul"
    },
    "E3_15": {
      "format": "money_lei",
      "label": "Impozit calculat"
    },
    "E3_16": {
      "format": "money_lei",
      "label": "Impozit reținut"
    }
  },
  "D394": {
    "luna": {
      "format": "month"
    },
    "an": {},
    "tip_D394": {
      "label": "Tip D394 (periodicitate)",
      "format": "enum",
      "values": {
        "L": "Lunar",
        "T": "Trimestrial",
        "S": "Semestrial",
        "A": "Anual"
      }
    },
    "sistemTVA": {
      "label": "Sistem TVA la încasare",
      "format": "enum",
      "values": {
        "0": "Standard",
        "1": "La încasare"
      }
    },
    "op_efectuate": {
      "label": "Operațiuni efectuate în perioadă",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "cui": {
      "format": "cnp",
      "label": "Cod fiscal"
    },
    "caen": {
      "label": "Cod CAEN"
    },
    "den": {
      "label": "Denumire"
    },
    "adresa": {
      "label": "Adresă"
    },
    "telefon": {
      "label": "Telefon"
    },
    "totalPlata_A": {
      "format": "money_lei",
      "label": "Sumă de control"
    },
    "denR": {
      "label": "Reprezentant legal"
    },
    "functie_reprez": {
      "label": "Funcție reprezentant"
    },
    "adresaR": {
      "label": "Adresă reprezentant"
    },
    "tip_intocmit": {
      "label": "Tip persoană care a întocmit",
      "format": "enum",
      "values": {
        "0": "Persoana proprie / reprezentant",
        "1": "Consultant"
      }
    },
    "den_intocmit": {
      "label": "Întocmit de"
    },
    "cif_intocmit": {
      "format": "cnp",
      "label": "Cod fiscal întocmitor"
    },
    "calitate_intocmit": {
      "label": "Calitate întocmitor"
    },
    "optiune": {
      "label": "Opțiune regim special",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "prsAfiliat": {
      "label": "Operațiuni cu persoane afiliate",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "nrCui1": {},
    "nrCui2": {},
    "nrCui3": {},
    "nrCui4": {},
    "nr_BF_i1": {},
    "incasari_i1": {
      "format": "money_lei"
    },
    "incasari_i2": {
      "format": "money_lei"
    },
    "nrFacturi_terti": {},
    "nrFacturi_benef": {},
    "nrFacturi": {
      "label": "Nr. facturi"
    },
    "nrFacturiL_PF": {},
    "nrFacturiLS_PF": {},
    "val_LS_PF": {
      "format": "money_lei"
    },
    "solicit": {
      "label": "Solicită rambursare",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "tvaCol24": {
      "format": "money_lei"
    },
    "tvaCol21": {
      "format": "money_lei"
    },
    "tvaCol11": {
      "format": "money_lei"
    },
    "tvaCol20": {
      "format": "money_lei"
    },
    "tvaCol19": {
      "format": "money_lei"
    },
    "tvaCol9": {
      "format": "money_lei"
    },
    "tvaCol5": {
      "format": "money_lei"
    },
    "tvaDed24": {
      "format": "money_lei"
    },
    "tvaDed21": {
      "format": "money_lei"
    },
    "tvaDed11": {
      "format": "money_lei"
    },
    "tvaDed20": {
      "format": "money_lei"
    },
    "tvaDed19": {
      "format": "money_lei"
    },
    "tvaDed9": {
      "format": "money_lei"
    },
    "tvaDed5": {
      "format": "money_lei"
    },
    "tvaDedAI24": {
      "format": "money_lei"
    },
    "tvaDedAI21": {
      "format": "money_lei"
    },
    "tvaDedAI11": {
      "format": "money_lei"
    },
    "tvaDedAI20": {
      "format": "money_lei"
    },
    "tvaDedAI19": {
      "format": "money_lei"
    },
    "tvaDedAI9": {
      "format": "money_lei"
    },
    "tvaDedAI5": {
      "format": "money_lei"
    },
    "efectuat": {
      "label": "Operațiuni efectuate (când se solicită)",
      "format": "enum",
      "values": {
        "0": "Nu",
        "1": "Da"
      }
    },
    "tip": {
      "label": "Tip serie facturi",
      "format": "enum",
      "values": {
        "1": "Serie de început (deschidere)",
        "2": "Serie de sfârșit (lot facturi)"
      }
    },
    "nrI": {
      "label": "Nr. înregistrări"
    },
    "tip_partener": {
      "label": "Tip partener",
      "format": "enum",
      "values": {
        "1": "Pers. înregistrată în scop TVA",
        "2": "Pers. juridică neînregistrată",
        "3": "Persoană fizică",
        "4": "Nerezident"
      }
    },
    "cota": {
      "label": "Cotă TVA",
      "format": "enum",
      "values": {
        "0": "0%",
        "5": "5%",
        "9": "9%",
        "11": "11%",
        "19": "19%",
        "20": "20%",
        "21": "21%",
        "24": "24%"
      }
    },
    "facturiL": {
      "label": "Facturi livrări"
    },
    "bazaL": {
      "format": "money_lei",
      "label": "Bază livrări"
    },
    "tvaL": {
      "format": "money_lei",
      "label": "TVA livrări"
    },
    "facturiLS": {},
    "bazaLS": {
      "format": "money_lei"
    },
    "facturiA": {
      "label": "Facturi achiziții"
    },
    "bazaA": {
      "format": "money_lei",
      "label": "Bază achiziții"
    },
    "tvaA": {
      "format": "money_lei",
      "label": "TVA achiziții"
    },
    "facturiAI": {},
    "bazaAI": {
      "format": "money_lei"
    },
    "tvaAI": {
      "format": "money_lei"
    },
    "facturiAS": {},
    "bazaAS": {
      "format": "money_lei"
    },
    "facturiV": {},
    "bazaV": {
      "format": "money_lei"
    },
    "facturiC": {},
    "bazaC": {
      "format": "money_lei"
    },
    "tvaC": {
      "format": "money_lei"
    },
    "facturiN": {},
    "document_N": {},
    "bazaN": {
      "format": "money_lei"
    },
    "bun": {},
    "nrLivV": {},
    "bazaLivV": {
      "format": "money_lei"
    },
    "nrAchizC": {},
    "bazaAchizC": {
      "format": "money_lei"
    },
    "tvaAchizC": {
      "format": "money_lei"
    },
    "bazaFSLcod": {
      "format": "money_lei"
    },
    "TVAFSLcod": {
      "format": "money_lei"
    },
    "bazaFSL": {
      "format": "money_lei"
    },
    "TVAFSL": {
      "format": "money_lei"
    },
    "bazaFSA": {
      "format": "money_lei"
    },
    "TVAFSA": {
      "format": "money_lei"
    },
    "bazaFSAI": {
      "format": "money_lei"
    },
    "TVAFSAI": {
      "format": "money_lei"
    },
    "bazaBFAI": {
      "format": "money_lei"
    },
    "TVABFAI": {
      "format": "money_lei"
    },
    "nrFacturiL": {},
    "nrFacturiA": {},
    "nrFacturiAI": {},
    "baza_incasari_i1": {
      "format": "money_lei"
    },
    "tva_incasari_i1": {
      "format": "money_lei"
    },
    "baza_incasari_i2": {
      "format": "money_lei"
    },
    "tva_incasari_i2": {
      "format": "money_lei"
    },
    "bazaL_PF": {
      "format": "money_lei"
    },
    "tvaL_PF": {
      "format": "money_lei"
    },
    "cuiP": {
      "format": "cnp"
    },
    "denP": {},
    "nrFact": {},
    "baza": {
      "format": "money_lei"
    },
    "tva": {
      "format": "money_lei"
    },
    "nrFactPR": {},
    "codPR": {},
    "bazaPR": {
      "format": "money_lei"
    },
    "tvaPR": {
      "format": "money_lei"
    }
  },
  "ETRANSPORT": {
    "codDeclarant": {
      "format": "cnp",
      "label": "Cod declarant"
    },
    "refDeclarant": {},
    "codTipOperatiune": {
      "label": "Tip operațiune"
    },
    "codScopOperatiune": {},
    "codTarifar": {},
    "denumireMarfa": {
      "label": "Denumire marfă"
    },
    "cantitate": {
      "label": "Cantitate"
    },
    "codUnitateMasura": {
      "label": "UM"
    },
    "greutateNeta": {
      "label": "Greutate netă"
    },
    "greutateBruta": {
      "label": "Greutate brută"
    },
    "valoareLeiFaraTva": {
      "format": "money2",
      "label": "Valoare fără TVA (lei)"
    },
    "codTara": {},
    "cod": {},
    "denumire": {
      "label": "Denumire"
    },
    "nrVehicul": {
      "label": "Nr. vehicul"
    },
    "nrRemorca1": {},
    "nrRemorca2": {},
    "codTaraOrgTransport": {},
    "codOrgTransport": {},
    "denumireOrgTransport": {},
    "dataTransport": {
      "format": "date",
      "label": "Data transportului"
    },
    "codPtf": {},
    "codBirouVamal": {},
    "codJudet": {
      "label": "Cod județ"
    },
    "denumireStrada": {
      "label": "Stradă"
    },
    "numar": {
      "label": "Număr"
    },
    "codPostal": {
      "label": "Cod poștal"
    },
    "alteInfo": {},
    "tipDocument": {
      "label": "Tip document"
    },
    "numarDocument": {
      "label": "Număr document"
    },
    "dataDocument": {
      "format": "date",
      "label": "Data documentului"
    }
  }
};
